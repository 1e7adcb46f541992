// Level progression: the stored keys, their spelling and the choice of the next level.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "TestWorld.h"
#include "platform/core/PreferenceStore.h"
#include "platform/scene/Engine.h"
#include "progress/Velmo_AppDataManager.h"
#include "progress/Velmo_LevelsManager.h"

namespace {

// Sets the type and time and leaves the other fields at their defaults, so two records made with
// the same arguments have equal contents.
Velmo_Level Made(LevelType type, float levelTime = 60.0f) {
    Velmo_Level l;
    l.type = type;
    l.levelTime = levelTime;
    return l;
}

// A test calls Make() before anything else, since `levels` is null until then. Progress is checked
// through the raw preference keys as well as through the manager, because their exact spelling is
// part of what is kept.
class LevelsManagerTest : public ::testing::Test {
protected:
    TestWorld world;
    Velmo_LevelsManager* levels = nullptr;

    // A levels manager whose easy list holds `count` levels, authored with `type`.
    void Make(int count, LevelType type = LevelType::EASY) {
        // Built in code and not from a scene, so the content rules for scenes do not apply. Lists
        // of 0 or 1 levels are possible here, though a scene with two easy levels is refused.
        levels = world.engine().CreateObject("Levels")->AddComponent<Velmo_LevelsManager>();
        for (int i = 0; i < count; ++i) levels->easyLevels.Add(Made(type));
    }
    Velmo_Level* Level(int i) {
        // At() gives null for a position outside the list; aborting here reports a wrong index in
        // the test itself.
        Velmo_Level* l = levels->easyLevels.At(i).get();
        if (!l) std::abort();
        return l;
    }
    PreferenceStore& prefs() { return world.engine().Prefs(); }
};

TEST_F(LevelsManagerTest, FreshStoreReadsFirstLevelLockedWithNothingRecorded) {
    Make(10);
    EXPECT_EQ(levels->GetNextLevel(LevelType::EASY).get(), Level(0));
    for (int i = 0; i < 10; ++i) {
        // This reads the stored unlock entry, so even the first level is locked in a fresh store.
        // IsPlayable is the method that lets the first level through regardless.
        EXPECT_FALSE(levels->IsLevelUnlocked(Level(i)));
        EXPECT_EQ(levels->GetLevelStarsAchieved(Level(i)), 0);
        EXPECT_EQ(levels->GetLevelTime(Level(i)), 0.0f);
    }
    // The reads above must not create the key as a side effect.
    EXPECT_FALSE(prefs().HasKey("NextEASYLevel"));
}

TEST_F(LevelsManagerTest, WinningUnlocksAndSelectsTheNextLevel) {
    Make(10);
    levels->currentSelectedLevel = levels->easyLevels.At(0);
    levels->LevelCompleted();
    // Numbers in the keys are positions counted from 0. Winning position 0 unlocks position 1, the
    // second level, and the next-level key holds that same 1.
    EXPECT_EQ(prefs().GetInt("EASYLevel1Unlocked"), 1);
    EXPECT_EQ(prefs().GetInt("NextEASYLevel"), 1);
    EXPECT_TRUE(levels->IsLevelUnlocked(Level(1)));
    // The requested type does not choose the list: asking for HARD still gives the next easy
    // level.
    EXPECT_EQ(levels->GetNextLevel(LevelType::HARD).get(), Level(1));
    EXPECT_EQ(Velmo_AppDataManager::SHOW_FOOTSTEP(), 1);
}

TEST_F(LevelsManagerTest, WinningTheLastLevelGoesOnFromTheThirdWithoutFootsteps) {
    Make(10);
    levels->currentSelectedLevel = levels->easyLevels.At(9);
    levels->LevelCompleted();
    // Position 9 is the last of ten, yet the unlock entry for position 10 is still written,
    // although no such level exists. Only the next position wraps, to 2, which is the third level.
    EXPECT_EQ(prefs().GetInt("EASYLevel10Unlocked"), 1);
    EXPECT_EQ(prefs().GetInt("NextEASYLevel"), 2);
    // The fallback of -1 shows that 0 was really written; a missing key would give -1.
    EXPECT_EQ(prefs().GetInt("SHOW_FOOTSTEP", -1), 0);
    EXPECT_EQ(levels->GetNextLevel(LevelType::FREE).get(), Level(2));
}

TEST_F(LevelsManagerTest, FirstKeyCarriesTheAuthoredTypeAndEveryLaterOneEasy) {
    // Stored progress depends on this order: type name first, then the look-up resets it.
    Make(5, LevelType::HARD);
    // The key is put together while the record still says HARD. The look-up of its position then
    // sets the type to EASY, so the same record uses a different key from the next call on.
    levels->SetLevelStarsAchieved(Level(3), 2);
    EXPECT_EQ(prefs().GetInt("HARDLevel3StarsAchieved"), 2);
    EXPECT_EQ(Level(3)->type, LevelType::EASY);
    // The two stars are still stored under the HARD key; this read asks for the EASY one, which
    // was never written.
    EXPECT_EQ(levels->GetLevelStarsAchieved(Level(3)), 0);  // now under EASYLevel3StarsAchieved
    levels->SetLevelTime(Level(3), 41.0f);
    EXPECT_EQ(prefs().GetFloat("EASYLevel3TimeCompleted"), 41.0f);

    // A won level authored FREE: unlock key with FREE, next-level key with EASY.
    Level(1)->type = LevelType::FREE;
    levels->currentSelectedLevel = levels->easyLevels.At(1);
    // One win writes two keys, with the reset of the type between them. Swapping the two steps
    // would change the spelling under which unlocks are stored.
    levels->LevelCompleted();
    EXPECT_EQ(prefs().GetInt("FREELevel2Unlocked"), 1);
    EXPECT_EQ(prefs().GetInt("NextEASYLevel"), 2);
    EXPECT_FALSE(prefs().HasKey("NextFREELevel"));

    // After any operation the record reads EASY.
    for (int i = 0; i < 5; ++i) {
        Level(i)->type = LevelType::HARD;
        // Called for its side effect on the type; the answer does not matter here.
        levels->IsLevelUnlocked(Level(i));
        EXPECT_EQ(Level(i)->type, LevelType::EASY);
    }
}

TEST_F(LevelsManagerTest, StarsAndTimesAreStoredAsGiven) {
    Make(3);
    levels->SetLevelStarsAchieved(Level(0), 3);
    // A lower result replaces the higher one: this entry holds the latest stars, not the best.
    levels->SetLevelStarsAchieved(Level(0), 1);
    EXPECT_EQ(levels->GetLevelStarsAchieved(Level(0)), 1);
    EXPECT_EQ(prefs().GetInt("EASYLevel0StarsAchieved"), 1);
    levels->SetLevelTime(Level(2), 12.5f);
    EXPECT_EQ(levels->GetLevelTime(Level(2)), 12.5f);
}

TEST_F(LevelsManagerTest, RecordOutsideTheListUsesMinusOne) {
    Make(4);
    // Its contents equal those of the listed levels, yet it is not found, so a record's position
    // goes by identity and not by value.
    Velmo_Level stranger = Made(LevelType::EASY);
    EXPECT_EQ(levels->GetLevelIndex(&stranger), -1);
    levels->SetLevelStarsAchieved(&stranger, 2);
    // The -1 goes into the key as it is, so every record outside the list shares this entry.
    EXPECT_EQ(prefs().GetInt("EASYLevel-1StarsAchieved"), 2);
    levels->LevelCompleted();  // nothing selected: nothing recorded
    EXPECT_FALSE(prefs().HasKey("NextEASYLevel"));
}

TEST_F(LevelsManagerTest, StoredNextPositionOutsideTheListPlaysTheFirstLevel) {
    Make(3);
    // Positions run from 0 to 2 here, so 3 is the first one past the end; 25 and -4 lie further
    // out on either side.
    for (int stored : {3, 25, -4}) {
        prefs().SetInt("NextEASYLevel", stored);
        world.ClearLog();
        EXPECT_EQ(levels->GetNextLevel(LevelType::EASY).get(), Level(0)) << stored;
        EXPECT_TRUE(world.LogContains("NextEASYLevel")) << stored;
        EXPECT_EQ(prefs().GetInt("NextEASYLevel"), stored);  // the stored value is left alone
    }
}

TEST_F(LevelsManagerTest, IdenticalRecordsKeepTheirOwnPositions) {
    Make(0);
    // Add returns the stored record, and its address is what IndexOf looks for. Comparing contents
    // would give position 0 for both.
    auto a = levels->easyLevels.Add(Made(LevelType::EASY, 30.0f));
    auto b = levels->easyLevels.Add(Made(LevelType::EASY, 30.0f));
    EXPECT_EQ(levels->easyLevels.IndexOf(a.get()), 0);
    EXPECT_EQ(levels->easyLevels.IndexOf(b.get()), 1);
    EXPECT_EQ(levels->easyLevels.At(2), nullptr);
    EXPECT_EQ(levels->easyLevels.At(-1), nullptr);
    EXPECT_EQ(levels->GetNextLevel(LevelType::EASY), a);
}

TEST_F(LevelsManagerTest, RandomFreeLevelComesFromTheFreeList) {
    Make(1);
    // The one easy level is not used as a substitute when the free list is empty.
    EXPECT_EQ(levels->GetRandomFreeLevel(), nullptr);
    for (int i = 0; i < 3; ++i) levels->freeLevels.Add(Made(LevelType::FREE));
    // The choice is random, so it is drawn many times. IndexOf gives a negative number for a
    // record from another list, which makes 0 or more proof of membership.
    for (int i = 0; i < 30; ++i)
        EXPECT_GE(levels->freeLevels.IndexOf(levels->GetRandomFreeLevel().get()), 0);
}

// Authored scene data: the lists, the test switch, the singleton that survives loads.
class LevelsManagerSceneTest : public ::testing::Test {
protected:
    TestWorld world;
    // `fields` is a complete JSON object, braces included. It is placed under the component's
    // "fields", which is why expected error paths contain "/fields/".
    static std::string Scene(const std::string& fields) {
        return R"({"objects": [{"name": "Levels", "components": [{"type": "Velmo_LevelsManager", "fields": )" +
               fields + "}]}]}";
    }
};

TEST_F(LevelsManagerSceneTest, AuthoredListsTestSwitchAndSingleton) {
    // With isTesting on, currentLevelNumber preselects a level by its position from 0, so 1 means
    // the second entry, the one with 90 seconds.
    world.WriteScene("Menu", Scene(R"({"easyLevels": [{"type": "EASY", "levelTime": 60},
        {"type": "HARD", "levelTime": 90, "levelDescription": "second"}, {"type": "EASY"}],
        "isTesting": true, "currentLevelNumber": 1})"));
    ASSERT_TRUE(world.LoadScene("Menu"));
    Velmo_LevelsManager* first = Velmo_LevelsManager::Instance.Get();
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->easyLevels.Count(), 3);
    EXPECT_EQ(first->currentSelectedLevel, first->easyLevels.At(1));
    // Still HARD as authored: the preselection does not go through the look-up that resets the
    // type to EASY.
    EXPECT_EQ(first->currentSelectedLevel->type, LevelType::HARD);
    EXPECT_EQ(first->currentSelectedLevel->levelTime, 90.0f);

    ASSERT_TRUE(world.LoadScene("Menu"));  // the copy in the reloaded scene removes itself
    world.Frames(1);
    EXPECT_EQ(Velmo_LevelsManager::Instance.Get(), first);
    EXPECT_EQ(world.engine().FindObjectsOfType<Velmo_LevelsManager>(true).size(), 1u);
}

// Days of three levels: a day opens once the best stars of every level reach its
// threshold; a level may be started once the one before it was won and its day is
// open; the first level of a closed day, reached by winning, waits for stars.
TEST_F(LevelsManagerTest, DaysOpenWithStarsAndLevelsWithTheWinBeforeThem) {
    Make(9);
    levels->levelsPerDay = 3;
    // Nine levels in threes make three days. DayOf divides the position by three, so 2 falls in
    // day 0 and 3 in day 1. The thresholds are total stars, not stars earned within that day.
    levels->dayStarsToOpen = {0, 5, 12};
    EXPECT_EQ(levels->DayCount(), 3);
    EXPECT_EQ(levels->DayOf(2), 0);
    EXPECT_EQ(levels->DayOf(3), 1);
    EXPECT_TRUE(levels->IsPlayable(0)) << "the first level always";
    EXPECT_FALSE(levels->IsPlayable(1));
    EXPECT_FALSE(levels->IsPlayable(9));
    EXPECT_FALSE(levels->IsPlayable(-1));
    // Plays through a win: select the level, store its stars, then complete it. LevelCompleted
    // works on the selected level, so the selection has to come first.
    auto win = [&](int position, int stars) {
        levels->currentSelectedLevel = levels->easyLevels.At(position);
        levels->SetLevelStarsAchieved(levels->easyLevels.At(position).get(), stars);
        levels->LevelCompleted();
    };
    win(0, 2);
    win(1, 1);
    EXPECT_TRUE(levels->IsPlayable(2));
    EXPECT_FALSE(levels->WaitsForStars(2)) << "within a day nothing waits";
    win(2, 1);  // 4 stars: the second day needs 5
    EXPECT_EQ(levels->TotalStars(), 4);
    EXPECT_FALSE(levels->IsDayOpen(1));
    EXPECT_FALSE(levels->IsPlayable(3)) << "won the way there, but the day is closed";
    EXPECT_TRUE(levels->WaitsForStars(3));
    EXPECT_FALSE(levels->WaitsForStars(4)) << "only the day's first level is reached by winning";
    // The total becomes 2 + 3 + 1 = 6, which reaches the 5 needed. Position 3 was already unlocked
    // by the win at 2, so the stars were all it waited for.
    win(1, 3);  // a better run of an earlier level opens it
    EXPECT_TRUE(levels->IsDayOpen(1));
    EXPECT_TRUE(levels->IsPlayable(3));
    EXPECT_FALSE(levels->WaitsForStars(3));
    // The day is open now, but position 3 has not been won.
    EXPECT_FALSE(levels->IsPlayable(4));
    // 6 stars are short of the 12 for the third day.
    EXPECT_FALSE(levels->IsDayOpen(2));
}

TEST_F(LevelsManagerSceneTest, BadLevelContentIsRefusedWithItsPlace) {
    // `where` is matched as a part of the reported path. Several cases also have fewer than the
    // three levels a scene needs, so they rely on the more specific error being reported first. An
    // unknown field name such as lvlTime is refused, not ignored.
    struct Case {
        const char* fields;
        const char* where;
    } cases[] = {
        {R"({"easyLevels": [{"type": 7, "levelTime": 60}]})", "/easyLevels/0/type"},
        {R"({"easyLevels": [{"type": "MEDIUM"}]})", "/easyLevels/0/type"},
        {R"({"easyLevels": [{"levelTime": -5}]})", "/easyLevels/0/levelTime"},
        {R"({"easyLevels": [{"lvlTime": 60}]})", "/easyLevels/0/lvlTime"},
        {R"({"easyLevels": [{}], "isTesting": true, "currentLevelNumber": 1})",
         "/currentLevelNumber"},
        {R"({"easyLevels": [{}, {}]})", "/fields/easyLevels"},
        {R"({"easyLevels": [{}, {}, {}], "levelsPerDay": 0})", "/fields/levelsPerDay"},
        // Three levels in days of two: two days.
        {R"({"easyLevels": [{}, {}, {}], "levelsPerDay": 2, "dayStarsToOpen": [0]})",
         "/fields/dayStarsToOpen"},
        {R"({"easyLevels": [{}, {}, {}], "levelsPerDay": 2, "dayNames": ["a", "b", "c"]})",
         "/fields/dayNames"},
        // Two levels before the second day can give 6 stars, no more.
        {R"({"easyLevels": [{}, {}, {}], "levelsPerDay": 2, "dayStarsToOpen": [0, 7]})",
         "/fields/dayStarsToOpen/1"},
        {R"({"easyLevels": [{}, {}, {}], "levelsPerDay": 2, "dayStarsToOpen": [-1, 0]})",
         "/fields/dayStarsToOpen/0"},
    };
    for (const Case& c : cases) {
        world.WriteScene("Bad", Scene(c.fields));
        std::vector<ContentError> errors;
        EXPECT_FALSE(world.LoadScene("Bad", &errors)) << c.fields;
        ASSERT_FALSE(errors.empty()) << c.fields;
        EXPECT_NE(errors[0].jsonPath.find(c.where), std::string::npos) << errors[0].ToString();
        // The error also has to name the scene file, so that an author can find the place from the
        // message alone.
        EXPECT_NE(errors[0].file.find("Bad.json"), std::string::npos);
    }
}

}  // namespace
