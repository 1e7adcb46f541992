// The mediation manager: the interstitial interval on game time, the display
// gate of the ad start date, the waterfall's awaited network and queue order,
// rewarded videos without a ready ad, one reward per show, and the banner
// after it was destroyed.

#include <gtest/gtest.h>

#include "AdsRig.h"
#include "platform/scene/Engine.h"

namespace {

using Q = std::vector<std::string>;

// Interstitials of both networks ready: the first network fails once, so the
// second is asked and queued; then the first loads again.
void MakeTwoInterstitialsReady(AdsRig& rig) {
    // With a fill of 0 the first network has no advert to give, so the manager moves on to index 1
    // and asks the second.
    rig.Configure("first:interstitial.fill=0;viewer:close=1");
    rig.RunUntil(kLoaded);
    ASSERT_EQ(AdsRig::Networks(rig.manager->interstitialQueue), Q{"second"});
    ASSERT_EQ(rig.manager->interstitialIndex, 1);
    // Configure() parses into a fresh config each time. Leaving the fill out therefore brings the
    // first network's adverts back, and viewer:close has to be repeated to stay in force.
    rig.Configure("viewer:close=1");
    rig.manager->interstitialIndex = 0;  // awaited from the top again, as after a closed ad
    rig.admob->RequestInterstitial();
    // A little more than the default load time of 1 s, so the answer is in before the queue is
    // read.
    rig.RunFor(1.1);
    ASSERT_EQ(AdsRig::Networks(rig.manager->interstitialQueue), (Q{"first", "second"}));
}

// What counts is interstitialIndex at the moment the load is reported. While it is 1, a load from
// the first network stays out of the queue; once it is 0, the first network is queued, and ahead
// of the second, which was there before it.
TEST(AdsManager, ALoadFromANetworkThatIsNotAwaitedIsDroppedAndTheFirstJumpsTheQueue) {
    AdsRig rig("first:interstitial.fill=0");
    rig.RunUntil(kLoaded);
    ASSERT_EQ(AdsRig::Networks(rig.manager->interstitialQueue), Q{"second"});
    rig.Configure("");
    rig.admob->RequestInterstitial();  // answers while the second network is awaited
    rig.RunFor(1.1);
    // The adapter does hold a loaded advert. It is the manager that leaves it out of the queue.
    EXPECT_TRUE(rig.admob->IsInterstitialLoaded());
    EXPECT_EQ(AdsRig::Networks(rig.manager->interstitialQueue), Q{"second"});

    // Only the index differs from the attempt above, so it alone explains the other result.
    rig.manager->interstitialIndex = 0;
    rig.admob->RequestInterstitial();
    rig.RunFor(1.1);
    EXPECT_EQ(AdsRig::Networks(rig.manager->interstitialQueue), (Q{"first", "second"}));
}

// The second show is tried too early, one frame too early and exactly on time. The frozen round
// first lets 20 real seconds pass with game time standing still, which must not count towards the
// interval.
TEST(AdsManager, InterstitialsAreAtLeast15SecondsOfGameTimeApart) {
    for (const bool frozen : {false, true}) {
        SCOPED_TRACE(frozen ? "time scale 0 for a while" : "time scale 1");
        AdsRig rig;
        // Two adverts have to be ready, or the second show could fail for want of an advert and
        // not because of the interval.
        MakeTwoInterstitialsReady(rig);
        // Both networks are added up, since the second show may come from either. Their SDK calls
        // have different names.
        auto shows = [&] {
            return rig.Sim().CountCalls(AdNetworkId::First, "InterstitialAd.Show") +
                   rig.Sim().CountCalls(AdNetworkId::Second, "Show");
        };
        const double shownAt = Time::GameTime();
        rig.manager->ShowInterstitial();
        EXPECT_EQ(shows(), 1);
        EXPECT_EQ(rig.OnScreen(), "first interstitial");
        // The manager keeps the moment as a float, so the double is narrowed before comparing.
        EXPECT_FLOAT_EQ(rig.manager->timeInterstitialShown, static_cast<float>(shownAt));

        // Steps to a moment after the first show, tries another show there and returns the queue
        // as it was before the try. The moment must be a multiple of 1/64 s: 10.1 would be
        // overshot to 10.109375 and fail the equality check.
        auto callAt = [&](double gameSeconds) {
            while (Time::GameTime() < shownAt + gameSeconds) rig.world.Frames(1);
            EXPECT_EQ(Time::GameTime(), shownAt + gameSeconds);
            const Q before = AdsRig::Networks(rig.manager->interstitialQueue);
            rig.manager->ShowInterstitial();
            return before;
        };
        if (frozen) {
            Time::SetTimeScale(0.0f);
            // RunFor() counts real time, so it ends even with the time scale at 0.
            rig.RunFor(20.0);
            EXPECT_EQ(Time::GameTime(), shownAt);
            rig.manager->ShowInterstitial();
            EXPECT_EQ(shows(), 1);
            // Game time has to move again before callAt(), whose loop waits for it and would
            // otherwise never end.
            Time::SetTimeScale(1.0f);
        }
        // 15 - 1/64 is 14.984375, the last frame before the limit. A refused show must also leave
        // the queue as it was.
        for (const double early : {10.0, 15.0 - 1.0 / 64}) {
            const Q before = callAt(early);
            EXPECT_EQ(shows(), 1) << early;
            EXPECT_EQ(AdsRig::Networks(rig.manager->interstitialQueue), before) << early;
        }
        // The limit itself is allowed: at exactly 15 s the advert is shown and leaves the queue
        // within the call.
        const Q before = callAt(15.0);
        EXPECT_EQ(shows(), 2);
        EXPECT_EQ(rig.manager->interstitialQueue.size(), before.size() - 1);
    }
}

// The gate works on whole days: 23:59:59 on the day before is closed, midnight on the start date
// is open. An impossible date such as 30 February keeps it closed even when today is months later.
TEST(AdsManager, TheStartDateGatesBannersRectanglesAndInterstitialsButNotRewardedVideos) {
    struct Case {
        const char* name;
        AdsDate start;
        DateTime today;
        bool open;
    } cases[] = {
        {"a day early, just before midnight", {2024, 6, 2}, {2024, 6, 1, 23, 59, 59}, false},
        {"on the start date at midnight", {2024, 6, 1}, {2024, 6, 1, 0, 0, 0}, true},
        {"on the start date late at night", {2024, 6, 1}, {2024, 6, 1, 23, 59, 59}, true},
        {"a year after", {2023, 6, 1}, {2024, 6, 1, 12, 0, 0}, true},
        {"not a calendar date", {2024, 2, 30}, {2024, 6, 1, 12, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdsRig rig("first:video=2;viewer:close=1", c.start, c.today);
        rig.RunUntil(kLoaded);
        EXPECT_EQ(rig.manager->IsAdsDate(), c.open);

        rig.manager->ShowBanner();
        const AdView* banner = rig.Latest(AdNetworkId::First, AdFormat::Banner);
        // Behind a closed gate there may be no view at all, so a null pointer counts as not
        // visible.
        EXPECT_EQ(banner && banner->visible, c.open);
        rig.manager->ShowRectangle();
        const AdView* rectangle = rig.Latest(AdNetworkId::First, AdFormat::Rectangle);
        EXPECT_EQ(rectangle && rectangle->visible, c.open);
        rig.RunFor(1.5);  // a banner asked for behind a closed gate would load by now
        for (int attempt = 0; attempt < 2; ++attempt) {  // the second finds one loaded
            rig.manager->ShowInterstitial();
            // With the gate open, the second attempt comes 1.5 s after the first and is held back
            // by the 15 s interval, not by the gate.
            EXPECT_EQ(rig.Sim().FullScreen() != nullptr, c.open && attempt == 0);
            // Longer than the viewer's 1 s before closing, so the screen is free for the next
            // show.
            rig.RunFor(1.5);
        }
        if (!c.open) {
            EXPECT_EQ(rig.Sim().CountCalls(AdNetworkId::First, "BannerView.Create"), 0);
            EXPECT_EQ(rig.Sim().CountCalls(AdNetworkId::First, "InterstitialAd.Show"), 0);
            EXPECT_EQ(rig.manager->interstitialQueue.size(), 1u) << "loaded, kept, not shown";
            EXPECT_TRUE(rig.Sim().Visible().empty());
        }

        int rewards = 0;
        rig.manager->ShowRewarded([&] { ++rewards; }, nullptr);
        EXPECT_EQ(rig.OnScreen(), "first rewarded");
        // Covers the 2 s video and the 1 s until the viewer closes it.
        rig.RunFor(4.0);
        EXPECT_EQ(rewards, 1);
    }
}

// The rig sets the date fields in code, so they do not pass through the check that refuses such a
// scene file. The manager has to cope by itself: it logs the date, keeps the gate closed and still
// starts both networks.
TEST(AdsManager, AnInvalidStartDateIsReportedAndTheNetworksStillStart) {
    AdsRig rig("", AdsDate{2023, 13, 1});
    rig.RunUntil(kLoaded);
    EXPECT_TRUE(rig.world.LogContains("the ad start date 2023-13-1 is not a calendar date"));
    EXPECT_EQ(rig.LogCount("Unity Ads initialization complete."), 1);
    EXPECT_EQ(AdsRig::Networks(rig.manager->rewardedQueue), Q{"first"});
    EXPECT_FALSE(rig.manager->IsAdsDate());
}

TEST(AdsManager, ShowRewardedWithNothingReadyRequestsOneAndSaysNotAvailable) {
    AdsRig rig("first:rewarded.fill=0");
    rig.RunUntil(kLoaded);
    ASSERT_TRUE(rig.manager->rewardedQueue.empty());
    // The first network can deliver again from here on, so the request made by ShowRewarded()
    // below will succeed.
    rig.Configure("");
    int rewards = 0, notAvailable = 0;
    const size_t mark = rig.LogSize();
    rig.manager->ShowRewarded([&] { ++rewards; }, [&] { ++notAvailable; });
    // The callback has already run when the call returns; it does not wait for the new request to
    // be answered.
    EXPECT_EQ(notAvailable, 1);
    EXPECT_EQ(rig.LogFrom(mark), (Q{"LOG Admob - RequestVideoAd", "LOG Admob - VideoAdRequested"}));
    EXPECT_EQ(rig.Sim().FullScreen(), nullptr);
    // The video that now loads is kept for a later show. It does not start by itself, and nothing
    // is granted.
    rig.RunFor(1.1);
    EXPECT_TRUE(rig.manager->IsRewardedAvailable());
    EXPECT_EQ(rewards, 0);
}

// The callback is given up once it has been used, so a late report finds nothing to call.
TEST(AdsManager, ASecondRewardReportGrantsNothing) {
    AdsRig rig("first:video=2;viewer:close=1");
    rig.RunUntil(kLoaded);
    int rewards = 0;
    rig.manager->ShowRewarded([&] { ++rewards; }, nullptr);
    rig.RunFor(4.0);
    ASSERT_EQ(rewards, 1);
    rig.manager->RewardedCompleted(rig.admob);
    EXPECT_EQ(rewards, 1);
    // An empty std::function converts to false.
    EXPECT_FALSE(rig.manager->onRewardedCompleted);
}

// Destroying the banner removes its view but leaves bannerReadyImplement pointing at the first
// adapter. A later ShowBanner() must neither create a new view nor write a log line.
TEST(AdsManager, AfterDestroyBannerShowBannerShowsNothingAndRequestsNothing) {
    AdsRig rig;
    rig.RunUntil(kLoaded);
    rig.manager->ShowBanner();
    ASSERT_TRUE(rig.Latest(AdNetworkId::First, AdFormat::Banner)->visible);
    rig.manager->DestroyBanner();
    EXPECT_EQ(rig.Latest(AdNetworkId::First, AdFormat::Banner), nullptr);

    const size_t mark = rig.LogSize();
    const int views = rig.Sim().CountCalls(AdNetworkId::First, "BannerView.Create");
    rig.manager->ShowBanner();
    // Twice the default load time, so a banner requested by the call above would have appeared by
    // now.
    rig.RunFor(2.0);
    EXPECT_TRUE(rig.Sim().Visible().empty());
    EXPECT_EQ(rig.Sim().CountCalls(AdNetworkId::First, "BannerView.Create"), views);
    EXPECT_TRUE(rig.LogFrom(mark).empty());
    EXPECT_EQ(rig.manager->bannerReadyImplement.Get(), rig.admob);
}

// The scene is loaded before a single frame has run, so the start-up still lies ahead. That the
// rewarded video is ready at the end shows that the first manager's start-up carries on across the
// load.
TEST(AdsManager, ALaterCopyRemovesItselfAndTheFirstSurvivesSceneLoads) {
    AdsRig rig;
    SceneObject* copy = rig.world.engine().CreateObject("AdsManager copy");
    copy->AddComponent<AdsManager>();
    rig.world.WriteScene("Next", R"({"objects": []})");
    ASSERT_TRUE(rig.world.LoadScene("Next"));
    rig.world.Frames(1);
    EXPECT_EQ(AdsManager::Instance.Get(), rig.manager);
    EXPECT_EQ(rig.world.engine().FindObjectsOfType<AdsManager>().size(), 1u);
    rig.RunUntil(kLoaded);
    EXPECT_TRUE(rig.manager->IsRewardedAvailable());
}

}  // namespace
