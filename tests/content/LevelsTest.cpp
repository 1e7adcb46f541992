// The shipped levels (content/prefabs/Level*.json in content/scenes/GamePlay.json),
// proven fair: the content passes `velmo --check-content`; the scene holds one
// content object per level of the easy list, in its order, in days of ten whose
// task points never fall, using every item kind; every footstep marker stands on
// the waypoint nearest its item. Each level, a ctest case of its own, is won
// from a fresh store at the regular pace with 3 stars (and stores what the
// level-won screen records), by the newcomer, by a pilot that lets the clock
// run out at every task point and revives, and by one that uses every wrong
// item on its way. A whole run wins every level in order, and the human pace
// follows the curve: 3 stars on Day 1, then at least 2 and half the time left,
// no level easier than the one before within a day.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "TestWorld.h"
#include "VelmoRun.h"
#include "WasmSkip.h"
#include "gameplay/Velmo_GameManager.h"
#include "platform/core/TempDir.h"
#include "platform/firstperson/NavWaypoint.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/StringTable.h"
#include "progress/Velmo_LevelsManager.h"
#include "tasks/Velmo_LevelHandler.h"
#include "tasks/Velmo_PickableItem.h"

namespace fs = std::filesystem;
using json = nlohmann::json;
using ItemName = Velmo_PickableItem::ItemName;

namespace {

// One line of the autopilot's report.
struct Line {
    int number = 0;
    bool won = false;
    float used = 0, limit = 0;
    int stars = 0, coins = 0;
    int revives = 0;
};

std::vector<Line> Lines(const std::string& out) {
    std::vector<Line> lines;
    size_t at = 0;
    while ((at = out.find("level ", at)) != std::string::npos) {
        Line l;
        char result[8] = {};
        if (std::sscanf(out.c_str() + at, "level %d: %7s time %f s of %f s stars %d coins %d",
                        &l.number, result, &l.used, &l.limit, &l.stars, &l.coins) == 6) {
            l.won = std::string(result) == "won";
            const size_t end = out.find('\n', at);
            const std::string rest = out.substr(at, end == std::string::npos ? end : end - at);
            if (const size_t r = rest.find("revived "); r != std::string::npos)
                l.revives = std::atoi(rest.c_str() + r + 8);
            lines.push_back(l);
        }
        at += 6;
    }
    return lines;
}

// A file that cannot be opened gives a null value and broken JSON a discarded one, without an
// exception; neither is an object.
json ReadJson(const fs::path& file) {
    std::ifstream in(file);
    return in ? json::parse(in, nullptr, false) : json();
}

constexpr int kLevels = 30;
constexpr int kLevelsPerDay = 10;
// The balance a fresh store starts from, before the coins of any win are added.
constexpr int kStartCoins = 500;

}  // namespace

TEST(ShippedLevels, ShippedContentPassesTheContentCheck) {
    VELMO_SKIP_IN_WASM(kWasmNoProcesses);
    const VelmoRun r = RunVelmo("--check-content");
    EXPECT_EQ(r.status, 0) << r.out;
    const std::string scene = (fs::path(VELMO_CONTENT_DIR) / "scenes/GamePlay.json").string();
    EXPECT_NE(r.out.find("ok    " + scene), std::string::npos) << r.out;
}

TEST(ShippedLevels, OneContentObjectPerLevelInTheListsOrderUsingEveryAdvancingKind) {
    TestWorld world(TestWorld::Options{.realContent = true});
    std::vector<ContentError> errors;
    ASSERT_TRUE(world.LoadScene("GamePlay", &errors));
    Velmo_GameManager* gm = Velmo_GameManager::Instance.Get();
    Velmo_LevelsManager* levels = Velmo_LevelsManager::Instance.Get();
    ASSERT_TRUE(gm && levels);
    ASSERT_EQ(levels->easyLevels.Count(), kLevels);
    ASSERT_EQ(gm->levelPrefabs.size(), static_cast<size_t>(kLevels));

    // Started on its own the scene plays the first level; its copy of the level
    // list keeps the app's own times.
    const json app = ReadJson(fs::path(VELMO_CONTENT_DIR) / "prefabs/AppManagers.json");
    std::vector<float> appTimes;
    for (const json& child : app["children"])
        for (const json& c : child.value("components", json::array()))
            if (c["type"] == "Velmo_LevelsManager")
                for (const json& rec : c["fields"]["easyLevels"])
                    appTimes.push_back(rec["levelTime"].get<float>());
    ASSERT_EQ(appTimes.size(), static_cast<size_t>(kLevels));

    std::set<ItemName> used;
    std::vector<int> points;
    SceneObject* root = world.engine().Find("Levels");
    ASSERT_TRUE(root);
    for (int i = 0; i < kLevels; ++i) {
        SCOPED_TRACE("level " + std::to_string(i + 1));
        EXPECT_EQ(levels->easyLevels.At(i)->levelTime, appTimes[static_cast<size_t>(i)]);
        SceneObject* content = gm->levelPrefabs[static_cast<size_t>(i)].Get();
        ASSERT_TRUE(content);
        EXPECT_EQ(content, root->GetChild(i)) << content->Path();
        EXPECT_FALSE(content->ActiveSelf()) << "only the selected level's content is shown";
        auto* handler = content->GetComponent<Velmo_LevelHandler>();
        ASSERT_TRUE(handler);
        points.push_back(handler->totalPointNumber);
        for (int k = 0; k < handler->totalPointNumber; ++k) {
            SceneObject* item = handler->interactable_ItemsList[static_cast<size_t>(k)].Get();
            ASSERT_TRUE(item);
            // A key, so that it shows in the player's language: the content check
            // holds every catalogue to every key of the English one.
            const std::string& instruction = handler->instructionText[static_cast<size_t>(k)];
            EXPECT_TRUE(StringTable::LooksLikeKey(instruction) &&
                        StringTable::Get().Has(instruction))
                << "point " << k << ": \"" << instruction << "\" is no key of the catalogues";
            auto* kind = item->GetComponent<Velmo_PickableItem>();
            if (!kind) {
                // Only the last point may be a place to walk to (the front door's threshold).
                EXPECT_EQ(k, handler->totalPointNumber - 1) << item->Path();
                continue;
            }
            used.insert(kind->currentItem);
        }
    }
    // Within a day no level has fewer task points than the one before, and the
    // day ends on its longest, the level that combines its chains.
    for (int i = 0; i < kLevels; ++i) {
        EXPECT_GE(points[static_cast<size_t>(i)], 2);
        if (i % kLevelsPerDay != 0) {
            EXPECT_GE(points[static_cast<size_t>(i)], points[static_cast<size_t>(i - 1)])
                << "level " << i + 1;
        }
    }
    for (int day = 0; day < kLevels / kLevelsPerDay; ++day) {
        const int last = (day + 1) * kLevelsPerDay - 1;
        EXPECT_GT(points[static_cast<size_t>(last)], points[static_cast<size_t>(last - 1)])
            << "day " << day + 1;
    }
    // Every kind is used by some level.
    for (int k = 0; k <= static_cast<int>(ItemName::SleepingToy); ++k) {
        EXPECT_TRUE(used.count(static_cast<ItemName>(k))) << "no level uses item kind " << k;
    }
}

TEST(ShippedLevels, AWholeRunWinsEveryLevelInOrder) {
    VELMO_SKIP_IN_WASM(kWasmNoProcesses);
    const TempDir dir("velmo-levels-whole");
    const VelmoRun r =
        RunVelmo("--headless --autoplay --quiet --prefs " + (dir / "prefs.json").string());
    EXPECT_EQ(r.status, 0) << r.out;
    const std::vector<Line> lines = Lines(r.out);
    ASSERT_EQ(lines.size(), static_cast<size_t>(kLevels)) << r.out;
    int coins = 0;
    for (int i = 0; i < kLevels; ++i) {
        EXPECT_EQ(lines[static_cast<size_t>(i)].number, i + 1);
        EXPECT_TRUE(lines[static_cast<size_t>(i)].won) << r.out;
        coins += lines[static_cast<size_t>(i)].coins;
    }
    const json p = ReadJson(dir / "prefs.json");
    EXPECT_EQ(p.value("LEVEL_SESSIONS", 0), kLevels);
    EXPECT_EQ(p.value("COINS", 0), kStartCoins + coins);
}

TEST(ShippedLevels, ASecondRunReadsWhatTheFirstStored) {
    VELMO_SKIP_IN_WASM(kWasmNoProcesses);
    const TempDir dir("velmo-levels-two-runs");
    const std::string prefs = " --prefs " + (dir / "prefs.json").string();
    const VelmoRun first = RunVelmo("--headless --autoplay --quiet --level 1" + prefs);
    ASSERT_EQ(first.status, 0) << first.out;
    const VelmoRun second = RunVelmo("--headless --autoplay --quiet --level 2" + prefs);
    ASSERT_EQ(second.status, 0) << second.out;
    const std::vector<Line> a = Lines(first.out), b = Lines(second.out);
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    // The coins and the count of won levels carry on from the first run's file.
    const json p = ReadJson(dir / "prefs.json");
    EXPECT_EQ(p.value("LEVEL_SESSIONS", 0), 2);
    EXPECT_EQ(p.value("COINS", 0), kStartCoins + a[0].coins + b[0].coins);
    EXPECT_EQ(p.value("EASYLevel1Unlocked", 0), 1);
    EXPECT_EQ(p.value("EASYLevel2Unlocked", 0), 1);
}

// The curve, set by a new player's pace (the human pace: slower turns, a
// moment to read each instruction and to aim): it wins every level with at
// least two stars and half the time left (three on the first day), and within
// a day no level is easier than the one before: the human pace uses no smaller
// share of the limit (up to the countdown's one-second step).
TEST(ShippedLevels, TheHumanPaceFollowsTheCurve) {
    VELMO_SKIP_IN_WASM(kWasmNoProcesses);
    const VelmoRun r = RunVelmo("--headless --autoplay --pace human --quiet");
    EXPECT_EQ(r.status, 0) << r.out;
    const std::vector<Line> human = Lines(r.out);
    ASSERT_EQ(human.size(), static_cast<size_t>(kLevels)) << r.out;
    for (int i = 0; i < kLevels; ++i) {
        SCOPED_TRACE("level " + std::to_string(i + 1));
        const Line& b = human[static_cast<size_t>(i)];
        ASSERT_TRUE(b.won) << r.out;
        EXPECT_GE(b.stars, i < kLevelsPerDay ? 3 : 2) << r.out;
        EXPECT_GE(b.limit - b.used, 0.5f * b.limit) << r.out;
        if (i % kLevelsPerDay != 0) {
            const Line& before = human[static_cast<size_t>(i - 1)];
            EXPECT_GE((b.used + 1.0f) / b.limit, before.used / before.limit)
                << "easier than the level before it\n"
                << r.out;
        }
    }
    // The first level leaves time to find one's feet, and its countdown reaches the alarm.
    EXPECT_GE(human[0].limit, 60.0f);
}

// Each footstep marker lies on the waypoint nearest its own point's item, so it
// leads to that item and never to another room.
TEST(ShippedLevels, EveryFootstepMarkerStandsOnTheWaypointNearestItsItem) {
    TestWorld world(TestWorld::Options{.realContent = true});
    ASSERT_TRUE(world.LoadScene("GamePlay"));
    const std::vector<NavWaypoint*> waypoints = FindObjectsOfType<NavWaypoint>();
    ASSERT_FALSE(waypoints.empty());
    for (Velmo_LevelHandler* level : FindObjectsOfType<Velmo_LevelHandler>(true)) {
        for (size_t k = 0; k < level->footSteps.size(); ++k) {
            const SceneObject* marker = level->footSteps[k].Get();
            const SceneObject* item = level->interactable_ItemsList[k].Get();
            ASSERT_TRUE(marker && item) << level->Owner().Path() << " point " << k;
            const NavWaypoint* nearest =
                NavWaypoint::Nearest(item->transform.Position(), waypoints);
            ASSERT_TRUE(nearest);
            const Vector3 at = marker->transform.Position();
            const Vector3 wp = nearest->GetTransform().Position();
            EXPECT_LT(std::hypot(at.x - wp.x, at.z - wp.z), 0.05f)
                << marker->Path() << " at (" << at.x << ", " << at.z << ") for " << item->Path()
                << ": the waypoint nearest the item is " << nearest->Owner().Path() << " (" << wp.x
                << ", " << wp.z << ")";
        }
    }
}

// One level, played from a fresh store in four ways. Each is a ctest case of
// its own, so the levels run side by side.
class EachShippedLevel : public ::testing::TestWithParam<int> {};

TEST_P(EachShippedLevel, IsWonAtEveryPaceAndThroughEveryTrial) {
    VELMO_SKIP_IN_WASM(kWasmNoProcesses);
    const int n = GetParam();
    char name[32];
    std::snprintf(name, sizeof name, "prefabs/Level%02d.json", n);
    const json level = ReadJson(fs::path(VELMO_CONTENT_DIR) / name);
    ASSERT_TRUE(level.is_object()) << name;
    const int points = level["components"][0]["fields"]["totalPointNumber"].get<int>();
    const std::string which = " --quiet --level " + std::to_string(n);

    {
        SCOPED_TRACE("the regular pace, on a fresh store");
        const TempDir dir("velmo-levels-level" + std::to_string(n));
        const fs::path prefs = dir / "prefs.json";
        const VelmoRun r = RunVelmo("--headless --autoplay" + which + " --prefs " + prefs.string());
        EXPECT_EQ(r.status, 0) << r.out;
        const std::vector<Line> lines = Lines(r.out);
        ASSERT_EQ(lines.size(), 1u) << r.out;
        const Line& l = lines[0];
        EXPECT_EQ(l.number, n);
        ASSERT_TRUE(l.won) << r.out;
        EXPECT_EQ(l.stars, 3) << r.out;
        // What the level-won screen and the completion report stored.
        const json p = ReadJson(prefs);
        ASSERT_TRUE(p.is_object()) << prefs;
        const std::string at = "EASYLevel" + std::to_string(n - 1);
        EXPECT_EQ(p.value("EASYLevel" + std::to_string(n) + "Unlocked", 0), 1);
        if (n < kLevels) {
            EXPECT_EQ(p.value("NextEASYLevel", -1), n);
        }
        EXPECT_EQ(p.value(at + "StarsAchieved", 0), l.stars);
        EXPECT_FLOAT_EQ(p.value(at + "TimeCompleted", -1.0f), l.limit - l.used);
        EXPECT_EQ(p.value("LEVEL_SESSIONS", 0), 1);
        EXPECT_EQ(p.value("COINS", 0), kStartCoins + l.coins);
    }
    // The other pilots on this level alone: each wins it.
    const struct {
        const char* what;
        const char* options;
        bool revivesAtEveryPoint;
    } pilots[] = {
        {"the newcomer: a look round for each target out of view, longer reading",
         "--pace newcomer", false},
        {"the clock run out at every task point, and a revive each time", "--trial time-out", true},
        {"every wrong item within reach used on the way", "--trial wrong-items", false},
    };
    for (const auto& pilot : pilots) {
        SCOPED_TRACE(pilot.what);
        const VelmoRun r = RunVelmo(std::string("--headless --autoplay ") + pilot.options + which);
        EXPECT_EQ(r.status, 0) << r.out;
        const std::vector<Line> lines = Lines(r.out);
        ASSERT_EQ(lines.size(), 1u) << r.out;
        EXPECT_TRUE(lines[0].won) << r.out;
        if (pilot.revivesAtEveryPoint) {
            EXPECT_EQ(lines[0].revives, points) << r.out;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Level, EachShippedLevel, ::testing::Range(1, kLevels + 1),
                         [](const ::testing::TestParamInfo<int>& level) {
                             return std::to_string(level.param);
                         });

// `--pace all` sets the three paces side by side: a row per level with its
// task points, its limit and the time each pace left, its share and stars.
TEST(ShippedLevels, ThePaceComparisonShowsEachPaceOfALevelInOneRow) {
    VELMO_SKIP_IN_WASM(kWasmNoProcesses);
    const VelmoRun r = RunVelmo("--headless --autoplay --pace all --level 2 --quiet");
    EXPECT_EQ(r.status, 0) << r.out;
    const size_t head =
        r.out.find("level  points  limit   regular           human             newcomer");
    ASSERT_NE(head, std::string::npos) << r.out;
    const std::vector<Line> lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 3u) << r.out;
    const std::string row = r.out.substr(r.out.find('\n', head) + 1);
    int number = 0, points = 0, limit = 0;
    int left[3] = {}, share[3] = {};
    ASSERT_EQ(
        std::sscanf(row.c_str(), "%d %d %d s %d s %d %% %*s %d s %d %% %*s %d s %d %%", &number,
                    &points, &limit, &left[0], &share[0], &left[1], &share[1], &left[2], &share[2]),
        9)
        << row;
    EXPECT_EQ(number, 2);
    EXPECT_EQ(points, 2);
    EXPECT_EQ(limit, static_cast<int>(lines[0].limit));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(left[i], static_cast<int>(lines[static_cast<size_t>(i)].limit -
                                            lines[static_cast<size_t>(i)].used))
            << row;
        EXPECT_EQ(share[i], static_cast<int>(std::lround(100.0 * left[i] / limit))) << row;
    }
    EXPECT_NE(r.out.find("newcomer pace"), std::string::npos);
}
