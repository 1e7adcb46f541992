// The shipped levels (content/prefabs/Level*.json in content/scenes/GamePlay.json):
// the content passes `velmo --check-content`; the scene holds one content object per
// level of the easy list, in its order, and together they use every item kind whose
// use advances a level; the autopilot wins each level from a fresh store and the
// whole game in one run, and each win stores what the level-won screen records.

#include <gtest/gtest.h>
#include <sys/wait.h>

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
#include "WasmSkip.h"
#include "gameplay/Velmo_GameManager.h"
#include "platform/core/TempDir.h"
#include "platform/firstperson/NavWaypoint.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "progress/Velmo_LevelsManager.h"
#include "tasks/Velmo_LevelHandler.h"
#include "tasks/Velmo_PickableItem.h"

namespace fs = std::filesystem;
using json = nlohmann::json;
using ItemName = Velmo_PickableItem::ItemName;

namespace {

struct ChildRun {
    int status = -1;
    std::string out;
};

ChildRun Velmo(const std::string& args) {
    ChildRun r;
    const std::string cmd = std::string(VELMO_BINARY) + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 512> buf{};
    while (fgets(buf.data(), buf.size(), p)) r.out += buf.data();
    const int raw = pclose(p);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
}

// One line of the autopilot's report.
struct Line {
    int number = 0;
    bool won = false;
    float used = 0, limit = 0;
    int stars = 0, coins = 0;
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
            lines.push_back(l);
        }
        at += 6;
    }
    return lines;
}

json ReadJson(const fs::path& file) {
    std::ifstream in(file);
    return in ? json::parse(in, nullptr, false) : json();
}

constexpr int kLevels = 30;
constexpr int kLevelsPerDay = 10;
constexpr int kStartCoins = 500;

}  // namespace

TEST(ShippedLevels, ShippedContentPassesTheContentCheck) {
    VELMO_SKIP_IN_WASM(kWasmNoProcesses);
    const TempDir dir("velmo-levels-check");
    const ChildRun r = Velmo("--check-content --prefs " + (dir / "p.json").string());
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
            EXPECT_FALSE(handler->instructionText[static_cast<size_t>(k)].empty());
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

TEST(ShippedLevels, EachIsWonByTheAutopilotFromAFreshStore) {
    VELMO_SKIP_IN_WASM(kWasmNoProcesses);
    for (int n = 1; n <= kLevels; ++n) {
        SCOPED_TRACE("level " + std::to_string(n));
        const TempDir dir("velmo-levels-level" + std::to_string(n));
        const fs::path prefs = dir / "prefs.json";
        const ChildRun r = Velmo("--headless --autoplay --level " + std::to_string(n) +
                                 " --quiet --prefs " + prefs.string());
        EXPECT_EQ(r.status, 0) << r.out;
        const std::vector<Line> lines = Lines(r.out);
        ASSERT_EQ(lines.size(), 1u) << r.out;
        const Line& l = lines[0];
        EXPECT_EQ(l.number, n);
        ASSERT_TRUE(l.won) << r.out;
        EXPECT_GE(l.stars, 1);
        EXPECT_LE(l.stars, 3);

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
}

TEST(ShippedLevels, AWholeRunWinsEveryLevelInOrder) {
    VELMO_SKIP_IN_WASM(kWasmNoProcesses);
    const TempDir dir("velmo-levels-whole");
    const ChildRun r =
        Velmo("--headless --autoplay --quiet --prefs " + (dir / "prefs.json").string());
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
    const ChildRun first = Velmo("--headless --autoplay --quiet --level 1" + prefs);
    ASSERT_EQ(first.status, 0) << first.out;
    const ChildRun second = Velmo("--headless --autoplay --quiet --level 2" + prefs);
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
// moment to read each instruction and to aim). Every level is won with three
// stars at the regular pace and with at least two and half the time left at
// the human pace (three on the first day), and won by the newcomer (the human
// pace that also looks round for every target out of view and reads longer).
// Within a day no level is easier
// than the one before: the human pace uses no smaller share of the limit (up
// to the countdown's one-second step).
TEST(ShippedLevels, TheTimeLimitsFollowTheCurveAtEveryPace) {
    VELMO_SKIP_IN_WASM(kWasmNoProcesses);
    const ChildRun r = Velmo("--headless --autoplay --pace all --quiet");
    EXPECT_EQ(r.status, 0) << r.out;
    std::vector<Line> regular, human, newcomer;
    size_t at = 0;
    for (size_t end; (end = r.out.find('\n', at)) != std::string::npos; at = end + 1) {
        const std::string line = r.out.substr(at, end - at);
        const std::vector<Line> parsed = Lines(line);
        if (parsed.size() != 1 || line.rfind("level ", 0) != 0) continue;
        std::vector<Line>& run = line.find("human pace") != std::string::npos      ? human
                                 : line.find("newcomer pace") != std::string::npos ? newcomer
                                                                                   : regular;
        run.push_back(parsed[0]);
    }
    ASSERT_EQ(regular.size(), static_cast<size_t>(kLevels)) << r.out;
    ASSERT_EQ(human.size(), static_cast<size_t>(kLevels)) << r.out;
    ASSERT_EQ(newcomer.size(), static_cast<size_t>(kLevels)) << r.out;
    EXPECT_NE(r.out.find("paces compared"), std::string::npos) << r.out;
    for (int i = 0; i < kLevels; ++i) {
        SCOPED_TRACE("level " + std::to_string(i + 1));
        const Line& a = regular[static_cast<size_t>(i)];
        const Line& b = human[static_cast<size_t>(i)];
        const Line& c = newcomer[static_cast<size_t>(i)];
        ASSERT_TRUE(a.won && b.won && c.won) << r.out;
        EXPECT_EQ(a.limit, b.limit);
        EXPECT_GT(b.used, a.used) << "the human pace takes longer";
        EXPECT_GE(c.used, b.used) << "the newcomer takes longer still";
        EXPECT_EQ(a.stars, 3) << r.out;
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
