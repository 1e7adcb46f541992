#pragma once
// What happens to the baby's items (feeder, diaper) when a task point begins.
// Stored in the level tables as 32-bit integers or by name: never renumber.

#include <cstdint>
#include <span>

struct EnumName;

enum class BabyItemState : int32_t {
    Null = 0,
    BabyFeaderPick = 1,
    BabyFeaderDrop = 2,
    BabyDrityPamperPick = 3,
    BabyDirtyPamperDrop = 4,
    BabyCleanPamperPick = 5,
    BabyCleanPamperDrop = 6,
};

std::span<const EnumName> EnumNames(BabyItemState);
bool IsKnownBabyItemState(BabyItemState state);
