#pragma once
// What happens in the mother's hands when a task point begins. Stored in the
// level tables as 32-bit integers or by name: the numbers are authored data,
// never renumber them.

#include <cstdint>
#include <span>

struct EnumName;

enum class PlayerItemState : int32_t {
    Null = 0,
    PlayerFeaderPick = 1,
    PlayerFeaderDrop = 2,
    PlayerDrityPamperPick = 3,
    PlayerDirtyPamperDrop = 4,
    PlayerCleanPamperPick = 5,
    PlayerCleanPamperDrop = 6,
    PlayerHandWash = 7,
    PlayrFreazerOpen = 8,
    PlayerFreazerClose = 9,
    PlayerEmptyPlatePick = 10,
    PlayerFoodPlatePick = 11,
    PlayerHotFoodPlatePick = 12,
    PlayerFoodPlateDrop = 13,
    PlayerHotFoodPlateDrop = 14,
    PlayerBabyPramPick = 15,
    PlayerBabyPramDrop = 16,
    PlayerHandBabyPick = 17,
    PlayerHandBabyDrop = 18,
    PlayerTvRemotePick = 19,
    PlayerTvRemoteDrop = 20,
};

std::span<const EnumName> EnumNames(PlayerItemState);
bool IsKnownPlayerItemState(PlayerItemState state);
