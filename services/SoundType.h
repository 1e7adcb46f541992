#pragma once
// The named sound kinds. A kind is an integer: a sound entry may answer to a
// number without a name (the doors below).

#include <span>

struct EnumName;

enum class SoundType : int {
    BUTTON = 1,
    Coins = 2,
    GameStart = 3,
    Fail = 4,
    Win = 5,
    LetsGo = 6,
    Star = 7,
    WinFire = 8,
};

// Kinds that have no name but are played: the fridge door and the oven door,
// each when it opens or closes.
inline constexpr int kSoundFridgeDoor = 9;
inline constexpr int kSoundOvenDoor = 10;
// The baby's reactions beside her own voice: a giggle and a coo, played as effects.
inline constexpr int kSoundBabyGiggle = 13;
inline constexpr int kSoundBabyCoo = 14;

// Scene files may write a kind by name ("BUTTON") or by number (9).
std::span<const EnumName> EnumNames(SoundType);
