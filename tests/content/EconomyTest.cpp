// Coins and stars that lead somewhere, in the shipped scenes and through
// on-screen buttons: the level select's days, locks and stars; the day's gift
// for a player who comes back; the nursery shop, whose purchases show in the
// house; and the coin revive. Buttons are pressed as a player would, through
// hit-testing.

#include <gtest/gtest.h>

#include <string>

#include "TestWorld.h"
#include "app/autoplay/MenuPilot.h"
#include "gameplay/Velmo_GameManager.h"
#include "platform/core/PreferenceStore.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/VideoPlayer.h"
#include "platform/scene/CalendarClock.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/UIText.h"
#include "progress/Velmo_AppDataManager.h"
#include "progress/Velmo_LevelsManager.h"
#include "progress/Velmo_VehiclesManager.h"
#include "ui/VelmoScreenName.h"
#include "ui/Velmo_GUIManager.h"

namespace {

// The shipped menu, opened past the consent and the age check (given on an earlier run).
class Economy : public ::testing::Test {
protected:
    // Only the preferences are written here. No scene is loaded, so each test picks its own entry
    // scene, and these values must be stored before that load.
    void SetUp() override {
        world.engine().Prefs().SetInt("AgeShow", 0);
        world.engine().Prefs().SetInt("PRIVACY_POLICY_ID", 1);
    }
    // Also stands for coming back to the menu, as each call loads the scene afresh. It must return
    // void because ASSERT_TRUE leaves by a plain return.
    void OpenMenu() {
        ASSERT_TRUE(world.LoadScene("MainMenu"));
        world.Frames(2);
    }
    VelmoScreenName Screen() { return Velmo_GUIManager::Instance->currentScreenName(); }
    // A missing object or text component yields a marker holding the path, so a failed comparison
    // names the path instead of dereferencing null.
    std::string Text(const std::string& path) {
        SceneObject* o = world.FindPath(path);
        const UIText* t = o ? o->GetComponent<UIText>() : nullptr;
        return t ? t->text : "<no text at " + path + ">";
    }
    // False for a missing object as well as for one that is inactive itself or under an inactive
    // parent.
    bool Shown(const std::string& path) {
        SceneObject* o = world.FindPath(path);
        return o && o->ActiveInHierarchy();
    }
    // Clicks the button at `path` where a player would, if a player could.
    bool Click(const std::string& path) {
        SceneObject* o = world.FindPath(path);
        UIButton* button = o ? o->GetComponent<UIButton>() : nullptr;
        const UIRect* rect = o ? o->GetComponent<UIRect>() : nullptr;
        const Canvas* canvas = rect ? rect->GetCanvas() : nullptr;
        if (!button || !canvas) return false;
        // The rectangle is in canvas units while hit-testing takes screen pixels, hence the scale
        // factor.
        const Vector2 screen = rect->CanvasRect().Center() * canvas->ScaleFactor();
        // The topmost hit must be this very button. If something else or nothing answers there, no
        // pointer event is sent and the caller gets false.
        if (Canvas::FindInteractableAtScreen(screen) != button) return false;
        Canvas::PointerDown(screen);
        Canvas::PointerUp(screen);
        world.Frames(1);
        return true;
    }
    // Finds the button by the operation it calls, not by its path. The frame runs even when the
    // press fails.
    bool Press(const char* op) {
        const bool pressed = MenuPilot::Press(op);
        world.Frames(1);
        return pressed;
    }
    // Dereferences the instance unchecked, so the manager must already exist.
    Velmo_LevelsManager& Levels() { return *Velmo_LevelsManager::Instance.Get(); }

    TestWorld world{TestWorld::Options{.realContent = true}};
};

const std::string kSelect = "Canvas/LevelSelect/Content";

// Walks from a new player's locked list to an opened second day, then starts a level from it.
TEST_F(Economy, TheLevelSelectShowsDaysLocksAndStarsAndStartsWhatIsOpen) {
    OpenMenu();
    ASSERT_EQ(Screen(), VelmoScreenName::Main);
    ASSERT_TRUE(Press("Button_LevelsClicked"));
    ASSERT_EQ(Screen(), VelmoScreenName::LevelSelect);
    EXPECT_TRUE(Shown(kSelect + "/Level01/Number"));
    EXPECT_EQ(Text(kSelect + "/Level01/Stars"), "☆☆☆");
    EXPECT_TRUE(Shown(kSelect + "/Level02/Lock")) << "not yet won the way there";
    EXPECT_FALSE(Click(kSelect + "/Level02"));
    EXPECT_NE(Text(kSelect + "/Day2").find("★ 20 to open (0 earned)"), std::string::npos)
        << Text(kSelect + "/Day2");
    // At three stars a level, a total of 90 stands for 30 levels.
    EXPECT_EQ(Text(kSelect + "/TotalStars"), "★ 0/90");

    // Day 1 won with 2 stars a level: 20 stars open the second day.
    ASSERT_TRUE(Press("Button_BackClicked"));
    // LevelCompleted takes no level, so the selection is set first and the stars are stored before
    // the completion. Indices 0 to 9 at 2 stars each give 10 x 2 = 20, exactly what the second day
    // asks.
    for (int i = 0; i < 10; ++i) {
        Levels().currentSelectedLevel = Levels().easyLevels.At(i);
        Levels().SetLevelStarsAchieved(Levels().easyLevels.At(i).get(), 2);
        Levels().LevelCompleted();
    }
    ASSERT_TRUE(Press("Button_LevelsClicked"));
    EXPECT_EQ(Text(kSelect + "/Level05/Stars"), "★★☆");
    // Stars open the day but not all its levels: the eleventh follows the won tenth, while the
    // twelfth still waits for the eleventh.
    EXPECT_TRUE(Shown(kSelect + "/Level11/Number"));
    EXPECT_FALSE(Shown(kSelect + "/Level12/Number"));
    EXPECT_EQ(Text(kSelect + "/Day2").find("to open"), std::string::npos) << "open";
    EXPECT_NE(Text(kSelect + "/Day3").find("★ 35 to open (20 earned)"), std::string::npos);

    ASSERT_TRUE(Click(kSelect + "/Level04"));
    world.RunFor(0.6);
    EXPECT_EQ(world.engine().ActiveSceneName(), "GamePlay");
    // Indices count from zero, so Level04 is index 3.
    EXPECT_EQ(Levels().GetLevelIndex(Levels().currentSelectedLevel.get()), 3);
}

TEST_F(Economy, TheDaysGiftComesOnceADayForAPlayerWhoComesBack) {
    OpenMenu();
    EXPECT_EQ(Screen(), VelmoScreenName::Main) << "a new player's first visit has no gift";

    CalendarClock& calendar = world.engine().Service<CalendarClock>();
    // A fixed clock makes the stored day predictable and lets the test move to the next day at
    // will.
    calendar.SetFixedNow({2027, 3, 1, 9, 0, 0});
    // One recorded session makes this a returning player. It has to be set before the menu loads
    // again.
    Velmo_AppDataManager::LEVEL_SESSIONS(1);
    OpenMenu();
    ASSERT_EQ(Screen(), VelmoScreenName::DailyGift);
    EXPECT_EQ(Text("Canvas/DailyGift/Content/Panel/Reward"), "● 250");
    ASSERT_TRUE(Press("Button_ClaimClicked"));
    EXPECT_EQ(Screen(), VelmoScreenName::Main);
    // The starting 500 coins plus the gift of 250. The stored balance is complete at once, while
    // the badge is given a second to count up to it.
    EXPECT_EQ(Velmo_AppDataManager::COINS(), 750);
    EXPECT_EQ(world.engine().Prefs().GetString("DailyGiftDay"), "2027-03-01");
    world.RunFor(1.0);
    EXPECT_EQ(Text("Canvas/MainMenu/Content/CoinBadge/Text"), "● 750") << "counted up";

    OpenMenu();
    EXPECT_EQ(Screen(), VelmoScreenName::Main) << "claimed today";
    // Only 23 hours after the first visit, from 9:00 to 8:00, so a new calendar day is enough and
    // a full 24 hours are not needed.
    calendar.SetFixedNow({2027, 3, 2, 8, 0, 0});
    OpenMenu();
    ASSERT_EQ(Screen(), VelmoScreenName::DailyGift) << "a new day";
    ASSERT_TRUE(Press("Button_LaterClicked"));
    EXPECT_EQ(Screen(), VelmoScreenName::Main);
    EXPECT_EQ(Velmo_AppDataManager::COINS(), 750) << "declined: nothing taken or given";
}

TEST_F(Economy, WhatTheShopSellsIsBoughtOnceAndShowsInTheHouse) {
    OpenMenu();
    ASSERT_TRUE(Press("Button_ShopClicked"));
    ASSERT_EQ(Screen(), VelmoScreenName::Garage);
    const std::string card = "Canvas/Shop/Content/Card";
    EXPECT_TRUE(Shown("ShopStage/Turntable/Item00"));
    EXPECT_EQ(Text(card + "/Name"), "Blue pram");
    EXPECT_EQ(Text(card + "/Buy/Label"), "IN USE");
    ASSERT_TRUE(Press("Button_NextClicked"));
    EXPECT_EQ(Text(card + "/Name"), "Rose pram");
    EXPECT_EQ(Text(card + "/Price"), "● 600");
    EXPECT_TRUE(Shown("ShopStage/Turntable/Item01"));
    EXPECT_FALSE(Shown("ShopStage/Turntable/Item00"));

    // The price is 600, so a balance of 500 is refused and stays whole.
    ASSERT_TRUE(Press("Button_BuyClicked"));  // 500 coins
    EXPECT_EQ(Text(card + "/Buy/Label"), "NOT ENOUGH COINS");
    EXPECT_EQ(Velmo_AppDataManager::COINS(), 500);
    Velmo_AppDataManager::COINS(1000);
    world.RunFor(1.6);
    ASSERT_TRUE(Press("Button_BuyClicked"));
    // 1000 - 600 = 400. The purchase also puts the pram in use without a further press.
    EXPECT_EQ(Velmo_AppDataManager::COINS(), 400);
    EXPECT_EQ(Text(card + "/Buy/Label"), "IN USE");
    EXPECT_EQ(Text(card + "/Price"), "OWNED");
    ASSERT_TRUE(Press("Button_BuyClicked"));
    EXPECT_EQ(Velmo_AppDataManager::COINS(), 400) << "bought once";
    // Round the catalogue, wrapping backwards, to the last cartoon: too dear.
    ASSERT_TRUE(Press("Button_PreviousClicked"));
    // The first step back goes from the second item to the first, and this one wraps to the end.
    // Nothing is bought there, so the cartoon in use must not change.
    ASSERT_TRUE(Press("Button_PreviousClicked"));
    EXPECT_EQ(Text(card + "/Name"), "Goodnight moon");

    // The purchase has to carry over from the menu scene to this one, where the house is built.
    ASSERT_TRUE(world.LoadScene("GamePlay"));
    world.Frames(2);
    SceneObject* basket = world.FindPath("Environment/LivingRoom/Pram/Model/Basket");
    ASSERT_TRUE(basket);
    const Color paint = basket->GetComponent<MeshRenderer>()->materials[0].color;
    // The rose paint as red, green and blue bytes scaled to 0..1, for example 0xe5 = 229 and 229 /
    // 255 = 0.898. The tolerance allows about two and a half byte steps.
    EXPECT_NEAR(paint.r, 0xe5 / 255.0f, 0.01f);
    EXPECT_NEAR(paint.g, 0x8f / 255.0f, 0.01f);
    EXPECT_NEAR(paint.b, 0xb0 / 255.0f, 0.01f);
    const VideoPlayer* tv = world.FindPath("Environment/LivingRoom/TVStand/TV")
                                ->GetComponentInChildren<VideoPlayer>(true);
    ASSERT_TRUE(tv);
    EXPECT_EQ(tv->clip, "cartoon") << "the free cartoon in use";
}

TEST_F(Economy, ARevivePaidInCoinsTakesTheCostOnlyWhenTheBalanceHoldsIt) {
    ASSERT_TRUE(world.LoadScene("GamePlay"));
    world.Frames(1);
    Velmo_GameManager* game = Velmo_GameManager::Instance.Get();
    ASSERT_TRUE(game);
    const float limit = game->selectedLevel->levelTime;
    // Runs out the level's own time, with 2 s more for the lose screen to open.
    world.RunFor(limit + 2.0);
    ASSERT_EQ(Screen(), VelmoScreenName::Lose);
    EXPECT_EQ(Text("GameplayCanvas/Lose/Content/Card/ReviveCoins/Label"), "REVIVE ● 300");
    EXPECT_EQ(Text("GameplayCanvas/Lose/Content/Coins/Text"), "● 500");
    ASSERT_TRUE(Press("Button_ReviveCoinsClicked"));
    EXPECT_FALSE(game->IsLevelFailed());
    EXPECT_EQ(Screen(), VelmoScreenName::Hud);
    // 500 - 300 = 200, which is too little for a second revive.
    EXPECT_EQ(Velmo_AppDataManager::COINS(), 200);
    // The 2 s of slack cover the time that runs between the revive and this check.
    EXPECT_GE(game->timer, limit - 2.0f) << "a full countdown";

    world.RunFor(limit + 2.0);
    ASSERT_EQ(Screen(), VelmoScreenName::Lose);
    // The button still takes the press when the balance is short. The refusal shows in its label,
    // the level staying failed and the untouched coins.
    ASSERT_TRUE(Press("Button_ReviveCoinsClicked"));
    EXPECT_TRUE(game->IsLevelFailed()) << "200 coins do not pay for it";
    EXPECT_EQ(Text("GameplayCanvas/Lose/Content/Card/ReviveCoins/Label"), "NOT ENOUGH COINS");
    EXPECT_EQ(Velmo_AppDataManager::COINS(), 200);
}

}  // namespace
