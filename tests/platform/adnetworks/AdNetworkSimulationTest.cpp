// The simulated ad networks behind the two SDK stand-ins: answers come from
// the main loop after the configured latency, adverts show and close as a
// player would see them, and a seed replays the same run.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestWorld.h"
#include "platform/adnetworks/AdNetworkSimulation.h"
#include "platform/adnetworks/FirstAdNetworkSdk.h"
#include "platform/adnetworks/SecondAdNetworkSdk.h"

namespace {

using First = FirstAdNetworkSdk;
using Second = SecondAdNetworkSdk;

// A parse error is only a non-fatal test failure, since a function that returns a value cannot use
// ASSERT. The config still comes back, so the test runs on and the parser's message shows up in
// the log.
AdSimulationConfig Settings(const char* text) {
    AdSimulationConfig c;
    std::string error;
    EXPECT_TRUE(AdSimulationConfig::Parse(text, c, error)) << error;
    return c;
}

// Members are initialised in declaration order, so world must stay above sim, which is a reference
// fetched from its engine. The settings are applied in the constructor, before a test can create
// an advert.
struct Rig {
    TestWorld world;
    AdNetworkSimulation& sim;
    std::vector<std::string> events;
    explicit Rig(const char* settings = "") : sim(world.engine().Service<AdNetworkSimulation>()) {
        sim.Configure(Settings(settings));
    }
    double Now() { return world.clock().Now(); }
    // Steps whole frames and so may stop slightly past t. The 1e-9 keeps a clock sum that lands a
    // hair under t from costing one more frame, and a time already reached runs nothing.
    void RunUntil(double t) {
        while (Now() < t - 1e-9) world.Frames(1);
    }
    // The handler keeps a pointer to this rig, so the rig must outlive whatever calls it. The time
    // is cut to four characters, not rounded: 0.516667 is noted as "0.51".
    std::function<void()> Note(std::string what) {
        return [this, what] { events.push_back(what + "@" + std::to_string(Now()).substr(0, 4)); };
    }
};

TEST(AdNetworkSimulation, AnswersComeFromTheMainLoopAfterTheLatencyInOrder) {
    Rig rig("first:interstitial.latency=0.5");
    // One frame first puts the requests later than time zero. Latency counted from the request
    // then ends just after 0.5, which is why RunUntil(0.5) below still hears nothing and one more
    // frame brings both answers.
    rig.world.Frames(1);
    First::InterstitialAd a("unit-a"), b("unit-b");
    a.OnAdLoaded += rig.Note("a");
    b.OnAdLoaded += rig.Note("b");
    a.LoadAd({});
    b.LoadAd({});
    EXPECT_TRUE(rig.events.empty()) << "never answered from inside the call";
    EXPECT_EQ(rig.sim.FindView(a.AdvertId())->state, AdViewState::Loading);
    rig.RunUntil(0.5);
    EXPECT_TRUE(rig.events.empty());
    rig.world.Frames(1);  // 0.5 s after the request frame
    EXPECT_EQ(rig.events, (std::vector<std::string>{"a@0.51", "b@0.51"}));
    EXPECT_EQ(rig.sim.FindView(a.AdvertId())->state, AdViewState::Ready);
    // Running on well past the answers shows that neither request is answered twice.
    rig.RunUntil(3.0);
    EXPECT_EQ(rig.events.size(), 2u);
}

TEST(AdNetworkSimulation, ABannerShowsItselfWhenLoadedUntilHidden) {
    Rig rig("first:latency=0");
    First::BannerView view("unit", First::AdSize::Banner(), First::AdPosition::Top);
    view.LoadAd({});
    // Even with zero latency the load is not finished inside LoadAd; the loop has to run first.
    EXPECT_FALSE(rig.sim.FindView(view.AdvertId())->visible);
    rig.world.Frames(2);
    const AdView* v = rig.sim.FindView(view.AdvertId());
    EXPECT_TRUE(v->visible);
    EXPECT_EQ(v->anchor, AdAnchor::TopCenter);
    EXPECT_EQ(v->width, 320);
    // Hide changes the same view record, so v can be read again. After Destroy the record is
    // looked up by id instead of through v.
    view.Hide();
    EXPECT_FALSE(v->visible);
    view.Destroy();
    EXPECT_EQ(rig.sim.FindView(view.AdvertId()), nullptr);
}

TEST(AdNetworkSimulation, FullScreenAdvertsPlayAndCloseAsTheViewerDoes) {
    // Times count from Show. With video=5 and close=1 the reward comes at 5 and the close at 5 + 1
    // = 6. With skip=1 and close=2 the viewer leaves at 2, before the video ends, so there is no
    // reward. With auto=0 the reward still comes at 5, but the advert stays up until the test
    // closes it.
    struct Case {
        const char* settings;
        bool rewarded;
        double closedAt;  // -1: still on screen at 20 s
        double rewardAt;  // -1: no reward
    } cases[] = {
        {"viewer:close=2", false, 2.0, -1},
        {"first:video=5;viewer:close=1", true, 6.0, 5.0},
        {"first:video=5;viewer:close=2,skip=1", true, 2.0, -1},
        {"viewer:auto=0", true, -1, 5.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        Rig rig(c.settings);
        std::unique_ptr<First::InterstitialAd> interstitial;
        std::unique_ptr<First::RewardedAd> rewarded;
        int id = 0;
        double closedAt = -1, rewardAt = -1;
        if (c.rewarded) {
            rewarded = std::make_unique<First::RewardedAd>("video");
            rewarded->OnUserEarnedReward += [&](const First::Reward&) { rewardAt = rig.Now(); };
            rewarded->OnAdClosed += [&] { closedAt = rig.Now(); };
            rewarded->LoadAd({});
            id = rewarded->AdvertId();
        } else {
            interstitial = std::make_unique<First::InterstitialAd>("full");
            interstitial->OnAdClosed += [&] { closedAt = rig.Now(); };
            interstitial->LoadAd({});
            id = interstitial->AdvertId();
        }
        // Leaves time for the load to be answered before Show. The start is then read from the
        // clock, so the frame on which the wait ended does not shift the expected times.
        rig.RunUntil(1.5);
        const double start = rig.Now();
        if (rewarded)
            rewarded->Show();
        else
            interstitial->Show();
        ASSERT_EQ(rig.sim.FullScreen(), rig.sim.FindView(id));
        if (c.rewarded) {
            rig.RunUntil(start + 2.5);
            // The skipped video has already closed at 2 s, so its countdown is not checked. The
            // others are 2.5 s into a 5 s video and have 2.5 s left.
            if (closedAt < 0) {
                EXPECT_NEAR(rig.sim.FindView(id)->secondsLeft, 2.5, 0.02);
            }
        }
        rig.RunUntil(start + 20.0);
        if (c.closedAt < 0) {
            EXPECT_EQ(closedAt, -1);
            EXPECT_TRUE(rig.sim.FindView(id)->rewardEarned);
            EXPECT_TRUE(rig.sim.Close(id));  // the player's close button
            // The closed handler is checked only after another frame has run.
            rig.world.Frames(1);
            EXPECT_GT(closedAt, 0);
        } else {
            // The margin of 0.04 s allows for events landing on frame boundaries rather than at
            // exact times.
            EXPECT_NEAR(closedAt - start, c.closedAt, 0.04);
        }
        if (c.rewardAt < 0)
            EXPECT_EQ(rewardAt, -1);
        else
            EXPECT_NEAR(rewardAt - start, c.rewardAt, 0.04);
        EXPECT_EQ(rig.sim.FullScreen(), nullptr);
    }
}

TEST(AdNetworkSimulation, ADroppedAdvertOnScreenPlaysOnAndOthersAreForgotten) {
    Rig rig("first:video=2;viewer:close=1");
    int rewards = 0, closes = 0, lateLoads = 0;
    auto playing = std::make_unique<First::RewardedAd>("video");
    playing->OnUserEarnedReward += [&](const First::Reward&) { ++rewards; };
    playing->OnAdClosed += [&] { ++closes; };
    playing->LoadAd({});
    rig.RunUntil(1.5);
    playing->Show();
    // The id has to be read before the reset, because afterwards it is the only way to find the
    // view.
    const int playingId = playing->AdvertId();
    // The handlers must outlast the object they were added to: the reward and the close are both
    // still counted below.
    playing.reset();  // the game replaces its object while the video plays
    EXPECT_TRUE(rig.sim.FindView(playingId)->visible);

    auto loading = std::make_unique<First::InterstitialAd>("full");
    loading->OnAdLoaded += [&] { ++lateLoads; };
    loading->LoadAd({});
    const int loadingId = loading->AdvertId();
    // Dropped while still loading, so its answer must reach nobody. The next advert covers the
    // same case through Destroy, with the object itself still alive.
    loading.reset();
    First::InterstitialAd destroyed("full");
    destroyed.OnAdLoaded += [&] { ++lateLoads; };
    destroyed.LoadAd({});
    destroyed.Destroy();

    // Shown at about 1.5, the video ends at 3.5 and closes at 4.5, so by 6.0 everything has played
    // out and even the played view is gone.
    rig.RunUntil(6.0);
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(lateLoads, 0);
    EXPECT_EQ(rig.sim.FindView(playingId), nullptr);
    EXPECT_EQ(rig.sim.FindView(loadingId), nullptr);
}

TEST(AdNetworkSimulation, ASeedReplaysTheSameFills) {
    // Each run builds a new rig, so the random sequence starts again from the seed. Every answer
    // adds one character, '1' for a fill and '0' for a failure, in the order the answers arrive.
    auto run = [](const char* settings) {
        Rig rig(settings);
        std::string fills;
        std::vector<std::unique_ptr<First::InterstitialAd>> ads;
        for (int i = 0; i < 32; ++i) {
            ads.push_back(std::make_unique<First::InterstitialAd>("u"));
            ads.back()->OnAdLoaded += [&fills] { fills += '1'; };
            ads.back()->OnAdFailedToLoad += [&fills](const First::LoadAdError&) { fills += '0'; };
            ads.back()->LoadAd({});
        }
        rig.RunUntil(2.0);
        return fills;
    };
    const std::string a = run("first:fill=0.5;seed=7");
    // A length of 32 means as many answers as requests. The next two checks make sure both
    // outcomes occur, as a constant string would make the replay comparison meaningless.
    EXPECT_EQ(a.size(), 32u);
    EXPECT_NE(a.find('0'), std::string::npos);
    EXPECT_NE(a.find('1'), std::string::npos);
    EXPECT_EQ(run("first:fill=0.5;seed=7"), a);
    EXPECT_NE(run("first:fill=0.5;seed=8"), a);
    EXPECT_EQ(run("first:fill=0"), std::string(32, '0'));
}

TEST(AdNetworkSimulation, WithNoNetworkNothingFillsAndTheSeedGoesOnAsBefore) {
    // Two batches of loads, each answered a second later; `offline` the first
    // batch is answered while the platform reports no network.
    auto run = [](bool offline) {
        Rig rig("first:fill=0.5;seed=7");
        std::string fills;
        std::vector<std::unique_ptr<First::InterstitialAd>> ads;
        auto batch = [&] {
            for (int i = 0; i < 16; ++i) {
                ads.push_back(std::make_unique<First::InterstitialAd>("u"));
                ads.back()->OnAdLoaded += [&fills] { fills += '1'; };
                ads.back()->OnAdFailedToLoad +=
                    [&fills](const First::LoadAdError&) { fills += '0'; };
                ads.back()->LoadAd({});
            }
        };
        batch();
        // The requests are already out when the network goes, so it is the state at the time of
        // the answer that decides. It is restored before the second batch is requested.
        if (offline) rig.world.platform().reachability = NetworkReachability::NotReachable;
        rig.RunUntil(1.5);
        rig.world.platform().reachability = NetworkReachability::ReachableViaCarrierDataNetwork;
        batch();
        rig.RunUntil(3.0);
        return fills;
    };
    const std::string online = run(false);
    const std::string offline = run(true);
    // Stops here if answers are missing, since substr(16) throws on a string shorter than 16.
    ASSERT_EQ(offline.size(), 32u);
    EXPECT_EQ(offline.substr(0, 16), std::string(16, '0'));
    // Without this, a seed that happened to fail the whole first batch would hide the effect of
    // being offline.
    EXPECT_NE(online.substr(0, 16), std::string(16, '0'));
    // This holds only if answers given offline advance the seed's sequence as far as online ones
    // do. If they did not, the second batch would start from an earlier point and its fills would
    // differ.
    EXPECT_EQ(offline.substr(16), online.substr(16)) << "the network back, the same fills";
}

// One object takes all three listener roles, so heard is a single log that also fixes the order
// between initialisation, loading and showing. The free-text messages are left out and only
// placement, error and state names are compared.
struct SecondListener : Second::InitializationListener, Second::LoadListener, Second::ShowListener {
    std::vector<std::string> heard;
    void OnInitializationComplete() override { heard.push_back("init"); }
    void OnInitializationFailed(Second::InitializationError e, const std::string&) override {
        heard.push_back(std::string("init failed ") + Second::Name(e));
    }
    void OnUnityAdsAdLoaded(const std::string& p) override { heard.push_back("loaded " + p); }
    void OnUnityAdsFailedToLoad(const std::string& p, Second::LoadError e,
                                const std::string&) override {
        heard.push_back("load failed " + p + " " + Second::Name(e));
    }
    void OnUnityAdsShowFailure(const std::string& p, Second::ShowError e,
                               const std::string&) override {
        heard.push_back("show failed " + p + " " + Second::Name(e));
    }
    void OnUnityAdsShowStart(const std::string& p) override { heard.push_back("start " + p); }
    // No test here expects a click, so a stray one would add an entry and break the exact
    // comparison.
    void OnUnityAdsShowClick(const std::string& p) override { heard.push_back("click " + p); }
    void OnUnityAdsShowComplete(const std::string& p, Second::ShowCompletionState s) override {
        heard.push_back("complete " + p + " " + Second::Name(s));
    }
};

TEST(AdNetworkSimulation, TheSecondNetworkShowsOnlyWhatItHasLoaded) {
    Rig rig("viewer:close=1");
    SecondListener l;
    Second::Load("Interstitial_X", &l);  // never initialised: cannot fill
    rig.RunUntil(1.1);
    Second::Initialize("game", false, &l);
    rig.world.Frames(1);
    // The earlier load failed and initialising does not repeat it, so this Show is refused with
    // NotReady. Only the new Load below makes the placement showable.
    Second::Show("Interstitial_X", &l);
    rig.world.Frames(1);
    Second::Load("Interstitial_X", &l);
    rig.RunUntil(2.5);
    Second::Show("Interstitial_X", &l);
    // Has to be an ASSERT, as the next line dereferences the pointer.
    ASSERT_NE(rig.sim.FullScreen(), nullptr);
    EXPECT_EQ(rig.sim.FullScreen()->unit, "Interstitial_X");
    rig.RunUntil(3.6);
    EXPECT_EQ(l.heard, (std::vector<std::string>{"load failed Interstitial_X NotInitialized",
                                                 "init", "show failed Interstitial_X NotReady",
                                                 "loaded Interstitial_X", "start Interstitial_X",
                                                 "complete Interstitial_X Completed"}));
}

// Initialisation is made to fail once through the simulation's settings and once through the
// arguments of Initialize. Comparing the whole log shows that the failure is reported once and
// that no success is reported beside it.
TEST(AdNetworkSimulation, TheSecondNetworkReportsInitialisationFailures) {
    for (const char* settings : {"second:initfail=1", ""}) {
        Rig rig(settings);
        SecondListener l;
        Second::Initialize(*settings ? "game" : "", true, &l);
        rig.world.Frames(2);
        EXPECT_EQ(l.heard, std::vector<std::string>{*settings ? "init failed InternalError"
                                                              : "init failed InvalidArgument"});
        EXPECT_FALSE(Second::IsInitialized());
    }
}

}  // namespace
