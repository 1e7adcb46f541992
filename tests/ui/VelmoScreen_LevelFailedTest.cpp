// The level-failed screen: its texts and sound at every failure, the revive
// that only a watched rewarded video gives, and the ways out without adverts.

#include <gtest/gtest.h>

#include "ui/GameplayScreensRig.h"

namespace {

// Runs the countdown out; returns once the level-failed screen is up.
void Fail(GameplayScreensRig& rig) {
    rig.gm().timer = 1.0f;
    rig.world().RunFor(1.0 + 1.5);
    ASSERT_EQ(rig.Screen(), VelmoScreenName::Lose);
}

int RewardedLoads(GameplayScreensRig& rig) {
    return rig.ads.Sim().CountCalls(AdNetworkId::First, "RewardedAd.LoadAd");
}

TEST(VelmoScreen_LevelFailed, ShowsTheLevelAndNoCoinsWithTheFailSound) {
    GameplayScreensRig rig;
    rig.Play(3);
    rig.levels->SetLevelTime(rig.levels->easyLevels.At(3).get(), 42.0f);
    rig.levels->SetLevelStarsAchieved(rig.levels->easyLevels.At(3).get(), 2);
    GameplayScreensRig::Sounds();
    Fail(rig);
    EXPECT_EQ(rig.Text("Lose/Content/Level"), "4");
    EXPECT_EQ(rig.Text("Lose/Content/Best"), "00:00:42");
    EXPECT_EQ(rig.Text("Lose/Content/Coins"), "0");
    EXPECT_EQ(rig.Text("Lose/Content/Time"), "00:00:00");
    EXPECT_EQ(GameplayScreensRig::Sounds(), (std::vector<std::string>{"fail", "gamestart"}));
    EXPECT_EQ(Time::TimeScale(), 0.0f);
}

TEST(VelmoScreen_LevelFailed, OnlyAWatchedRewardedVideoRevivesAndASecondFailureShowsAgain) {
    GameplayScreensRig rig("first:rewarded.fill=0;second:fill=0");
    rig.PlayUntilAdsLoaded(0);
    Fail(rig);
    GameplayScreensRig::TakeHaptics();

    // No video can be had: each press asks for one again, nothing else happens.
    for (int press = 0; press < 3; ++press) {
        const int loads = RewardedLoads(rig);
        rig.Click("Lose/Content/Video");
        EXPECT_EQ(RewardedLoads(rig), loads + 1) << press;
        rig.world().RunFor(1.5);  // the load fails
    }
    EXPECT_EQ(rig.Screen(), VelmoScreenName::Lose);
    EXPECT_TRUE(rig.gm().IsLevelFailed());
    EXPECT_EQ(Time::TimeScale(), 0.0f);
    GameplayScreensRig::Sounds();
    EXPECT_TRUE(GameplayScreensRig::TakeHaptics().empty());  // the button gives none

    // A video that is skipped does not revive either.
    rig.ads.Configure("viewer:skip=1,close=1");
    rig.Click("Lose/Content/Video");  // requests one
    rig.world().RunFor(1.5);
    ASSERT_TRUE(rig.ads.manager->IsRewardedAvailable());
    rig.Click("Lose/Content/Video");
    rig.world().RunFor(3.0);
    EXPECT_EQ(rig.Screen(), VelmoScreenName::Lose);

    // Watched to its end: the level goes on with a full timer.
    rig.ads.Configure("viewer:close=1");
    rig.world().RunFor(1.5);  // the closed video's follow-up load
    ASSERT_TRUE(rig.ads.manager->IsRewardedAvailable());
    rig.Click("Lose/Content/Video");
    rig.world().RunFor(5.0 + 1.0 + 0.1);  // the video, then its close
    EXPECT_EQ(rig.Screen(), VelmoScreenName::Hud);
    EXPECT_FALSE(rig.gm().IsLevelFailed());
    EXPECT_FALSE(rig.gm().isPaused);
    EXPECT_EQ(Time::TimeScale(), 1.0f);
    EXPECT_GE(rig.gm().timer, 57.0f);
    EXPECT_FALSE(rig.Obj("Lose").ActiveSelf());

    // The second failure refreshes everything the first one showed.
    for (const char* text : {"Level", "Best", "Coins", "Time"})
        rig.Get<UIText>(std::string("Lose/Content/") + text).SetText("stale");
    GameplayScreensRig::Sounds();
    Fail(rig);
    EXPECT_EQ(rig.Text("Lose/Content/Level"), "1");
    EXPECT_EQ(rig.Text("Lose/Content/Best"), "--:--:--") << "a level never won has no best time";
    EXPECT_EQ(rig.Text("Lose/Content/Coins"), "0");
    EXPECT_EQ(rig.Text("Lose/Content/Time"), "00:00:00");
    EXPECT_EQ(GameplayScreensRig::Sounds(), (std::vector<std::string>{"fail", "gamestart"}));
}

TEST(VelmoScreen_LevelFailed, WithNoVideoReadyTheButtonSaysOneIsOnItsWayUntilOneIs) {
    GameplayScreensRig rig("first:rewarded.fill=0;second:fill=0");
    rig.PlayUntilAdsLoaded(0);
    rig.Get<UIText>("Lose/Content/VideoLabel").SetText("WATCH A VIDEO");
    Fail(rig);
    rig.Click("Lose/Content/Video");
    EXPECT_EQ(rig.Text("Lose/Content/VideoLabel"), "A VIDEO IS ON ITS WAY...");
    rig.world().RunFor(1.5);  // that load fails too: it still says so
    EXPECT_EQ(rig.Text("Lose/Content/VideoLabel"), "A VIDEO IS ON ITS WAY...");

    rig.ads.Configure("viewer:close=1");
    rig.Click("Lose/Content/Video");  // the retry that fills
    rig.world().RunFor(1.5);
    ASSERT_TRUE(rig.ads.manager->IsRewardedAvailable());
    EXPECT_EQ(rig.Text("Lose/Content/VideoLabel"), "WATCH A VIDEO") << "ready: the button is back";
    EXPECT_TRUE(rig.gm().IsLevelFailed()) << "no reward without a video";

    // A video that fails to show says so too, and revives nothing.
    rig.ads.Configure("first:rewarded.showfail=1");
    rig.Click("Lose/Content/Video");
    rig.world().Frames(2);
    EXPECT_EQ(rig.Text("Lose/Content/VideoLabel"), "A VIDEO IS ON ITS WAY...");
    rig.world().RunFor(3.0);
    EXPECT_TRUE(rig.gm().IsLevelFailed());
    EXPECT_EQ(rig.Screen(), VelmoScreenName::Lose);
}

TEST(VelmoScreen_LevelFailed, WithNoNetworkTheButtonSaysNoVideoIsAvailableUntilTheNetworkIsBack) {
    GameplayScreensRig rig("viewer:close=1");
    rig.world().platform().reachability = NetworkReachability::NotReachable;
    rig.PlayUntilAdsLoaded(0);
    rig.Get<UIText>("Lose/Content/VideoLabel").SetText("WATCH A VIDEO");
    Fail(rig);
    for (int press = 0; press < 2; ++press) {
        rig.Click("Lose/Content/Video");
        EXPECT_EQ(rig.Text("Lose/Content/VideoLabel"), "NO VIDEO AVAILABLE");
        rig.world().RunFor(1.5);  // the request fails: no network
        EXPECT_FALSE(rig.ads.manager->IsRewardedAvailable());
        EXPECT_EQ(rig.Text("Lose/Content/VideoLabel"), "NO VIDEO AVAILABLE");
    }
    EXPECT_EQ(rig.Screen(), VelmoScreenName::Lose);
    EXPECT_TRUE(rig.gm().IsLevelFailed());

    rig.world().platform().reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
    rig.world().RunFor(0.5);
    EXPECT_EQ(rig.Text("Lose/Content/VideoLabel"), "WATCH A VIDEO")
        << "the button offers one again";
    rig.Click("Lose/Content/Video");
    EXPECT_EQ(rig.Text("Lose/Content/VideoLabel"), "A VIDEO IS ON ITS WAY...");
    rig.world().RunFor(1.5);
    ASSERT_TRUE(rig.ads.manager->IsRewardedAvailable());
    rig.Click("Lose/Content/Video");
    rig.world().RunFor(5.0 + 1.0 + 0.1);  // the video, then its close
    EXPECT_FALSE(rig.gm().IsLevelFailed()) << "revived";
}

TEST(VelmoScreen_LevelFailed, RestartAndHomeUnfreezeAndLeaveWithoutAnAdvert) {
    struct Case {
        const char* button;
        const char* scene;
    } cases[] = {{"Lose/Content/Restart", "GamePlay"}, {"Lose/Content/Home", "MainMenu"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        GameplayScreensRig rig;
        rig.PlayUntilAdsLoaded(0);
        Fail(rig);
        ASSERT_EQ(Time::TimeScale(), 0.0f);
        const int asks = rig.InterstitialAsks();
        GameplayScreensRig::Sounds();
        GameplayScreensRig::TakeHaptics();
        rig.Click(c.button);
        EXPECT_EQ(Time::TimeScale(), 1.0f);
        EXPECT_EQ(GameplayScreensRig::Sounds(), std::vector<std::string>{"button"});
        EXPECT_EQ(GameplayScreensRig::TakeHaptics(),
                  std::vector<HapticType>{HapticType::MediumImpact});
        EXPECT_EQ(rig.SceneAfterFrame(), c.scene);
        EXPECT_EQ(rig.InterstitialAsks(), asks);
    }
}

}  // namespace
