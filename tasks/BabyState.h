#pragma once
// The baby's mood at a task point: one animation, and for some moods a voice.
// Stored in the level tables as 32-bit integers or by name: never renumber.

#include <cstdint>
#include <span>

struct EnumName;

enum class BabyState : int32_t {
    Idle = 0,
    Cry = 1,
    Happy = 2,
    DrinkMilk = 3,
    Angry = 4,
    Clapping = 5,
    Laughing = 6,
    Sleeping = 7,
    Feeding = 8,
};

std::span<const EnumName> EnumNames(BabyState);
bool IsKnownBabyState(BabyState state);
