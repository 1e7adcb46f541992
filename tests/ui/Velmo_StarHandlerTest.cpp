// The star row: the stored stars of the level Play starts (the stored next
// position) in the mode's list, turned on at each activation and never turned
// off, and the stars of the whole game beside it.

#include <gtest/gtest.h>

#include "platform/core/PreferenceStore.h"
#include "platform/scene/Engine.h"
#include "platform/ui/UIText.h"
#include "progress/Velmo_AppDataManager.h"
#include "progress/Velmo_LevelsManager.h"
#include "ui/MenuRig.h"
#include "ui/Velmo_StarHandler.h"

namespace {

using json = nlohmann::json;

class Velmo_StarHandlerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The hard list holds easy levels 3 and 4, so each mode finds different stars
        // at position 0 (the stored stars follow the record's place in the easy list).
        rig.levels->hardLevels.items = {rig.levels->easyLevels.At(3), rig.levels->easyLevels.At(4)};
        Stars(0, 1);
        Stars(3, 3);
        rig.Load(json::array(
            {MenuRig::Screen("Main", "VelmoScreen_Plain", "Main", true, true),
             {{"name", "Row"},
              {"active", false},
              {"components",
               json::array(
                   {{{"type", "Velmo_StarHandler"},
                     {"fields", {{"image_showingStars", {"Row/S0", "Row/S1", "Row/S2"}}}}}})},
              {"children", json::array({MenuRig::Image("S0", false), MenuRig::Image("S1", false),
                                        MenuRig::Image("S2", false)})}}}));
    }
    void Stars(int easyPosition, int stars) {
        rig.levels->SetLevelStarsAchieved(rig.levels->easyLevels.At(easyPosition).get(), stars);
    }
    // Activates the row with the images set as in `before` ("on" as '*'); returns what shows.
    std::string Show(LevelType mode, int levelNumber, const std::string& before = "...") {
        rig.appData->currentGameMode = mode;
        rig.world.engine().Prefs().SetInt("NextEASYLevel", levelNumber);
        SceneObject& row = rig.At("Row");
        row.SetActive(false);
        for (int i = 0; i < 3; ++i)
            rig.At("Row/S" + std::to_string(i)).SetActive(before[static_cast<size_t>(i)] == '*');
        row.SetActive(true);
        std::string out;
        for (int i = 0; i < 3; ++i)
            out += rig.At("Row/S" + std::to_string(i)).ActiveSelf() ? '*' : '.';
        return out;
    }
    MenuRig rig;
};

}  // namespace

TEST_F(Velmo_StarHandlerTest, ShowsTheStoredStarsAndLeavesTheRestAsTheyWere) {
    Stars(2, 2);
    EXPECT_EQ(Show(LevelType::EASY, 2), "**.");
    EXPECT_EQ(Show(LevelType::EASY, 2, "..*"), "***");
    EXPECT_EQ(Show(LevelType::EASY, 0), "*..");
    EXPECT_EQ(Show(LevelType::EASY, 1), "...");
}

TEST_F(Velmo_StarHandlerTest, TheModePicksTheListAndFreeKeepsTheEarlierOne) {
    EXPECT_EQ(Show(LevelType::HARD, 0), "***");
    EXPECT_EQ(Show(LevelType::FREE, 0), "***");
    EXPECT_EQ(Show(LevelType::EASY, 0), "*..");
    EXPECT_EQ(Show(LevelType::FREE, 0), "*..");
}

TEST_F(Velmo_StarHandlerTest, OutOfRangeContentShowsNoMoreThanItHas) {
    Stars(1, 7);  // more stars than images
    EXPECT_EQ(Show(LevelType::EASY, 1), "***");
    EXPECT_EQ(Show(LevelType::EASY, 99), "...");
    EXPECT_EQ(Show(LevelType::EASY, -1), "...");
}

TEST_F(Velmo_StarHandlerTest, TheTotalCountsTheBestStarsOfEveryLevel) {
    SceneObject& total = *rig.world.engine().CreateObject("Total");
    UIText* text = total.AddComponent<UIText>();
    rig.At("Row").GetComponent<Velmo_StarHandler>()->text_totalStars = text;
    Stars(2, 2);
    Show(LevelType::EASY, 0);
    const int levels = rig.levels->easyLevels.Count();
    EXPECT_EQ(text->text, "★ 6/" + std::to_string(3 * levels));  // 1 + 3 + 2
}

TEST_F(Velmo_StarHandlerTest, FreeModeBeforeAnyChoiceHasNoListToShow) {
    EXPECT_EQ(Show(LevelType::FREE, 0), "...");
}
