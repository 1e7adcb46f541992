/*
 * Lists the named kinds; the parameter only selects the overload, and the static table keeps the
 * returned span valid.
 */
#include "services/SoundType.h"

#include "platform/scene/TypeBuilder.h"

std::span<const EnumName> EnumNames(SoundType) {
    static const EnumName names[] = {{"BUTTON", 1}, {"Coins", 2},  {"GameStart", 3},
                                     {"Fail", 4},   {"Win", 5},    {"LetsGo", 6},
                                     {"Star", 7},   {"WinFire", 8}};
    return names;
}
