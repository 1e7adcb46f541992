/*
 * Looks up the engine's and the game's settings in one fixed table by key, and turns a setting's
 * value into short text for the screens.
 */
#include "services/GameSettings.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace {
constexpr std::array<const SettingRange*, 9> kAll{
    &PlayerSetting::LookSensitivity, &PlayerSetting::InvertLook,   &PlayerSetting::FieldOfView,
    &PlayerSetting::TextSize,        &PlayerSetting::ReduceMotion, &PlayerSetting::HoldToUse,
    &PlayerSetting::FullScreen,      &GameSetting::HighlightStyle, &GameSetting::Captions,
};
}  // namespace

const SettingRange* GameSetting::Find(std::string_view key) {
    for (const SettingRange* s : kAll)
        if (key == s->key) return s;
    return nullptr;
}

std::string GameSetting::NumberText(float value) {
    char buffer[32];
    if (std::floor(value) == value)
        std::snprintf(buffer, sizeof buffer, "%d", static_cast<int>(value));
    else
        std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(value));
    // A whole value such as 60 was printed without a point, and the trimming looks for that point
    // first; otherwise "60" would shrink to "6".
    std::string out = buffer;
    // 1.50 reads 1.5.
    if (out.find('.') != std::string::npos)
        while (out.back() == '0') out.pop_back();
    return out;
}
