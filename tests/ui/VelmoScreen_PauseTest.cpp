// The pause screen: one interstitial request per activation the player asks
// for and none for one that the window's going to the background opens, Resume bringing
// back the HUD (and its banner), the timer and the baby's voice, and Restart
// and Home leaving the pause to the next scene.

#include <gtest/gtest.h>

#include "platform/scene/Application.h"
#include "ui/GameplayScreensRig.h"

namespace {

VelmoScreen_GameplayHUD& Hud() {
    return GameplayScreensRig::Must(VelmoScreen_GameplayHUD::Instance.Get());
}

TEST(VelmoScreen_Pause, EachActivationAsksForAnInterstitialAndASecondPressOpensNothing) {
    GameplayScreensRig rig;
    rig.PlayUntilAdsLoaded(0);
    const int depth = rig.gui().StackDepth();
    rig.Click("Hud/Content/Pause");
    EXPECT_EQ(rig.Screen(), VelmoScreenName::Pause);
    EXPECT_EQ(rig.InterstitialShows(), 1);  // one was ready
    const int asks = rig.InterstitialAsks();

    Hud().Button_PauseClicked();  // the pause screen is already current
    EXPECT_EQ(rig.gui().StackDepth(), depth + 1);
    EXPECT_EQ(rig.InterstitialAsks(), asks);

    // Paused again after a resume, the screen asks again: none is ready now, so one is requested.
    rig.Click("Pause/Content/Resume");
    rig.Click("Hud/Content/Pause");
    EXPECT_EQ(rig.gui().StackDepth(), depth + 1);
    EXPECT_EQ(rig.InterstitialAsks(), asks + 1);
    EXPECT_EQ(rig.InterstitialShows(), 1);
}

TEST(VelmoScreen_Pause, APauseTheBackgroundOpensAsksForNoAdvertAndThePlayersOwnStillDoes) {
    GameplayScreensRig rig;
    rig.PlayUntilAdsLoaded(0);
    const int asks = rig.InterstitialAsks();
    Application::ReportWindowFocus(false);
    rig.world().Frames(1);
    ASSERT_EQ(rig.Screen(), VelmoScreenName::Pause);
    Application::ReportWindowFocus(true);
    rig.world().RunFor(3.0);
    EXPECT_EQ(rig.Screen(), VelmoScreenName::Pause) << "the player comes back to the pause screen";
    EXPECT_EQ(rig.InterstitialAsks(), asks) << "and to no advert";
    EXPECT_EQ(rig.ads.OnScreen(), "none");

    rig.Click("Pause/Content/Resume");
    rig.Click("Hud/Content/Pause");
    EXPECT_EQ(rig.InterstitialShows(), 1) << "the player's own pause keeps its advert";
}

TEST(VelmoScreen_Pause, ResumeBringsBackTheHudTheTimerAndTheBaby) {
    for (const bool fullScreen : {false, true}) {
        SCOPED_TRACE(fullScreen ? "full screen" : "pop-up");
        GameplayScreensRig rig;
        rig.PlayUntilAdsLoaded(0, {.pauseFullScreen = fullScreen});
        Velmo_BabyController& baby = rig.Get<Velmo_BabyController>("Baby");
        baby.PlayBabySound("Cry");
        ASSERT_TRUE(rig.BabyVoice().IsPlaying());

        rig.Click("Hud/Content/Pause");
        EXPECT_FALSE(rig.BabyVoice().IsPlaying());
        EXPECT_EQ(rig.Obj("Hud").ActiveSelf(), !fullScreen);
        EXPECT_EQ(rig.Obj("TopBar").ActiveSelf(), fullScreen);  // back when the HUD goes
        const float left = rig.gm().timer;
        rig.world().RunFor(3.0);
        EXPECT_EQ(rig.gm().timer, left);

        const int banners = rig.BannerShows();
        AudioListener::SetPause(true);
        Time::SetTimeScale(0.5f);
        GameplayScreensRig::Sounds();
        GameplayScreensRig::TakeHaptics();
        rig.Click("Pause/Content/Resume");
        EXPECT_EQ(rig.Screen(), VelmoScreenName::Hud);
        EXPECT_FALSE(rig.Obj("Pause").ActiveSelf());
        EXPECT_EQ(rig.BannerShows(), banners + 1);  // the HUD ran its show steps again
        EXPECT_FALSE(rig.Obj("TopBar").ActiveSelf());
        EXPECT_TRUE(rig.BabyVoice().IsPlaying());
        EXPECT_EQ(baby.currentBabySoundPlay, "Cry");
        EXPECT_FALSE(rig.gm().isPaused);
        EXPECT_EQ(Time::TimeScale(), 1.0f);
        EXPECT_FALSE(AudioListener::Pause());
        const auto sounds = GameplayScreensRig::Sounds();
        EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "button"), 1);
        EXPECT_EQ(GameplayScreensRig::TakeHaptics(),
                  std::vector<HapticType>{HapticType::MediumImpact});
        rig.world().RunFor(1.0);
        EXPECT_EQ(rig.gm().timer, left - 1.0f);
    }
}

TEST(VelmoScreen_Pause, RestartAndHomeLeaveThePauseToTheNextScene) {
    struct Case {
        const char* button;
        const char* scene;
        int interstitials;
    } cases[] = {{"Pause/Content/Restart", "GamePlay", 0}, {"Pause/Content/Home", "MainMenu", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        GameplayScreensRig rig;
        rig.PlayUntilAdsLoaded(0);
        rig.Click("Hud/Content/Pause");
        rig.world().RunFor(16.0);  // past the ad manager's interval, the next one loaded
        Time::SetTimeScale(0.5f);
        const int asks = rig.InterstitialAsks();
        GameplayScreensRig::Sounds();
        GameplayScreensRig::TakeHaptics();
        rig.Click(c.button);
        EXPECT_EQ(rig.InterstitialAsks() - asks, c.interstitials);
        EXPECT_TRUE(rig.gm().isPaused);  // left as it is: the next scene starts afresh
        EXPECT_EQ(Time::TimeScale(), 0.5f);
        EXPECT_EQ(GameplayScreensRig::Sounds(), std::vector<std::string>{"button"});
        EXPECT_EQ(GameplayScreensRig::TakeHaptics(),
                  std::vector<HapticType>{HapticType::MediumImpact});
        EXPECT_EQ(rig.SceneAfterFrame(), c.scene);
    }
}

}  // namespace
