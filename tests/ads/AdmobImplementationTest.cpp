// The first network's adapter: its log lines in order through the start-up,
// the banner sizes it asks for, adverts that stay hidden until shown, and a
// second request while a load is under way.

#include <gtest/gtest.h>

#include "AdsRig.h"

namespace {

using Lines = std::vector<std::string>;

// Compares the whole log from the beginning, so an extra, missing or reordered line fails the
// test.
TEST(AdmobImplementation, StartUpLogsEachStepInOrder) {
    AdsRig rig("", AdsRig::Scene());
    rig.RunUntil(kLoaded);
    // All four requests go out before the first load is answered, and the answers arrive in the
    // order of the requests.
    EXPECT_EQ(rig.LogFrom(0), (Lines{
                                  "Unity Ads initialization complete.",
                                  "LOG - Admob - Request Rectangle",
                                  "LOG Admob - Rectangle Requested",
                                  "LOG - Admob - RequestBanner",
                                  "LOG Admob - Banner Requested",
                                  "LOG Admob - RequestInterstitial",
                                  "LOG Admob - Interstitial Requested",
                                  "LOG Admob - RequestVideoAd",
                                  "LOG Admob - VideoAdRequested",
                                  "LOG - Admob - Rectangle Loaded",
                                  "LOG - Admob - Banner Loaded",
                                  "LOG Admob - OnInterstitialLoaded",
                                  "LOG Admob - OnRewardedVideoLoaded",
                              }));
    // Only the Android set is used, and the SDK gets a fresh request configuration each load.
    const AdView* banner = rig.Latest(AdNetworkId::First, AdFormat::Banner);
    EXPECT_EQ(banner->unit, "banner-unit");
    EXPECT_EQ(rig.Latest(AdNetworkId::First, AdFormat::Interstitial)->unit, "interstitial-unit");
    // Four loads make four calls: rectangle, banner, interstitial and rewarded video.
    EXPECT_EQ(rig.Sim().CountCalls(AdNetworkId::First, "SetRequestConfiguration"), 4);
}

// An adaptive width is the safe area divided by the scale, rounded down: 1080 / 2.75 gives 392.
// With a safe area of 0 the screen width stands in, so 1440 / 3.5 gives 411. When both are known
// the safe area wins: 1000 / 2 is 500, not 720. Smart and Normal ignore these sizes.
TEST(AdmobImplementation, BannerSizeFollowsItsKindAndTheSafeArea) {
    struct Case {
        const char* type;
        float safeArea;
        int screenWidth;
        float scale;
        int width;  // dp asked for; 0: full width
    } cases[] = {
        {"Adaptive", 1080.0f, 1080, 2.75f, 392}, {"Adaptive", 0.0f, 1440, 3.5f, 411},
        {"Adaptive", 1000.0f, 1440, 2.0f, 500},  {"Smart", 1080.0f, 1080, 2.75f, 0},
        {"Normal", 1080.0f, 1080, 2.75f, 320},
    };
    for (const Case& c : cases) {
        // Names the case in a failure message, since all of them share the same checks.
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.safeArea));
        AdsRig rig("", AdsRig::Scene(std::string(R"("bannerTypeAndroid": ")") + c.type +
                                     R"(", "bannerPositionAndroid": "Top")"));
        // The screen is set before any frame runs, because the width is worked out when the banner
        // is requested.
        AdDeviceScreen& screen = rig.Sim().Screen();
        screen.safeAreaWidth = c.safeArea;
        screen.widthPixels = c.screenWidth;
        screen.scale = c.scale;
        // Stopping at the request is enough: the size and anchor are known without waiting for the
        // load.
        rig.RunUntil(kRequested);
        const AdView* banner = rig.Latest(AdNetworkId::First, AdFormat::Banner);
        ASSERT_NE(banner, nullptr);
        EXPECT_EQ(banner->width, c.width);
        EXPECT_EQ(banner->anchor, AdAnchor::TopCenter);
    }
}

TEST(AdmobImplementation, LoadedBannersAndRectanglesStayHiddenUntilShown) {
    AdsRig rig("", AdsRig::Scene());
    rig.RunUntil(kLoaded);
    const AdView* banner = rig.Latest(AdNetworkId::First, AdFormat::Banner);
    const AdView* rectangle = rig.Latest(AdNetworkId::First, AdFormat::Rectangle);
    ASSERT_EQ(banner->state, AdViewState::Ready);
    ASSERT_EQ(rectangle->state, AdViewState::Ready);
    // Both are Ready at this point, so an empty list shows that loading alone does not display
    // them.
    EXPECT_TRUE(rig.Sim().Visible().empty());
    rig.manager->ShowBanner();
    EXPECT_TRUE(banner->visible);
    EXPECT_FALSE(rectangle->visible);
    // Showing the rectangle also hides the banner, so the two are not on screen together.
    rig.manager->ShowRectangle();
    EXPECT_FALSE(banner->visible);
    EXPECT_TRUE(rectangle->visible);
    EXPECT_EQ(rectangle->width, 300);
    EXPECT_EQ(rectangle->height, 250);
}

TEST(AdmobImplementation, ASecondRequestWhileLoadingLogsItsFirstLineOnly) {
    struct Case {
        // A pointer to member lets the same steps run for both formats.
        void (AdsImplement::*request)();
        const char* first;
        const char* last;
        const char* load;
    } cases[] = {
        {&AdsImplement::RequestInterstitial, "LOG Admob - RequestInterstitial",
         "LOG Admob - Interstitial Requested", "InterstitialAd.LoadAd"},
        {&AdsImplement::RequestRewarded, "LOG Admob - RequestVideoAd",
         "LOG Admob - VideoAdRequested", "RewardedAd.LoadAd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        AdsRig rig("", AdsRig::Scene());
        rig.world.Frames(1);
        // Marks the log after the first frame, so the comparison below covers just the two direct
        // requests.
        const size_t mark = rig.LogSize();
        (rig.admob->*c.request)();
        (rig.admob->*c.request)();
        // The first call logs both lines. The second logs its opening line and stops there,
        // because a load is already under way.
        EXPECT_EQ(rig.LogFrom(mark), (Lines{c.first, c.last, c.first}));
        // Counted over the whole run, so start-up has not sent a load of its own yet either.
        EXPECT_EQ(rig.Sim().CountCalls(AdNetworkId::First, c.load), 1);
    }
}

// A fill of 0 leaves the first network without an advert for either format, so both of its loads
// fail.
TEST(AdmobImplementation, AFailedLoadResetsTheFlagsAndReportsOnce) {
    AdsRig rig("first:interstitial.fill=0,rewarded.fill=0;second:latency=100", AdsRig::Scene());
    rig.RunUntil(kLoaded);
    // The requested flag has to drop after a failure, or a later request would be taken for one
    // still loading.
    EXPECT_FALSE(rig.admob->IsInterstitialRequested());
    EXPECT_FALSE(rig.admob->IsInterstitialLoaded());
    EXPECT_FALSE(rig.admob->IsRewardedRequested());
    EXPECT_EQ(rig.LogCount("LOG Admob - OnInterstitialFailedLoading"), 1);
    EXPECT_EQ(rig.LogCount("LOG Admob - OnRewardedVideoAdFailedToLoad"), 1);
    // Index 1 means the manager has moved on from the first network to the next in each list.
    EXPECT_EQ(rig.manager->interstitialIndex, 1);
    EXPECT_EQ(rig.manager->rewardedIndex, 1);
    EXPECT_EQ(rig.Latest(AdNetworkId::First, AdFormat::Interstitial), nullptr) << "destroyed";
}

}  // namespace

namespace {

// The interstitial after NEXT was never drawn: a request made while it was on
// screen (the next screen asking for an interstitial) destroyed it unclosed.
TEST(AdmobImplementation, ARequestWhileItsInterstitialIsOnScreenLeavesItThereToClose) {
    // The viewer closes an advert after 2 seconds, which leaves time for another load to finish
    // while it is still up.
    AdsRig rig("viewer:close=2");
    rig.RunUntil(kLoaded);
    rig.manager->ShowInterstitial();
    rig.world.Frames(1);
    ASSERT_EQ(rig.OnScreen(), "first interstitial");
    // The id is kept so that later checks can tell this advert from the newly loaded one.
    const int shown = rig.Sim().FullScreen()->id;

    rig.manager->ShowInterstitial();  // nothing queued: it asks for the next one
    EXPECT_TRUE(rig.admob->IsInterstitialRequested());
    // Long enough for the new load to finish, but short of the 2 seconds at which the viewer
    // closes.
    rig.RunFor(1.1);
    ASSERT_NE(rig.Sim().FullScreen(), nullptr);
    EXPECT_EQ(rig.Sim().FullScreen()->id, shown) << "still on screen";
    EXPECT_TRUE(rig.manager->IsFullScreenAdShowing());
    EXPECT_EQ(AdsRig::Networks(rig.manager->interstitialQueue), std::vector<std::string>{"first"})
        << "the next one loaded meanwhile";

    // With the 1.1 seconds before, about 2.1 have passed since the show, which is past the close
    // at 2.
    rig.RunFor(1.0);  // the viewer closes the first
    EXPECT_EQ(rig.OnScreen(), "none");
    // One completion in the log: the old advert was closed once, and the new one has not been
    // shown.
    EXPECT_EQ(rig.LogCount("LOG Admob - OnInterstitialCompleted"), 1);
    EXPECT_FALSE(rig.manager->IsFullScreenAdShowing());
    EXPECT_TRUE(rig.admob->IsInterstitialLoaded()) << "the close of the old one keeps the new one";
    // The queue still holds a single entry, so closing the old advert neither removed the new one
    // nor added a duplicate.
    EXPECT_EQ(AdsRig::Networks(rig.manager->interstitialQueue), std::vector<std::string>{"first"});
}

}  // namespace
