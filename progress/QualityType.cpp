/*
 * Supplies the text names and stored numbers of the graphics quality levels.
 */
#include "progress/QualityType.h"

#include <array>

#include "platform/scene/TypeBuilder.h"

namespace {
constexpr std::array<EnumName, 3> kNames{{{"LOW", 1}, {"MEDIUM", 2}, {"HIGH", 3}}};
}

std::span<const EnumName> EnumNames(QualityType) {
    return kNames;
}
