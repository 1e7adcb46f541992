/*
 * Holds the names and numbers of the player-item states and tells whether a number is one of them,
 * using the size of the name table as the limit.
 */
#include "tasks/PlayerItemState.h"

#include <array>

#include "platform/scene/TypeBuilder.h"

namespace {
// The rows must stay gapless and in step with the enum: a state added there but not here would
// count as unknown.
constexpr std::array<EnumName, 21> kNames{{
    {"Null", 0},
    {"PlayerFeaderPick", 1},
    {"PlayerFeaderDrop", 2},
    {"PlayerDrityPamperPick", 3},
    {"PlayerDirtyPamperDrop", 4},
    {"PlayerCleanPamperPick", 5},
    {"PlayerCleanPamperDrop", 6},
    {"PlayerHandWash", 7},
    {"PlayrFreazerOpen", 8},
    {"PlayerFreazerClose", 9},
    {"PlayerEmptyPlatePick", 10},
    {"PlayerFoodPlatePick", 11},
    {"PlayerHotFoodPlatePick", 12},
    {"PlayerFoodPlateDrop", 13},
    {"PlayerHotFoodPlateDrop", 14},
    {"PlayerBabyPramPick", 15},
    {"PlayerBabyPramDrop", 16},
    {"PlayerHandBabyPick", 17},
    {"PlayerHandBabyDrop", 18},
    {"PlayerTvRemotePick", 19},
    {"PlayerTvRemoteDrop", 20},
}};
}  // namespace

std::span<const EnumName> EnumNames(PlayerItemState) {
    return kNames;
}

bool IsKnownPlayerItemState(PlayerItemState state) {
    const int v = static_cast<int>(state);
    // With 21 names, 0 to 20 pass; -1 and 21 do not. The test for a negative number is needed
    // because the value is signed.
    return v >= 0 && v < static_cast<int>(kNames.size());
}
