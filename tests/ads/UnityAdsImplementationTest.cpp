// The second network's adapter: placements switch at start-up, its
// interstitial is queued before the SDK has loaded it, a show failure reports
// before it sets its flags, and its rewarded video is never queued.

#include <gtest/gtest.h>

#include "AdsRig.h"

namespace {

using Lines = std::vector<std::string>;
using Q = std::vector<std::string>;
using Sdk = SecondAdNetworkSdk;

// The names change when the networks start, 0.5 s after the first frame, so one frame in they
// still have their initial values.
TEST(UnityAdsImplementation, PlacementsSwitchToTheAndroidNamesAtNetworkStartUp) {
    AdsRig rig;
    rig.world.Frames(1);
    EXPECT_EQ(rig.unity->interstitialPlacementString, "Interstitial");
    EXPECT_EQ(rig.unity->rewardedVideoPlacementString, "rewardedVideo");
    EXPECT_EQ(rig.unity->bannerPlacementString, "banner");
    rig.RunUntil(kNetworksStarted);
    EXPECT_EQ(rig.unity->interstitialPlacementString, "Interstitial_Android");
    EXPECT_EQ(rig.unity->rewardedVideoPlacementString, "Rewarded_Android");
    EXPECT_EQ(rig.unity->bannerPlacementString, "Banner_Android");
    ASSERT_EQ(rig.Sim().CountCalls(AdNetworkId::Second, "Initialize"), 1);
    // At this moment the first adverts have not been requested yet, so the second network's calls
    // carry the game id set by the rig and no placement name.
    for (const AdSdkCall& call : rig.Sim().Calls()) {
        if (call.network == AdNetworkId::Second) {
            EXPECT_EQ(call.unit, "test-game");
        }
    }
}

// The first network fails its interstitial while the second's SDK is slow.
struct FallbackToSecond : AdsRig {
    // The first network has nothing to give, so the second is asked. Its latency of 100 s keeps
    // that request unanswered for the whole test.
    FallbackToSecond() : AdsRig("first:interstitial.fill=0;second:interstitial.latency=100") {
        RunUntil(kLoaded);
    }
};

// The adapter reports its interstitial to the manager as soon as it is requested. The manager
// therefore queues it while the SDK's own view is still loading.
TEST(UnityAdsImplementation, ItIsQueuedForInterstitialsBeforeItsSdkHasLoadedAnything) {
    FallbackToSecond rig;
    EXPECT_EQ(AdsRig::Networks(rig.manager->interstitialQueue), Q{"second"});
    EXPECT_EQ(rig.Latest(AdNetworkId::Second, AdFormat::Interstitial)->state, AdViewState::Loading);
    const Lines log = rig.LogFrom(0);
    const auto failed =
        std::find(log.begin(), log.end(), "LOG Admob - OnInterstitialFailedLoading");
    ASSERT_NE(failed, log.end());
    // The three lines right after the first network's failure. "Loaded" is logged before the SDK
    // is even asked to load.
    EXPECT_EQ(Lines(failed + 1, failed + 4),
              (Lines{"LOG - Unity - Interstitial Requested", "KQ LOG - Unity - Interstitial Loaded",
                     "Loading Ad: Interstitial_Android"}));
    EXPECT_TRUE(rig.unity->IsInterstitialRequested());
    // Being queued does not mean this flag is set: it still tells that the SDK has not answered.
    EXPECT_FALSE(rig.unity->IsInterstitialLoaded());
    const size_t mark = rig.LogSize();
    // With a request already open, a second one does nothing and logs nothing.
    rig.unity->RequestInterstitial();
    EXPECT_TRUE(rig.LogFrom(mark).empty());
}

// The order matters because the report makes the manager walk the networks again within the same
// call. The walk reaches this adapter before its flags are set, so it makes a new request and is
// queued again. That is why the request lines stand before the error line in the log.
TEST(UnityAdsImplementation, AShowFailureReportsFirstThenSetsItsFlagsThenLogs) {
    FallbackToSecond rig;
    // The walk starts at the top, as after a closed interstitial, so the
    // failure's walk reaches this adapter.
    rig.manager->interstitialIndex = 0;
    const size_t mark = rig.LogSize();
    rig.manager->ShowInterstitial();  // the SDK has not finished loading
    // The error line is expected within one frame of the show.
    rig.world.Frames(1);
    EXPECT_EQ(rig.LogFrom(mark),
              (Lines{" LOG - Unity - Interstitial Show", "LOG - Unity - Interstitial Requested",
                     "KQ LOG - Unity - Interstitial Loaded", "Loading Ad: Interstitial_Android",
                     "Error showing Ad Unit Interstitial_Android: NotReady - Placement "
                     "Interstitial_Android is not ready"}));
    // Asked again while its flags still read "shown", so it is queued once more.
    EXPECT_EQ(AdsRig::Networks(rig.manager->interstitialQueue), Q{"second"});
    EXPECT_TRUE(rig.unity->IsInterstitialRequested());
    EXPECT_FALSE(rig.unity->IsInterstitialLoaded());
    // The rewarded side is moved as well, although the placement that failed is the interstitial:
    // its flags read requested and not loaded, and rewardedIndex stands at 1.
    EXPECT_TRUE(rig.unity->IsRewardedRequested());
    EXPECT_FALSE(rig.unity->IsRewardedLoaded());
    EXPECT_EQ(rig.manager->interstitialIndex, 1);
    EXPECT_EQ(rig.manager->rewardedIndex, 1);
}

TEST(UnityAdsImplementation, ItsRewardedVideoIsNeverQueued) {
    AdsRig rig("first:rewarded.fill=0");
    rig.RunUntil(kLoaded);
    EXPECT_TRUE(rig.unity->IsRewardedRequested());
    // Ten times the default load time, so a slow answer cannot be why the queue stays empty.
    rig.RunFor(10.0);
    EXPECT_FALSE(rig.unity->IsRewardedLoaded());
    EXPECT_TRUE(rig.manager->rewardedQueue.empty());
    int notAvailable = 0;
    rig.manager->ShowRewarded([] {}, [&] { ++notAvailable; });
    EXPECT_EQ(notAvailable, 1);
    // The player is told that no video is available, and the SDK is not asked to show one.
    EXPECT_EQ(rig.Sim().CountCalls(AdNetworkId::Second, "Show"), 0);
}

// Only the rewarded placement's name leads to the reward. Every other name, even "other", is
// handled as the end of an interstitial, after which the first network is asked for the next one.
TEST(UnityAdsImplementation, AShowCompleteOfAnyOtherUnitCountsAsTheInterstitials) {
    struct Case {
        const char* unit;
        int rewards;
        int interstitialRequests;
    } cases[] = {{"Rewarded_Android", 1, 0}, {"Interstitial_Android", 0, 1}, {"other", 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        AdsRig rig("first:interstitial.fill=0");
        rig.RunUntil(kLoaded);
        int rewards = 0;
        // Set directly, because no rewarded video was shown that would have stored a callback.
        rig.manager->onRewardedCompleted = [&] { ++rewards; };
        // Start-up has already logged requests of its own, so only the difference counts.
        const int before = rig.LogCount("LOG Admob - RequestInterstitial");
        rig.unity->OnUnityAdsShowComplete(c.unit, Sdk::ShowCompletionState::Skipped);
        EXPECT_EQ(rewards, c.rewards);
        EXPECT_EQ(rig.LogCount("LOG Admob - RequestInterstitial") - before, c.interstitialRequests);
        // Both flags are cleared whichever unit was named, so either format can be requested
        // again.
        EXPECT_FALSE(rig.unity->IsRewardedRequested());
        EXPECT_FALSE(rig.unity->IsInterstitialRequested());
    }
}

// The manager takes this adapter as its ready banner within the request itself. The SDK loads the
// view about 1 s later, and it stays hidden until ShowBanner().
TEST(UnityAdsImplementation, ItsBannerIsReportedLoadedAtTheRequest) {
    AdsRig rig;
    rig.RunUntil(kLoaded);
    const size_t mark = rig.LogSize();
    rig.unity->RequestBanner();
    EXPECT_EQ(rig.manager->bannerReadyImplement.Get(), rig.unity);
    EXPECT_TRUE(rig.unity->IsBannerRequested());
    rig.RunFor(1.1);
    // The first two lines come from the request, the last two once the SDK has loaded the banner.
    EXPECT_EQ(rig.LogFrom(mark),
              (Lines{"LOG - Unity - Banner Loaded", "LOG Unity - Banner Requested", "Banner loaded",
                     "KQ LOG - Admob - Banner Loaded"}));
    EXPECT_TRUE(rig.unity->IsBannerLoaded());
    const AdView* banner = rig.Latest(AdNetworkId::Second, AdFormat::Banner);
    EXPECT_EQ(banner->unit, "Banner_Android");
    EXPECT_EQ(banner->anchor, AdAnchor::BottomCenter);
    EXPECT_FALSE(banner->visible);
    rig.unity->ShowBanner();
    EXPECT_TRUE(banner->visible);
    rig.unity->DestroyBanner();  // hides, keeps it
    EXPECT_FALSE(banner->visible);
    // The view is still there, unlike the first network's, for which Latest() gives null after the
    // banner is destroyed.
    EXPECT_EQ(rig.Latest(AdNetworkId::Second, AdFormat::Banner), banner);
}

}  // namespace
