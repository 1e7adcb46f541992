// The level-won screen: what it records and shows, the coin credit (after
// 0.75 s, or at once when the screen is left earlier, never twice), the ways
// on with and without an interstitial, and the animations scene data starts.

#include <gtest/gtest.h>

#include <functional>

#include "ui/GameplayScreensRig.h"

namespace {

// Two routes lead into the screen. WinLevel lets the gameplay manager finish a real run, so the
// coin amount has to be read back with CoinsGained; the table tests open the screen themselves and
// call Show with a chosen time, coin count and star count. The coin balance and session count are
// static, so tests set or sample them before acting. Sounds and haptics are drained just before
// the step under test, so what is read afterwards belongs to that step alone.
constexpr double kFrame = 1.0 / 64;

class LevelWinTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture, and so a new rig, for each test, but the cases of one loop
    // share it: each case has to set the stored values it relies on.
    GameplayScreensRig rig;

    VelmoScreen_LevelWin& Win() { return rig.Get<VelmoScreen_LevelWin>("Win"); }
    // Wins the level at `index` through the gameplay manager; returns once the
    // screen has been handed the result.
    void WinLevel(int index) {
        rig.PlayUntilAdsLoaded(index);
        rig.gm().LevelCompleted();
        // The coin test counts its 0.75 s from the end of this wait, so a longer one would eat
        // into that delay.
        rig.world().RunFor(2.5);
        // A fatal assertion leaves only this helper, not the calling test.
        ASSERT_EQ(rig.Screen(), VelmoScreenName::Win);
    }
};

TEST_F(LevelWinTest, StoredTimeIsReplacedOnlyByAShorterRun) {
    // The run always takes 30 s. A stored 0 counts as no time yet and is replaced, 40 is beaten,
    // 20 stays.
    struct Case {
        float stored;
        float after;
    } cases[] = {{0, 30}, {30, 30}, {40, 30}, {20, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        rig.Play(4);
        Velmo_Level* level = rig.levels->easyLevels.At(4).get();
        rig.levels->SetLevelTime(level, c.stored);
        // Sampled after Play and anew for each case, since every pass adds a session.
        const int sessions = Velmo_AppDataManager::LEVEL_SESSIONS();
        rig.gui().OpenScreenExplicitly(VelmoScreenName::Win);
        Win().Show(rig.levels->easyLevels.At(4), 30.0f, 640, 2);

        EXPECT_EQ(rig.levels->GetLevelTime(level), c.after);
        // The run's own time is shown even when it is not the best: with 20 stored, Time reads 30
        // s and Best 20 s.
        EXPECT_EQ(rig.Text("Win/Content/Time"), "00:00:30");
        EXPECT_EQ(rig.Text("Win/Content/Best"), Velmo_GameManager::FormatToTimeString(c.after));
        EXPECT_EQ(rig.Text("Win/Content/Level"), "5");
        EXPECT_EQ(rig.Text("Win/Content/Coins"), "640");
        EXPECT_EQ(rig.levels->GetLevelStarsAchieved(level), 2);
        EXPECT_EQ(Velmo_AppDataManager::LEVEL_SESSIONS(), sessions + 1);
    }
}

// A level's best stars stay: a worse replay never takes stars (and with them a
// day's opening) away.
TEST_F(LevelWinTest, TheBestStarsOfALevelStay) {
    // The third case matters most: 3 stored and 1 won must leave 3. The last one covers a tie.
    struct Case {
        int stored, run, after;
    } cases[] = {{0, 2, 2}, {2, 3, 3}, {3, 1, 3}, {2, 2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.stored) + " stored, " + std::to_string(c.run) + " won");
        rig.Play(4);
        Velmo_Level* level = rig.levels->easyLevels.At(4).get();
        rig.levels->SetLevelStarsAchieved(level, c.stored);
        rig.gui().OpenScreenExplicitly(VelmoScreenName::Win);
        Win().Show(rig.levels->easyLevels.At(4), 30.0f, 640, c.run);
        EXPECT_EQ(rig.levels->GetLevelStarsAchieved(level), c.after);
    }
}

TEST_F(LevelWinTest, CoinsAreCreditedOnceAfterThreeQuartersOfASecond) {
    Velmo_AppDataManager::COINS(100);
    WinLevel(0);
    const int coins = Win().CoinsGained();
    // With a gain of zero the balance checks below could not tell a credit from none.
    ASSERT_GT(coins, 0);
    EXPECT_EQ(rig.Text("Win/Content/Level"), "1");  // index 0
    EXPECT_EQ(rig.Text("Win/Content/Coins"), std::to_string(coins));
    // 0.75 s is 48 frames of 1/64 s: after 47 the balance is still 100, and the 48th brings the
    // credit.
    rig.world().RunFor(0.75 - kFrame);
    EXPECT_EQ(Velmo_AppDataManager::COINS(), 100);
    rig.world().Frames(1);
    EXPECT_EQ(Velmo_AppDataManager::COINS(), 100 + coins);

    rig.Click("Win/Content/Home");  // leaving afterwards credits nothing more
    EXPECT_EQ(rig.SceneAfterFrame(), "MainMenu");
    rig.world().RunFor(1.0);
    EXPECT_EQ(Velmo_AppDataManager::COINS(), 100 + coins);
}

// Next and Home each ask for one interstitial and restore the time scale to 1; Restart and a bare
// scene unload do neither. Only Next moves the selection on, from index 0 to 1. The unload presses
// no button, so it expects no sound or haptic, yet the coins must still arrive.
TEST_F(LevelWinTest, LeavingEarlyCreditsTheCoinsThenAndOnlyThen) {
    struct Case {
        const char* exit;
        std::function<void(GameplayScreensRig&)> leave;
        bool button;
        const char* scene;
        int nextLevel;  // the level selected afterwards
        int interstitials;
        float timeScale;  // right after leaving; 0.5 before
    } cases[] = {
        {"Restart", [](GameplayScreensRig& r) { r.Click("Win/Content/Restart"); }, true, "GamePlay",
         0, 0, 0.5f},
        {"Next", [](GameplayScreensRig& r) { r.Click("Win/Content/Next"); }, true, "GamePlay", 1, 1,
         1.0f},
        {"Home", [](GameplayScreensRig& r) { r.Click("Win/Content/Home"); }, true, "MainMenu", 0, 1,
         1.0f},
        {"scene unload", [](GameplayScreensRig&) { SceneManager::LoadScene("MainMenu"); }, false,
         "MainMenu", 0, 0, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exit);
        Velmo_AppDataManager::COINS(100);
        WinLevel(0);
        const int coins = Win().CoinsGained();
        // Two thirds of the 0.75 s delay, so the credit is still pending when the screen is left.
        rig.world().RunFor(0.5);
        ASSERT_EQ(Velmo_AppDataManager::COINS(), 100);
        const int asks = rig.InterstitialAsks();
        GameplayScreensRig::Sounds();
        GameplayScreensRig::TakeHaptics();
        // A value that is neither 0 nor 1 shows whether an exit sets the time scale or leaves it
        // alone.
        Time::SetTimeScale(0.5f);

        c.leave(rig);
        EXPECT_EQ(Time::TimeScale(), c.timeScale);
        EXPECT_EQ(rig.InterstitialAsks() - asks, c.interstitials);
        EXPECT_EQ(GameplayScreensRig::Sounds(),
                  c.button ? std::vector<std::string>{"button"} : std::vector<std::string>{});
        EXPECT_EQ(GameplayScreensRig::TakeHaptics(),
                  c.button ? std::vector<HapticType>{HapticType::MediumImpact}
                           : std::vector<HapticType>{});
        EXPECT_EQ(rig.SceneAfterFrame(), c.scene);
        EXPECT_EQ(Velmo_AppDataManager::COINS(), 100 + coins);
        EXPECT_EQ(rig.levels->currentSelectedLevel, rig.levels->easyLevels.At(c.nextLevel));
        // Runs past the moment the delayed credit was due, even if the delay went on at half
        // speed: 0.5 + 1.0 * 0.5 = 1.0 s, more than 0.75 s.
        rig.world().RunFor(1.0);
        EXPECT_EQ(Velmo_AppDataManager::COINS(), 100 + coins);  // exactly once
        // Past the ad manager's interval, with the next interstitial loaded.
        rig.world().RunFor(15.0);
    }
}

TEST_F(LevelWinTest, DoubleCoinsButtonChangesNothing) {
    Velmo_AppDataManager::COINS(100);
    WinLevel(2);
    // This also takes the test past the 0.75 s credit, so the balance is already 100 + coins
    // before the click.
    rig.world().RunFor(1.5);  // past the run's stars filling in, each with its sound
    const int coins = Win().CoinsGained();
    const int depth = rig.gui().StackDepth();
    const std::string texts = rig.Text("Win/Content/Coins") + rig.Text("Win/Content/Doubled");
    GameplayScreensRig::Sounds();
    rig.Click("Win/Content/Double");
    rig.world().RunFor(1.0);
    EXPECT_EQ(Velmo_AppDataManager::COINS(), 100 + coins);  // the normal credit only
    EXPECT_EQ(rig.Text("Win/Content/Coins") + rig.Text("Win/Content/Doubled"), texts);
    EXPECT_EQ(rig.gui().StackDepth(), depth);
    EXPECT_EQ(rig.Screen(), VelmoScreenName::Win);
    EXPECT_TRUE(GameplayScreensRig::Sounds().empty());
}

TEST_F(LevelWinTest, AnimationsOfSceneDataShowStarsAndCoinsInTurn) {
    // Show is not called here, so the animations start only from the direct calls below, as scene
    // data would make them.
    rig.Play(0);
    rig.gui().OpenScreenExplicitly(VelmoScreenName::Win);
    GameplayScreensRig::Sounds();
    // More stars than images: the images there are, no more.
    Win().ShowAchievedStars(5);
    // Checks fall at 0.25 s (first star only), 0.5 s (first star at full size) and 1.75 s (third
    // star visible). Asking for 5 stars gives three sounds, one for each image.
    rig.world().RunFor(0.25);
    EXPECT_TRUE(rig.Obj("Win/Content/S0").ActiveSelf());
    EXPECT_FALSE(rig.Obj("Win/Content/S1").ActiveSelf());
    rig.world().RunFor(0.25);
    EXPECT_EQ(rig.Obj("Win/Content/S0").transform.localScale, Vector3(1, 1, 1));
    rig.world().RunFor(1.25);
    EXPECT_TRUE(rig.Obj("Win/Content/S2").ActiveSelf());
    EXPECT_EQ(GameplayScreensRig::Sounds(), (std::vector<std::string>{"star", "star", "star"}));

    Win().CoinsAnimation();
    rig.world().RunFor(0.15);
    EXPECT_TRUE(rig.Obj("Win/Content/C0").ActiveSelf());
    EXPECT_TRUE(rig.Obj("Win/Content/C1").ActiveSelf());
    // Stopped after the second coin appears and before the third, which must then stay hidden
    // however long the world runs.
    Win().StopCoinsMovement();
    rig.world().RunFor(1.0);
    EXPECT_FALSE(rig.Obj("Win/Content/C2").ActiveSelf());
    EXPECT_FALSE(rig.Obj("Win/Content/D0").ActiveSelf());
    Win().DestroyCoins();  // nothing assigned: nothing goes
    Win().CoinsAnimation_Double();
    rig.world().RunFor(0.1);
    EXPECT_TRUE(rig.Obj("Win/Content/D0").ActiveSelf());
}

}  // namespace
