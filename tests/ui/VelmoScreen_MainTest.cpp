// The main menu: Play, the menu buttons with their feedback, the banner on
// each show, and the time scale and audio restored on activation.

#include <gtest/gtest.h>

#include <climits>

#include "platform/audio/AudioSystem.h"
#include "platform/core/PreferenceStore.h"
#include "platform/ui/UIImage.h"
#include "progress/Velmo_AppDataManager.h"
#include "progress/Velmo_LevelsManager.h"
#include "ui/MenuRig.h"
#include "ui/VelmoScreen_PrivacyPolicy.h"
#include "ui/Velmo_GUIManager.h"

namespace {

using json = nlohmann::json;
using Strings = std::vector<std::string>;

// Serves both as the component type of the main screen and as the type its buttons address, so the
// two can't drift apart.
const char* kMain = "VelmoScreen_Main";

// Builds the menu as an array of screens: Main with its buttons, then the screens those buttons
// open. The caller's fields arrive by value and go to the Main screen, which lets one test set a
// link or an exit button without touching the others. image_LoadingBar is written last, so a
// caller's own value for it would be replaced.
json MenuScene(json mainFields = json::object()) {
    mainFields["image_LoadingBar"] = "Main/Content/Loading";
    auto button = [](const char* name, const char* op) {
        return MenuRig::Button(name, "Main", kMain, op);
    };
    // Accept and Close both run Button_Back, so the two differ only in which one is visible.
    json privacy = MenuRig::Screen(
        "Privacy", "VelmoScreen_Plain", "PrivacyPolicy", true, false, json::object(),
        json::array(
            {MenuRig::Button("Accept", "Privacy", "VelmoScreen_PrivacyPolicy", "Button_Back"),
             MenuRig::Button("Close", "Privacy", "VelmoScreen_PrivacyPolicy", "Button_Back")}));
    // The privacy component is appended to the finished plain screen, so one object carries both.
    // It holds the paths of the two buttons in order to switch between them.
    privacy["components"].push_back({{"type", "VelmoScreen_PrivacyPolicy"},
                                     {"fields",
                                      {{"button_Accept", "Privacy/Content/Accept"},
                                       {"button_Close", "Privacy/Content/Close"}}}});
    return json::array(
        {MenuRig::Screen(
             "Main", kMain, "Main", true, true, mainFields,
             json::array({MenuRig::Image("Loading", false), button("Play", "Button_PlayClicked"),
                          button("Settings", "Button_SettingClicked"),
                          button("Privacy", "Button_PrivacyPolicyClicked"),
                          button("Exit", "ExitButtonClick"),
                          button("CrossPromo", "Button_CrossPromoClicked"),
                          button("Coins", "Button_DummyAddCoins"),
                          button("Levels", "Button_LevelsClicked"),
                          button("Shop", "Button_ShopClicked")})),
         MenuRig::Screen("Settings", "VelmoScreen_Plain", "Settings", true), privacy,
         MenuRig::Screen("Age", "VelmoScreen_Plain", "AgeChecker", true),
         MenuRig::Screen("LevelSelect", "VelmoScreen_Plain", "LevelSelect", true),
         MenuRig::Screen("Shop", "VelmoScreen_Plain", "Garage", true)});
}

class VelmoScreen_MainTest : public ::testing::Test {
protected:
    // Play ends in a scene load, so a GamePlay scene is written before the menu starts.
    void SetUp() override {
        rig.world.WriteScene("GamePlay", R"({"objects": [{"name": "House"}]})");
        rig.Load(MenuScene());
    }
    MenuRig rig;
};

}  // namespace

TEST_F(VelmoScreen_MainTest, EachShowAsksForTheBanner) {
    EXPECT_EQ(rig.Events(), (Strings{"show:Main", "ad:HideRectangle", "ad:ShowBanner"}));
    rig.Click("Main/Content/Settings");
    // Events() hands over what has gathered since the last call. Dropping the Settings events here
    // leaves only those of the return to Main for the next check.
    rig.Events();
    rig.gui().Back();
    EXPECT_EQ(rig.Events(), (Strings{"show:Main", "ad:HideRectangle", "ad:ShowBanner"}));
}

TEST_F(VelmoScreen_MainTest, PlaySelectsTheNextLevelShowsTheRectangleAndLoadsHalfASecondLater) {
    rig.world.engine().Prefs().SetInt("NextEASYLevel", 3);
    rig.Events();
    const double pressed = rig.Now();
    rig.Click("Main/Content/Play");
    EXPECT_TRUE(rig.At("Main/Content/Loading").ActiveSelf());
    // The stored number is a zero-based position in the easy list: 3 picks At(3), the fourth
    // level.
    EXPECT_EQ(rig.levels->currentSelectedLevel, rig.levels->easyLevels.At(3));
    // No sound and no haptic with Play.
    EXPECT_EQ(rig.Events(), (Strings{"ad:HideBanner", "ad:ShowRectangle"}));

    // A second press repeats it all, but the first load still ends the menu on time.
    rig.world.RunFor(0.25);
    // This press comes 0.25 s after the first. If it restarted the wait, the load would come at
    // about 0.75 s and miss the 0.5 s checked below.
    rig.Click("Main/Content/Play");
    EXPECT_EQ(rig.Events(), (Strings{"ad:HideBanner", "ad:ShowRectangle"}));
    // Steps one frame at a time so the moment of the scene change is known to within a frame. The
    // 2 second limit ends the loop if the load never comes.
    while (rig.world.engine().ActiveSceneName() == "MainMenu" && rig.Now() - pressed < 2.0)
        rig.world.Frames(1);
    EXPECT_EQ(rig.world.engine().ActiveSceneName(), "GamePlay");
    EXPECT_NEAR(rig.Now() - pressed, 0.5, 1.0 / 64 + 1e-9);
}

// The next level opens a day that waits for more stars: Play shows the level
// select (which says how many) instead of loading a level.
TEST_F(VelmoScreen_MainTest, PlayShowsTheLevelSelectWhileTheNextDayWaitsForStars) {
    // With two levels a day, positions 0 and 1 make up the first day and position 2 opens the
    // second, which needs 5 stars. Only 2 are stored so far.
    rig.levels->levelsPerDay = 2;
    rig.levels->dayStarsToOpen = {0, 5};
    rig.levels->SetLevelStarsAchieved(rig.levels->easyLevels.At(1).get(), 2);
    rig.world.engine().Prefs().SetInt("NextEASYLevel", 2);
    rig.Events();
    rig.Click("Main/Content/Play");
    EXPECT_EQ(rig.gui().currentScreenName(), VelmoScreenName::LevelSelect);
    EXPECT_FALSE(rig.At("Main/Content/Loading").ActiveSelf());
    // Twice the half second that Play waits, so a load started by mistake would show up here.
    rig.world.RunFor(1.0);
    EXPECT_EQ(rig.world.engine().ActiveSceneName(), "MainMenu") << "nothing loads";

    rig.gui().Back();
    // 3 more stars at position 0 make 2 + 3 = 5, exactly the number needed, so reaching the
    // threshold is enough.
    rig.levels->SetLevelStarsAchieved(rig.levels->easyLevels.At(0).get(), 3);
    rig.Click("Main/Content/Play");
    rig.world.RunFor(1.0);
    EXPECT_EQ(rig.world.engine().ActiveSceneName(), "GamePlay") << "5 stars open the day";
}

TEST_F(VelmoScreen_MainTest, ActivationRestoresTimeScaleAndAudioOfAFrozenGame) {
    // SetUp has already loaded the menu once. Both values are static and are spoiled after that,
    // so only the second load can put them right.
    Time::SetTimeScale(0.0f);
    AudioListener::SetPause(true);
    rig.Load(MenuScene(), "MainMenu");
    EXPECT_EQ(Time::TimeScale(), 1.0f);
    EXPECT_FALSE(AudioListener::Pause());
}

// Compares whole event lists, so order counts: the screen shows first, then come the click and the
// haptic. Exit, CrossPromo and Coins give neither. Each case has its own rig, so an opened screen
// doesn't affect the next button.
TEST(VelmoScreen_MainButtons, EachButtonGivesItsFeedbackInOrder) {
    const struct {
        const char* button;
        Strings events;
    } cases[] = {
        {"Settings", {"show:Settings", "sound:click", "haptic:MediumImpact"}},
        {"Privacy", {"show:PrivacyPolicy", "sound:click", "haptic:MediumImpact"}},
        {"Exit", {"quit"}},
        {"CrossPromo", {"url:market://details?id=org.example.other"}},
        {"Coins", {}},
        {"Levels", {"show:LevelSelect", "sound:click", "haptic:MediumImpact"}},
        {"Shop", {"show:Garage", "sound:click", "haptic:MediumImpact"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        MenuRig rig;
        rig.Load(MenuScene({{"crossPromoLink", "market://details?id=org.example.other"}}));
        rig.Events();
        rig.Click(std::string("Main/Content/") + c.button);
        EXPECT_EQ(rig.Events(), c.events);
    }
}

TEST(VelmoScreen_MainExit, ExitIsShownOnlyWhereThePlatformCanQuit) {
    for (const bool canQuit : {true, false}) {
        SCOPED_TRACE(canQuit ? "can quit" : "cannot quit (a browser page)");
        MenuRig rig;
        // Set before the load, so the answer is in place when the menu activates. The exitButton
        // field is what ties the screen to the button it may hide.
        rig.world.engine().App().canQuit = canQuit;
        rig.Load(MenuScene({{"exitButton", "Main/Content/Exit"}}));
        EXPECT_EQ(rig.At("Main/Content/Exit").ActiveSelf(), canQuit);
    }
}

TEST_F(VelmoScreen_MainTest, CrossPromotionHasADefaultStoreLink) {
    rig.Click("Main/Content/CrossPromo");
    ASSERT_EQ(rig.world.platform().openedUrls.size(), 1u);
    // rfind with position 0 tests for a prefix, so the check holds whichever app id the default
    // link names.
    EXPECT_EQ(rig.world.platform().openedUrls[0].rfind("market://details?id=", 0), 0u);
}

TEST_F(VelmoScreen_MainTest, PrivacyButtonSwitchesThePrivacyScreenToCloseForTheRun) {
    rig.Click("Main/Content/Privacy");
    EXPECT_FALSE(rig.appData->isPrivacyAccept);
    EXPECT_FALSE(rig.At("Privacy/Content/Accept").ActiveSelf());
    EXPECT_TRUE(rig.At("Privacy/Content/Close").ActiveSelf());

    // The app data survives the reload of the menu; the mode stays.
    rig.Load(MenuScene());
    // Opened directly this time, not with the Privacy button, so Close can only come from the mode
    // kept in the app data.
    rig.gui().OpenScreenExplicitly(VelmoScreenName::PrivacyPolicy);
    EXPECT_FALSE(rig.At("Privacy/Content/Accept").ActiveSelf());
    EXPECT_TRUE(rig.At("Privacy/Content/Close").ActiveSelf());
}

TEST_F(VelmoScreen_MainTest, TestCoinButtonAddsExactlyOneHundredThousand) {
    EXPECT_EQ(Velmo_AppDataManager::COINS(), 500);
    rig.Click("Main/Content/Coins");
    EXPECT_EQ(Velmo_AppDataManager::COINS(), 100500);
    rig.Click("Main/Content/Coins");
    EXPECT_EQ(Velmo_AppDataManager::COINS(), 200500);
    // Near the top of the range it stops there instead of wrapping to a negative balance.
    Velmo_AppDataManager::COINS(INT_MAX - 5);
    rig.Click("Main/Content/Coins");
    // Only 5 of the 100000 coins fit below INT_MAX, and the rest are dropped.
    EXPECT_EQ(Velmo_AppDataManager::COINS(), INT_MAX);
}
