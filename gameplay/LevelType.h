#pragma once
// The kinds of level. The enumerator names begin the level's preference keys,
// so they are stored data: never rename them.

#include <cstdint>
#include <span>
#include <string>

struct EnumName;

enum class LevelType : int32_t { FREE = 0, EASY = 1, HARD = 2 };

// The enumerator's name ("FREE", "EASY", "HARD"); a value outside the
// enumeration reads as its decimal number, so a key is still well defined.
std::string LevelTypeName(LevelType type);
bool IsKnownLevelType(LevelType type);
std::span<const EnumName> EnumNames(LevelType);
