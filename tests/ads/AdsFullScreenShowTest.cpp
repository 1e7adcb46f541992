// Every full-screen show is followed to its end: on screen and closed, failed
// at once, or failed after the manager's wait when the network never answers;
// IsFullScreenAdShowing() says whether the game is to wait behind it. Reports
// out of order or twice change nothing that matters, Back closes an advert as
// its close button would, and a video closed before its end grants nothing.

#include <gtest/gtest.h>

#include "AdsRig.h"

namespace {

using Q = std::vector<std::string>;

TEST(AdsFullScreenShow, EachShowEndsOnScreenOrFailedAndTheWaterfallGoesOn) {
    struct Case {
        const char* settings;
        bool drawn;           // it came on screen (within the wait)
        double answeredBy;    // real seconds after the show by which the game may go on
        const char* failure;  // the log line that tells the failure, if any
    } cases[] = {
        {"viewer:close=1", true, 1.1, nullptr},
        {"first:interstitial.showlatency=0.5;viewer:close=1", true, 1.6, nullptr},
        {"first:interstitial.showfail=1", false, 0.05, "LOG Admob - OnInterstitialFailedToShow"},
        {"first:interstitial.showlatency=3600", false, 3.05,
         "AdsManager: the interstitial shown was neither on screen nor failed after 3 s; counted "
         "as failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        AdsRig rig(c.settings);
        rig.RunUntil(kLoaded);
        ASSERT_EQ(AdsRig::Networks(rig.manager->interstitialQueue), Q{"first"});
        const size_t mark = rig.LogSize();
        rig.manager->ShowInterstitial();
        EXPECT_TRUE(rig.manager->IsFullScreenAdShowing()) << "awaited from the show on";
        bool seen = false;
        const double shownAt = rig.Now();
        while (rig.manager->IsFullScreenAdShowing() && rig.Now() < shownAt + 10.0) {
            rig.world.Frames(1);
            seen = seen || rig.Sim().FullScreen();
        }
        EXPECT_EQ(seen, c.drawn);
        EXPECT_FALSE(rig.manager->IsFullScreenAdShowing());
        EXPECT_LE(rig.Now() - shownAt, c.answeredBy);
        const Q log = rig.LogFrom(mark);
        if (c.failure) {
            EXPECT_NE(std::find(log.begin(), log.end(), c.failure), log.end());
            // As for a failed load: the second network is asked, and queued.
            EXPECT_EQ(rig.manager->interstitialIndex, 1);
            EXPECT_EQ(AdsRig::Networks(rig.manager->interstitialQueue), Q{"second"});
        } else {
            EXPECT_NE(std::find(log.begin(), log.end(), "LOG Admob - OnInterstitialCompleted"),
                      log.end());
        }
    }
}

TEST(AdsFullScreenShow, AnAdvertThatAppearsAfterTheWaitHoldsTheGameAgainUntilItCloses) {
    AdsRig rig("first:rewarded.showlatency=5,video=2;viewer:close=1");
    rig.RunUntil(kLoaded);
    int rewards = 0, notAvailable = 0;
    rig.manager->ShowRewarded([&] { ++rewards; }, [&] { ++notAvailable; });
    rig.RunFor(3.05);
    EXPECT_FALSE(rig.manager->IsFullScreenAdShowing()) << "three seconds without an answer";
    EXPECT_EQ(notAvailable, 1) << "the player hears that no video came";
    EXPECT_EQ(rig.OnScreen(), "none");
    rig.RunFor(2.0);
    EXPECT_EQ(rig.OnScreen(), "first rewarded") << "late, but there";
    rig.world.Frames(1);
    EXPECT_TRUE(rig.manager->IsFullScreenAdShowing());
    rig.RunFor(3.1);  // played to its end, then closed
    EXPECT_EQ(rewards, 1) << "a finished video is a finished video";
    EXPECT_EQ(rig.OnScreen(), "none");
    EXPECT_FALSE(rig.manager->IsFullScreenAdShowing());
}

TEST(AdsFullScreenShow, StrayAndDoubledReportsNeitherHoldTheGameNorGrantASecondReward) {
    AdsRig rig("first:video=1;viewer:close=1");
    rig.RunUntil(kLoaded);
    // A close before any show, and a show report from nobody awaited.
    rig.manager->InterstitialCompleted();
    rig.manager->RewardedClosed(rig.admob);
    rig.manager->FullScreenShown(rig.unity);
    rig.manager->FullScreenShowFailed(rig.unity);
    EXPECT_FALSE(rig.manager->IsFullScreenAdShowing());

    int rewards = 0;
    rig.manager->ShowRewarded([&] { ++rewards; }, nullptr);
    // The close arrives before the network said it is on screen: the show is over.
    rig.manager->RewardedClosed(rig.admob);
    rig.manager->RewardedClosed(rig.admob);
    rig.world.Frames(1);
    EXPECT_TRUE(rig.manager->IsFullScreenAdShowing()) << "still on screen as the player sees it";
    rig.RunFor(2.2);
    EXPECT_EQ(rewards, 1);
    EXPECT_FALSE(rig.manager->IsFullScreenAdShowing());
    rig.manager->RewardedCompleted(rig.admob);
    rig.manager->RewardedCompleted(rig.admob);
    EXPECT_EQ(rewards, 1);
}

TEST(AdsFullScreenShow, BackClosesTheAdvertAndAVideoClosedBeforeItsEndGrantsNothing) {
    AdsRig rig("first:video=3;viewer:auto=0");
    rig.RunUntil(kLoaded);
    EXPECT_FALSE(rig.Sim().Back()) << "nothing to close";

    int rewards = 0;
    rig.manager->ShowRewarded([&] { ++rewards; }, nullptr);
    rig.RunFor(1.0);
    ASSERT_EQ(rig.OnScreen(), "first rewarded");
    EXPECT_TRUE(rig.Sim().Back());
    rig.RunFor(0.1);
    EXPECT_EQ(rig.OnScreen(), "none");
    EXPECT_FALSE(rig.manager->IsFullScreenAdShowing());
    rig.RunFor(5.0);
    EXPECT_EQ(rewards, 0);

    rig.manager->ShowRewarded([&] { ++rewards; }, nullptr);
    rig.RunFor(3.1);
    EXPECT_EQ(rewards, 1) << "earned at its end";
    EXPECT_EQ(rig.OnScreen(), "first rewarded") << "and left for the player to close";
    EXPECT_TRUE(rig.Sim().Back());
    rig.RunFor(0.1);
    EXPECT_EQ(rig.OnScreen(), "none");
    EXPECT_EQ(rewards, 1);

    rig.RunFor(1.1);
    rig.manager->ShowInterstitial();
    rig.RunFor(0.5);
    ASSERT_EQ(rig.OnScreen(), "first interstitial");
    EXPECT_TRUE(rig.Sim().Back());
    rig.RunFor(0.1);
    EXPECT_FALSE(rig.manager->IsFullScreenAdShowing());
    EXPECT_EQ(rig.LogCount("LOG Admob - OnInterstitialCompleted"), 1);
}

}  // namespace
