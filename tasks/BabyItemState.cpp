/*
 * Holds the names and numbers of the baby-item states and tells whether a number is one of them.
 */
#include "tasks/BabyItemState.h"

#include <array>

#include "platform/scene/TypeBuilder.h"

namespace {
constexpr std::array<EnumName, 7> kNames{{
    {"Null", 0},
    {"BabyFeaderPick", 1},
    {"BabyFeaderDrop", 2},
    {"BabyDrityPamperPick", 3},
    {"BabyDirtyPamperDrop", 4},
    {"BabyCleanPamperPick", 5},
    {"BabyCleanPamperDrop", 6},
}};
}  // namespace

std::span<const EnumName> EnumNames(BabyItemState) {
    return kNames;
}

bool IsKnownBabyItemState(BabyItemState state) {
    const int v = static_cast<int>(state);
    // Works because the numbers run from 0 without a gap: with seven names, 6 is known and 7 is
    // not.
    return v >= 0 && v < static_cast<int>(kNames.size());
}
