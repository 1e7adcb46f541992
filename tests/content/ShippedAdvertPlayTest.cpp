// The shipped gameplay scene with the simulated networks, as a player meets
// its full-screen adverts: the interstitial after NEXT on the level-won
// screen, at several latencies, fills and failure rates, seeded; the rewarded
// revive; and a level whose last task was done after the time ran out. No
// second of a level passes behind an advert, every advert shown is drawn or
// told failed, and the level afterwards runs with the HUD, not paused.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "TestWorld.h"
#include "ads/AdsManager.h"
#include "app/autoplay/Autoplay.h"
#include "app/autoplay/MenuPilot.h"
#include "gameplay/Velmo_GameManager.h"
#include "platform/adnetworks/AdNetworkSimulation.h"
#include "progress/Velmo_AppDataManager.h"
#include "tasks/Velmo_LevelHandler.h"
#include "ui/VelmoScreenName.h"
#include "ui/Velmo_GUIManager.h"

namespace {

class AdvertPlay {
public:
    explicit AdvertPlay(const std::string& settings) {
        AdSimulationConfig config;
        std::string error;
        EXPECT_TRUE(AdSimulationConfig::Parse(settings, config, error)) << error;
        Sim().Configure(config);
        EXPECT_TRUE(world.LoadScene("GamePlay"));
        world.RunFor(4.0);  // the networks start and the first adverts load
    }

    AdNetworkSimulation& Sim() { return world.engine().Service<AdNetworkSimulation>(); }
    Velmo_GameManager* Game() { return Velmo_GameManager::Instance.Get(); }
    VelmoScreenName Screen() { return Velmo_GUIManager::Instance->currentScreenName(); }
    int Lines(const std::string& line) {
        return static_cast<int>(std::count(world.Log().begin(), world.Log().end(), line));
    }
    // Adverts shown, and shows told failed, since the start.
    int Shows() {
        return Lines("LOG Admob - ShowInterstitialAd") + Lines(" LOG - Unity - Interstitial Show");
    }
    int FailedShows() {
        int failed = Lines("LOG Admob - OnInterstitialFailedToShow");
        for (const std::string& line : world.Log())
            if (line.rfind("Error showing Ad Unit", 0) == 0 ||
                line.rfind("AdsManager: the interstitial shown was neither", 0) == 0)
                ++failed;
        return failed;
    }

    TestWorld world{TestWorld::Options{.realContent = true}};
};

// What a player sees of a level entered through NEXT, frame by frame.
struct EnteredLevel {
    float limit = 0.0f;
    std::set<int> adverts;        // the full-screen adverts drawn
    bool coveredAtStart = false;  // an advert covered the level's first frame
    int closedAt = -1;            // the frame on which the first advert left the screen
    float timerAtClose = 0.0f;    // the timer then
    std::vector<std::string> faults;
};

EnteredLevel WinAndPressNext(AdvertPlay& play, double watchSeconds) {
    EnteredLevel seen;
    Velmo_GameManager* won = play.Game();
    if (!won) {
        seen.faults.push_back("no gameplay manager");
        return seen;
    }
    won->LevelCompleted();
    play.world.RunFor(3.0);
    if (play.Screen() != VelmoScreenName::Win) seen.faults.push_back("no level-won screen");
    if (!MenuPilot::Press("Button_NextLevelClicked")) {
        seen.faults.push_back("no NEXT button");
        return seen;
    }
    const int frames = static_cast<int>(watchSeconds * 60.0);
    float lastTimer = -1.0f;
    bool lastCovered = false;
    bool started = false;
    for (int f = 0; f < frames; ++f) {
        play.world.Frames(1);
        Velmo_GameManager* game = play.Game();
        if (!game || game == won || !game->selectedLevel) continue;
        const AdView* advert = play.Sim().FullScreen();
        const bool covered = advert != nullptr;
        if (advert) seen.adverts.insert(advert->id);
        if (!started) {
            started = true;
            seen.limit = game->selectedLevel->levelTime;
            seen.coveredAtStart = covered;
        } else if (covered && lastCovered && game->timer != lastTimer) {
            seen.faults.push_back("the timer ran behind the advert at frame " + std::to_string(f));
        }
        if (!covered && lastCovered && seen.closedAt < 0) {
            seen.closedAt = f;
            seen.timerAtClose = game->timer;
        }
        if (covered && play.Screen() != VelmoScreenName::Hud)
            seen.faults.push_back("screen " + std::to_string(static_cast<int>(play.Screen())) +
                                  " over the level behind the advert");
        lastTimer = game->timer;
        lastCovered = covered;
    }
    return seen;
}

void ExpectALevelThatRuns(AdvertPlay& play, const EnteredLevel& seen) {
    for (const std::string& fault : seen.faults) ADD_FAILURE() << fault;
    Velmo_GameManager* game = play.Game();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(play.Sim().FullScreen(), nullptr) << "an advert still up at the end";
    EXPECT_EQ(play.Screen(), VelmoScreenName::Hud);
    EXPECT_FALSE(game->isPaused);
    const float before = game->timer;
    play.world.RunFor(2.0);
    EXPECT_LE(game->timer, before - 1.0f) << "the level's countdown runs";
    EXPECT_LE(play.Shows(), static_cast<int>(seen.adverts.size()) + play.FailedShows())
        << "an advert was shown that was neither drawn nor told failed";
}

TEST(ShippedAdvertPlay, AfterNextTheLevelStartsWhenTheInterstitialClosesWithTheHud) {
    struct Case {
        const char* settings;
        bool drawnAtStart;  // the advert covers the level from its first frame
        bool drawn;
    } cases[] = {
        {"viewer:close=1;seed=1", true, true},
        {"both:latency=0.3;first:interstitial.fill=0;viewer:close=1;seed=2", true, true},
        {"both:latency=2.5;viewer:close=1;seed=3", true, true},
        // On screen after 0.8 s: the level waits for it from the start.
        {"first:interstitial.showlatency=0.8;viewer:close=1;seed=4", false, true},
        // Every show fails: told at once, and the level simply starts.
        {"both:interstitial.showfail=1;viewer:close=1;seed=5", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        AdvertPlay play(c.settings);
        const EnteredLevel seen = WinAndPressNext(play, 6.0);
        EXPECT_EQ(seen.coveredAtStart, c.drawnAtStart);
        EXPECT_EQ(!seen.adverts.empty(), c.drawn);
        if (c.drawn) {
            ASSERT_GE(seen.closedAt, 0);
            EXPECT_GE(seen.timerAtClose, seen.limit - 1.0f)
                << "nothing of the level's time went behind the advert";
        }
        ExpectALevelThatRuns(play, seen);
    }
}

TEST(ShippedAdvertPlay,
     AnInterstitialThatNeverAnswersStartsTheLevelAfterTheWaitAndALateOneHoldsIt) {
    for (const char* settings : {"first:interstitial.showlatency=3600;seed=6",
                                 "first:interstitial.showlatency=5;viewer:close=1;seed=7"}) {
        SCOPED_TRACE(settings);
        AdvertPlay play(settings);
        const EnteredLevel seen = WinAndPressNext(play, 8.0);
        EXPECT_FALSE(seen.coveredAtStart);
        ExpectALevelThatRuns(play, seen);
        // The level waited for the advert's answer, about three seconds, and no more.
        // Ten seconds after NEXT, three of them waiting: seven or eight steps, not ten.
        const float used = seen.limit - play.Game()->timer;
        EXPECT_GE(used, 5.0f);
        EXPECT_LE(used, 8.0f);
    }
}

TEST(ShippedAdvertPlay, SeededRunsOfUnreliableNetworksNeverCostTheLevelTimeOrLeaveItStuck) {
    for (uint32_t seed = 10; seed < 18; ++seed) {
        const std::string settings =
            "both:fill=0.6,latency=0.7,interstitial.showfail=0.4,interstitial.showlatency=0.2;"
            "viewer:close=1.5;seed=" +
            std::to_string(seed);
        SCOPED_TRACE(settings);
        AdvertPlay play(settings);
        const EnteredLevel seen = WinAndPressNext(play, 8.0);
        ExpectALevelThatRuns(play, seen);
    }
}

TEST(ShippedAdvertPlay, ARevivesCountdownStartsWhenTheRewardedVideoCloses) {
    AdvertPlay play("first:video=3;viewer:close=2;seed=8");
    Velmo_GameManager* game = play.Game();
    ASSERT_NE(game, nullptr);
    const float limit = game->selectedLevel->levelTime;
    play.world.RunFor(limit + 1.0);
    ASSERT_EQ(play.Screen(), VelmoScreenName::Lose);

    ASSERT_TRUE(MenuPilot::Press("Button_WatchVideoClicked"));
    play.world.RunFor(3.2);  // the video has played to its end: the reward revived the level
    ASSERT_NE(play.Sim().FullScreen(), nullptr);
    EXPECT_FALSE(game->IsLevelFailed());
    EXPECT_EQ(play.Screen(), VelmoScreenName::Hud);
    play.world.RunFor(1.5);
    ASSERT_NE(play.Sim().FullScreen(), nullptr) << "still up, waiting for the player";
    EXPECT_EQ(game->timer, limit) << "not a second of the revive behind the video";
    while (play.Sim().FullScreen()) play.world.Frames(1);
    play.world.Frames(1);
    EXPECT_EQ(game->timer, limit - 1.0f) << "the countdown starts at the close";
    EXPECT_FALSE(game->isPaused);
    play.world.RunFor(3.0);
    EXPECT_LE(game->timer, limit - 3.0f);
    EXPECT_GE(game->timer, limit - 4.0f);
    EXPECT_EQ(play.Screen(), VelmoScreenName::Hud);
}

TEST(ShippedAdvertPlay, AVideoThatNeverLoadsLeavesTheFailedLevelPlayableWithoutAReward) {
    AdvertPlay play("first:rewarded.latency=3600;second:fill=0;seed=11");
    Velmo_GameManager* game = play.Game();
    ASSERT_NE(game, nullptr);
    play.world.RunFor(game->selectedLevel->levelTime + 1.0);
    ASSERT_EQ(play.Screen(), VelmoScreenName::Lose);
    for (int press = 0; press < 3; ++press) {
        ASSERT_TRUE(MenuPilot::Press("Button_WatchVideoClicked"));
        play.world.RunFor(5.0);
    }
    EXPECT_EQ(play.Screen(), VelmoScreenName::Lose);
    EXPECT_TRUE(game->IsLevelFailed());
    EXPECT_EQ(play.Sim().FullScreen(), nullptr);
    ASSERT_TRUE(MenuPilot::Press("Button_RestartClicked"));
    play.world.RunFor(3.0);
    ASSERT_NE(play.Game(), nullptr);
    EXPECT_EQ(play.Screen(), VelmoScreenName::Hud);
    EXPECT_LT(play.Game()->timer, play.Game()->selectedLevel->levelTime - 1.0f);
}

// The rule: a level whose last task is done after its time ran out (here by the
// autopilot up to the last item, which is then used in the fail delay) is not won
// then (Restart or Home record nothing); a revive wins it as soon as the video
// closes, rated by the time that was left when the task was done: none, one star.
TEST(ShippedAdvertPlay, ALastTaskDoneInTheFailDelayIsWonByTheRevive) {
    for (const bool revive : {true, false}) {
        SCOPED_TRACE(revive ? "revived" : "restarted");
        AdvertPlay play("first:video=2;viewer:close=1;seed=9");
        Velmo_GameManager* game = play.Game();
        ASSERT_NE(game, nullptr);
        const int wins = Velmo_AppDataManager::LEVEL_SESSIONS();
        // The autopilot plays up to the last task; the time runs out before it is done.
        const Velmo_LevelHandler* sequence = Velmo_LevelHandler::Instance.Get();
        ASSERT_NE(sequence, nullptr);
        ASSERT_FALSE(sequence->interactable_ItemsList.empty());
        SceneObject* last = sequence->interactable_ItemsList.back().Get();
        ASSERT_NE(last, nullptr);
        Autoplay pilot(play.world.engine(), 1, 600.0, nullptr);
        while (!(last->CompareTag("Usable") && last->ActiveInHierarchy()) && pilot.BeforeFrame())
            play.world.Frames(1);
        ASSERT_TRUE(last->CompareTag("Usable")) << pilot.Failure();
        game->timer = 1.0f;
        while (!game->IsLevelFailed()) play.world.Frames(1);
        play.world.RunFor(0.5);
        ASSERT_NE(play.Screen(), VelmoScreenName::Lose) << "still in the fail delay";
        last->SendMessage("PickUpItem");  // what the use action sends to the aimed item
        play.world.RunFor(2.0);
        EXPECT_FALSE(last->CompareTag("Usable")) << "the last task was done";
        ASSERT_EQ(play.Screen(), VelmoScreenName::Lose) << "the lost level is not won";
        EXPECT_EQ(Velmo_AppDataManager::LEVEL_SESSIONS(), wins);

        if (!revive) {
            ASSERT_TRUE(MenuPilot::Press("Button_RestartClicked"));
            play.world.RunFor(4.0);
            EXPECT_EQ(Velmo_AppDataManager::LEVEL_SESSIONS(), wins) << "nothing recorded";
            continue;
        }
        ASSERT_TRUE(MenuPilot::Press("Button_WatchVideoClicked"));
        while (game->IsLevelFailed() && play.world.clock().Now() < 60.0 * 10) play.world.Frames(1);
        ASSERT_NE(play.Sim().FullScreen(), nullptr);
        while (play.Sim().FullScreen()) play.world.Frames(1);
        play.world.RunFor(2.4);
        EXPECT_NE(play.Screen(), VelmoScreenName::Win) << "the win's usual 2.5 s after the close";
        play.world.RunFor(0.3);
        EXPECT_EQ(play.Screen(), VelmoScreenName::Win);
        EXPECT_EQ(game->EarnedStars(), 1);
        EXPECT_EQ(Velmo_AppDataManager::LEVEL_SESSIONS(), wins + 1);
    }
}

}  // namespace
