#pragma once
// The identities by which screens are opened. Scene data records them by
// number, so the numbers never change.

#include <span>
#include <string>

struct EnumName;
class LoadContext;

enum class VelmoScreenName : int {
    None = 0,
    PackageMain = 1,
    AdsDemo = 2,
    Temp = 3,
    RectangleDemo = 4,
    Main = 5,
    Garage = 6,
    ModeSelect = 7,
    LevelSelect = 8,
    Settings = 9,
    Hud = 11,
    Revive = 12,
    Win = 13,
    Lose = 14,
    Pause = 15,
    HudStart = 17,
    Avatar = 18,
    Loader = 19,
    RatingPopUp = 20,
    InternetCheck = 22,
    PrivacyPolicy = 23,
    AgeChecker = 24,
    Controls = 25,
    Accessibility = 26,
    DailyGift = 27,
};

// The enumerator's name, or its number for a value outside the enumeration.
std::string VelmoScreenNameText(VelmoScreenName name);
std::span<const EnumName> EnumNames(VelmoScreenName);

// A screen provides its name to the file it is loaded with; code that opens a
// screen by name needs that name there, so content that lacks the screen fails
// its load instead of leaving a button that does nothing.
inline constexpr const char* kScreenNeed = "screen";
void NeedScreen(LoadContext& ctx, VelmoScreenName name, const std::string& jsonPath,
                const std::string& who);
