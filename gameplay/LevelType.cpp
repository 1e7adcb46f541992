/*
 * One table serves both the name lookup and the list given out by EnumNames, so the two cannot
 * disagree.
 */
#include "gameplay/LevelType.h"

#include <array>

#include "platform/scene/TypeBuilder.h"

namespace {
constexpr std::array<EnumName, 3> kNames{{{"FREE", 0}, {"EASY", 1}, {"HARD", 2}}};
}

std::string LevelTypeName(LevelType type) {
    for (const EnumName& n : kNames)
        if (n.value == static_cast<int>(type)) return std::string(n.name);
    return std::to_string(static_cast<int>(type));
}

bool IsKnownLevelType(LevelType type) {
    const int v = static_cast<int>(type);
    // These bounds are separate from kNames, so a new kind needs both changed.
    return v >= 0 && v <= 2;
}

std::span<const EnumName> EnumNames(LevelType) {
    return kNames;
}
