// The advert flow with the simulated networks, as a player meets it: start-up,
// a banner, an interstitial that falls back to the second network when the
// first has none, and a rewarded video that grants exactly one reward.

#include <gtest/gtest.h>

#include "AdsRig.h"

namespace {

TEST(AdsEndToEnd, BannerInterstitialFallbackAndOneReward) {
    AdsRig rig("first:interstitial.fill=0,video=3;viewer:close=2", AdsRig::Scene());
    rig.RunUntil(kLoaded);

    rig.manager->ShowBanner();
    const AdView* banner = rig.Latest(AdNetworkId::First, AdFormat::Banner);
    ASSERT_NE(banner, nullptr);
    EXPECT_TRUE(banner->visible);
    EXPECT_EQ(banner->anchor, AdAnchor::BottomCenter);

    // The first network had no interstitial; the second's finishes loading a second later.
    ASSERT_EQ(AdsRig::Networks(rig.manager->interstitialQueue), std::vector<std::string>{"second"});
    rig.RunFor(1.1);
    rig.manager->ShowInterstitial();
    const AdView* shown = rig.Sim().FullScreen();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->network, AdNetworkId::Second);
    EXPECT_EQ(shown->unit, "Interstitial_Android");
    const int firstAsks = rig.LogCount("LOG Admob - RequestInterstitial");
    rig.RunFor(2.1);  // the viewer closes it
    EXPECT_EQ(rig.Sim().FullScreen(), nullptr);
    EXPECT_EQ(rig.LogCount("LOG Admob - RequestInterstitial"), firstAsks + 1)
        << "asked from the top";
    rig.RunFor(1.1);  // ...which fails again and falls back once more
    EXPECT_EQ(AdsRig::Networks(rig.manager->interstitialQueue), std::vector<std::string>{"second"});

    int rewards = 0;
    rig.manager->ShowRewarded([&] { ++rewards; }, nullptr);
    const AdView* video = rig.Sim().FullScreen();
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->format, AdFormat::Rewarded);
    const int videoId = video->id;
    rig.RunFor(1.0);
    EXPECT_NEAR(rig.Sim().FindView(videoId)->secondsLeft, 2.0, 0.05);
    EXPECT_EQ(rewards, 0);
    rig.RunFor(2.1);
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(rig.Sim().FindView(videoId)->state, AdViewState::Finished);
    rig.RunFor(2.1);
    EXPECT_EQ(rig.Sim().FullScreen(), nullptr);
    EXPECT_EQ(rewards, 1);
    const std::vector<std::string> log = rig.LogFrom(0);
    const auto earned = std::find(log.begin(), log.end(), "LOG Admob - OnRewardedVideoAdCompleted");
    const auto closed = std::find(log.begin(), log.end(), "LOG Admob - OnRewardedVideoAdClosed");
    EXPECT_LT(earned, closed);
    EXPECT_NE(closed, log.end());
    EXPECT_TRUE(rig.manager->IsRewardedAvailable()) << "the next video was asked for";

    // A viewer who skips gets nothing.
    rig.Configure("first:video=3;viewer:close=1,skip=1");
    rig.manager->ShowRewarded([&] { ++rewards; }, nullptr);
    ASSERT_NE(rig.Sim().FullScreen(), nullptr);
    rig.RunFor(5.0);
    EXPECT_EQ(rig.Sim().FullScreen(), nullptr);
    EXPECT_EQ(rewards, 1);
}

}  // namespace
