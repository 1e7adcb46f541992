/*
 * Holds the names and numbers of the moods and tells whether a number is one of them.
 */
#include "tasks/BabyState.h"

#include <array>

#include "platform/scene/TypeBuilder.h"

namespace {
// Velmo_BabyController keeps a table indexed by these same numbers, so a new mood needs a row in
// both.
constexpr std::array<EnumName, 9> kNames{{
    {"Idle", 0},
    {"Cry", 1},
    {"Happy", 2},
    {"DrinkMilk", 3},
    {"Angry", 4},
    {"Clapping", 5},
    {"Laughing", 6},
    {"Sleeping", 7},
    {"Feeding", 8},
}};
}  // namespace

std::span<const EnumName> EnumNames(BabyState) {
    return kNames;
}

bool IsKnownBabyState(BabyState state) {
    const int v = static_cast<int>(state);
    return v >= 0 && v < static_cast<int>(kNames.size());
}
