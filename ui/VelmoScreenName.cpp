/*
 * Keeps one table of screen names and numbers, which the text lookup, the enumerator listing and
 * the load-time need all read, so the spelling a screen is asked for by is the one the lookup
 * gives.
 */
#include "ui/VelmoScreenName.h"

#include <array>

#include "platform/scene/LoadContext.h"
#include "platform/scene/TypeBuilder.h"

namespace {
// The numbers have gaps (10, 16 and 21), so a value is no index into the table: Hud is 11 but sits
// at position 10. A new screen needs its entry here and a larger array size.
constexpr std::array<EnumName, 25> kNames{{
    {"None", 0},           {"PackageMain", 1}, {"AdsDemo", 2},      {"Temp", 3},
    {"RectangleDemo", 4},  {"Main", 5},        {"Garage", 6},       {"ModeSelect", 7},
    {"LevelSelect", 8},    {"Settings", 9},    {"Hud", 11},         {"Revive", 12},
    {"Win", 13},           {"Lose", 14},       {"Pause", 15},       {"HudStart", 17},
    {"Avatar", 18},        {"Loader", 19},     {"RatingPopUp", 20}, {"InternetCheck", 22},
    {"PrivacyPolicy", 23}, {"AgeChecker", 24}, {"Controls", 25},    {"Accessibility", 26},
    {"DailyGift", 27},
}};
}  // namespace

std::string VelmoScreenNameText(VelmoScreenName name) {
    for (const EnumName& n : kNames)
        if (n.value == static_cast<int>(name)) return std::string(n.name);
    return std::to_string(static_cast<int>(name));
}

std::span<const EnumName> EnumNames(VelmoScreenName) {
    return kNames;
}

void NeedScreen(LoadContext& ctx, VelmoScreenName name, const std::string& jsonPath,
                const std::string& who) {
    ctx.Need(kScreenNeed, VelmoScreenNameText(name), jsonPath, who);
}
