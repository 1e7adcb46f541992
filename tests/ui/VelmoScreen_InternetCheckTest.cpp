// The no-connection screen over a running level: it pauses the countdown
// while it is up, Retry closes it once the network is back, and closing it
// over the pause or level-failed screen leaves the level paused.

#include <gtest/gtest.h>

#include "gameplay/Velmo_GameManager.h"
#include "progress/Velmo_AppDataManager.h"
#include "progress/Velmo_LevelsManager.h"
#include "ui/MenuRig.h"
#include "ui/VelmoScreen_InternetCheck.h"
#include "ui/Velmo_GUIManager.h"

namespace {

using json = nlohmann::json;
using Strings = std::vector<std::string>;

// The HUD is the screen shown first, and checkFullScreen chooses whether the check screen opens as
// a pop-up or as a full screen. Retry reaches its handler through scene data, so the target,
// component and operation names must match the NoNet object.
json GamePlay(bool checkFullScreen) {
    return json::array(
        {{{"name", "Game"}, {"components", json::array({{{"type", "Velmo_GameManager"}}})}},
         MenuRig::Screen("Hud", "VelmoScreen_Plain", "Hud", true, true),
         MenuRig::Screen("Pause", "VelmoScreen_Plain", "Pause", false),
         MenuRig::Screen("Lose", "VelmoScreen_Plain", "Lose", false),
         MenuRig::Screen("Win", "VelmoScreen_Plain", "Win", true),
         MenuRig::Screen("NoNet", "VelmoScreen_InternetCheck", "InternetCheck", checkFullScreen,
                         false, json::object(),
                         json::array({MenuRig::Button("Retry", "NoNet", "VelmoScreen_InternetCheck",
                                                      "Button_RetryClicked")}))});
}

class GamePlayRig : public MenuRig {
public:
    explicit GamePlayRig(bool checkFullScreen = false) {
        // The level has to be selected before Load, because Load already runs the scene's first
        // frame.
        levels->currentSelectedLevel = levels->easyLevels.At(0);  // a 60 s countdown
        Load(GamePlay(checkFullScreen), "GamePlay");
        // Drops what loading put in the journal, so that tests compare only what they cause
        // themselves.
        Events();
    }
    // Dereferences the scene's manager without a check, so it needs the GamePlay scene to be
    // loaded.
    Velmo_GameManager& game() { return *Velmo_GameManager::Instance.Get(); }
    // How far the countdown moves in three seconds from now.
    float CountdownOverThreeSeconds() {
        // The tests compare the result without a tolerance: exactly 0 while the level is paused
        // and exactly 3 while it runs.
        const float before = game().timer;
        world.RunFor(3.0);
        return before - game().timer;
    }
    // Changes only what the platform reports; a test still has to run time or click Retry to see a
    // screen react. Carrier data must count as a connection.
    void SetNetwork(bool on) {
        world.platform().reachability = on ? NetworkReachability::ReachableViaCarrierDataNetwork
                                           : NetworkReachability::NotReachable;
    }
};

}  // namespace

TEST(VelmoScreen_InternetCheck, RetryWithTheNetworkBackClosesItAndTheTimerRuns) {
    GamePlayRig rig;
    ASSERT_TRUE(Velmo_GameManager::Instance);
    rig.SetNetwork(false);
    // The check is a routine of the app data object, started by hand here; five seconds give it
    // time to find the network gone and open the screen.
    rig.appData->StartRoutine(rig.appData->CheckInternetConnection());
    rig.world.RunFor(5.0);
    EXPECT_EQ(rig.gui().currentScreenName(), VelmoScreenName::InternetCheck);
    EXPECT_TRUE(rig.game().isPaused);
    EXPECT_EQ(rig.CountdownOverThreeSeconds(), 0.0f);
    // Clears the events of the screen opening, so that the next comparison holds the Retry click
    // alone.
    rig.Events();

    // Still no network: the screen stays, and says why in the log.
    rig.world.ClearLog();
    rig.Click("NoNet/Content/Retry");
    EXPECT_EQ(rig.gui().currentScreenName(), VelmoScreenName::InternetCheck);
    EXPECT_TRUE(rig.world.LogContains("Error. Check internet connection!"));
    EXPECT_EQ(rig.Events(), (Strings{"sound:click", "haptic:MediumImpact"}));

    rig.SetNetwork(true);
    rig.Click("NoNet/Content/Retry");
    EXPECT_EQ(rig.gui().currentScreenName(), VelmoScreenName::Hud);
    // A sound is noted at the next journal entry, so one played before the HUD's onShow would
    // stand ahead of it. This order therefore means that the screen closes before the click
    // sounds.
    EXPECT_EQ(rig.Events(), (Strings{"show:Hud", "sound:click", "haptic:MediumImpact"}));
    EXPECT_FALSE(rig.game().isPaused);
    EXPECT_EQ(rig.CountdownOverThreeSeconds(), 3.0f);
    // The check keeps running, and with the network up it asks for nothing.
    EXPECT_EQ(rig.gui().currentScreenName(), VelmoScreenName::Hud);
}

// Covers three screens beneath the check, each with the check as a pop-up and as a full screen.
// The test pauses by hand only for Pause; Lose must end paused without that, while the HUD must
// let the countdown run again.
TEST(VelmoScreen_InternetCheck, ClosingOverAScreenOfAStoppedGameKeepsTheLevelPaused) {
    const struct {
        VelmoScreenName under;
        bool pausedAfter;
    } cases[] = {
        {VelmoScreenName::Hud, false},
        {VelmoScreenName::Pause, true},
        {VelmoScreenName::Lose, true},
    };
    for (bool checkFullScreen : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(VelmoScreenNameText(c.under) + (checkFullScreen ? ", full screen" : ""));
            GamePlayRig rig(checkFullScreen);
            rig.gui().OpenScreenExplicitly(c.under);
            // The pause screen stops the level itself; the check screen must not undo that.
            if (c.under == VelmoScreenName::Pause) rig.game().isPaused = true;
            rig.gui().OpenScreenExplicitly(VelmoScreenName::InternetCheck);
            EXPECT_TRUE(rig.game().isPaused);
            // Reachability keeps the rig's starting value, which has to count as connected for
            // this click to close the screen.
            rig.Click("NoNet/Content/Retry");
            EXPECT_EQ(rig.gui().currentScreenName(), c.under);
            EXPECT_EQ(rig.game().isPaused, c.pausedAfter);
            EXPECT_EQ(rig.CountdownOverThreeSeconds(), c.pausedAfter ? 0.0f : 3.0f);
        }
    }
}

// Uses MenuRig directly because GamePlayRig's scene would bring a game manager. Retry must close
// the screen with no manager to resume, and the last check confirms that there was none.
TEST(VelmoScreen_InternetCheck, InTheMenuSceneRetryOnlyClosesIt) {
    MenuRig rig;
    rig.Load(json::array(
        {MenuRig::Screen("Main", "VelmoScreen_Plain", "Main", true, true),
         MenuRig::Screen("NoNet", "VelmoScreen_InternetCheck", "InternetCheck", false, false,
                         json::object(),
                         json::array({MenuRig::Button("Retry", "NoNet", "VelmoScreen_InternetCheck",
                                                      "Button_RetryClicked")}))}));
    rig.gui().OpenScreenExplicitly(VelmoScreenName::InternetCheck);
    rig.Click("NoNet/Content/Retry");
    EXPECT_EQ(rig.gui().currentScreenName(), VelmoScreenName::Main);
    EXPECT_FALSE(Velmo_GameManager::Instance);
}
