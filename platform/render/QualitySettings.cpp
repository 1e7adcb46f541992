/*
 * Keeps a list of level names and a current index clamped into it; an empty list is ignored, as no
 * index would fit.
 */
#include "platform/render/QualitySettings.h"

#include <algorithm>

QualitySettings::QualitySettings()
    : levels{"Very Low", "Low", "Medium", "High", "Very High", "Ultra"}, current(2) {}

void QualitySettings::SetLevel(int index) {
    current = std::clamp(index, 0, static_cast<int>(levels.size()) - 1);
}

void QualitySettings::SetLevels(std::vector<std::string> names) {
    if (names.empty()) return;
    levels = std::move(names);
    SetLevel(current);
}
