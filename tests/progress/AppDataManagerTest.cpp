// The app-wide stored values and the connectivity check.

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "TestWorld.h"
#include "platform/core/PreferenceStore.h"
#include "platform/scene/Engine.h"
#include "progress/Velmo_AppDataManager.h"
#include "ui/RecordingScreen.h"
#include "ui/Velmo_GUIManager.h"

namespace {

using App = Velmo_AppDataManager;

// Each accessor reads when called without an argument and writes when given one. The test writes
// through the accessors and then reads the raw keys, because the key spelling is what ties
// existing players' data to the code.
TEST(AppDataManagerTest, FreshStoreDefaultsAndWritesGoStraightToTheirKeys) {
    TestWorld world;
    EXPECT_EQ(App::LEVEL_SESSIONS(), 0);
    EXPECT_EQ(App::COINS(), 500);
    EXPECT_EQ(App::SHOW_FOOTSTEP(), 1);
    EXPECT_EQ(App::GRAPHICS_QUALITY(), QualityType::HIGH);
    EXPECT_EQ(App::PRIVACY_POLICY_ID(), 0);
    EXPECT_TRUE(App::AgeShow());

    App::LEVEL_SESSIONS(4);
    App::COINS(-20);  // stored unchanged, also below 0
    App::SHOW_FOOTSTEP(0);
    App::GRAPHICS_QUALITY(QualityType::LOW);
    App::PRIVACY_POLICY_ID(1);
    App::AgeShow(false);
    world.Restart();
    // Taken after the restart, so that it refers to the engine in use from here on.
    PreferenceStore& prefs = world.engine().Prefs();
    EXPECT_EQ(prefs.GetInt("LEVEL_SESSIONS"), 4);
    EXPECT_EQ(prefs.GetInt("COINS"), -20);
    // Emptied so that the two log checks can only be met by the read on the next line.
    world.ClearLog();
    EXPECT_EQ(App::COINS(), 0);  // no fewer than no coins, and the stored value is left
    EXPECT_TRUE(world.LogContains("COINS"));
    EXPECT_TRUE(world.LogContains("prefs.json"));
    EXPECT_EQ(prefs.GetInt("COINS"), -20);
    // The fallback of -1 tells a stored 0 apart from a key that was never written.
    EXPECT_EQ(prefs.GetInt("SHOW_FOOTSTEP", -1), 0);
    // LOW is stored as 1, not 0; a stored 0 counts as outside the choices.
    EXPECT_EQ(prefs.GetInt("GRAPHICS_QUALITY"), 1);
    EXPECT_EQ(prefs.GetInt("PRIVACY_POLICY_ID"), 1);
    EXPECT_EQ(prefs.GetInt("AgeShow", -1), 0);
    EXPECT_FALSE(App::AgeShow());
    // The flag is not limited to 0 and 1: a stored 2 also reads as true.
    prefs.SetInt("AgeShow", 2);
    EXPECT_TRUE(App::AgeShow());
}

TEST(AppDataManagerTest, AddingCoinsSaturatesAtTheLimitsInsteadOfOverflowing) {
    TestWorld world;
    // Counts from the fresh store's default: 500 + 250.
    App::AddCoins(250);
    EXPECT_EQ(App::COINS(), 750);
    // Adding 1000 to INT_MAX - 5 as plain ints would be signed overflow, which is undefined in
    // C++. The sum has to stop at INT_MAX.
    App::COINS(INT_MAX - 5);
    App::AddCoins(1000);
    EXPECT_EQ(App::COINS(), INT_MAX);
    App::COINS(5);
    // A negative amount is accepted as a deduction, but 5 - 1000 stops at 0 and does not become
    // -995.
    App::AddCoins(-1000);
    EXPECT_EQ(App::COINS(), 0);
    App::COINS(INT_MIN + 5);  // a damaged store: the credit counts from 0
    // The sum starts from the balance as read, which is 0 for a negative store, and not from the
    // raw number. Starting from the raw number would leave it far below 0.
    App::AddCoins(100);
    EXPECT_EQ(App::COINS(), 100);
}

// Spending never takes the balance below 0: too few coins, a negative price or a
// damaged negative balance (it reads as 0) change nothing.
TEST(AppDataManagerTest, SpendingTakesOnlyWhatTheBalanceHolds) {
    TestWorld world;
    // Spending the exact balance works and leaves 0, while one coin more is refused. A price of 0
    // succeeds and changes nothing. -50 is refused, since subtracting it would raise the balance
    // to 550.
    struct Case {
        int balance, price;
        bool spent;
        int after;
    } cases[] = {{500, 300, true, 200},      {500, 500, true, 0}, {500, 501, false, 500},
                 {500, -50, false, 500},     {500, 0, true, 500}, {-20, 10, false, 0},
                 {INT_MAX, INT_MAX, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.balance) + " less " + std::to_string(c.price));
        // The setter stores its argument unchanged, which is how the -20 row gets a damaged
        // balance into the store. Its `after` of 0 is the balance as read, not the raw stored
        // number.
        App::COINS(c.balance);
        EXPECT_EQ(App::TrySpendCoins(c.price), c.spent);
        EXPECT_EQ(App::COINS(), c.after);
    }
}

TEST(AppDataManagerTest, StoredQualityOutsideTheChoicesReadsHighAndIsReported) {
    TestWorld world;
    // 0 and 4 lie just outside the two ends of the accepted numbers; -1 adds a negative one.
    for (int stored : {0, 4, -1}) {
        world.engine().Prefs().SetInt("GRAPHICS_QUALITY", stored);
        world.ClearLog();
        EXPECT_EQ(App::GRAPHICS_QUALITY(), QualityType::HIGH);
        EXPECT_TRUE(world.LogContains("prefs.json"));
        EXPECT_TRUE(world.LogContains("GRAPHICS_QUALITY"));
        EXPECT_EQ(world.engine().Prefs().GetInt("GRAPHICS_QUALITY"),
                  stored);  // left for the player
    }
}

TEST(AppDataManagerTest, AuthoredDefaultsAndSecondCopyRemovesItself) {
    TestWorld world;
    // The component has no fields here, so the values checked below are the class's own defaults.
    world.WriteScene(
        "MainMenu",
        R"({"objects": [{"name": "AppData", "components": [{"type": "Velmo_AppDataManager"}]}]})");
    ASSERT_TRUE(world.LoadScene("MainMenu"));
    App* first = App::Instance.Get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->SCENE_MAIN, "MainMenu");
    EXPECT_EQ(first->SCENE_GAMEPLAY, "GamePlay");
    EXPECT_EQ(first->freeCurrencyReward, 1000);
    EXPECT_EQ(first->reviveCurrencyCost, 2000);
    EXPECT_EQ(first->currentGameMode, LevelType::FREE);
    EXPECT_TRUE(first->isPrivacyAccept);
    // Marks the first copy. A newly loaded one would have true here, so finding false at the end
    // proves that the original survived with its state.
    first->isPrivacyAccept = false;

    ASSERT_TRUE(world.LoadScene("MainMenu"));
    // The second copy gets a frame to be gone before the instances are counted.
    world.Frames(1);
    EXPECT_EQ(App::Instance.Get(), first);
    EXPECT_FALSE(first->isPrivacyAccept);
    EXPECT_EQ(world.engine().FindObjectsOfType<App>(true).size(), 1u);
}

class ConnectivityTest : public ::testing::Test {
protected:
    TestWorld world;
    App* app = nullptr;
    void SetUp() override {
        // The check is left switched off in this scene, so the tests start the routine themselves
        // and know when its five seconds begin.
        world.WriteScene("Menu", R"({"objects": [
            {"name": "AppData", "components": [{"type": "Velmo_AppDataManager"}]},
            {"name": "GUI", "components": [{"type": "Velmo_GUIManager"}]},
            {"name": "Main", "components": [{"type": "TestRecordingScreen", "fields": {"screenName": "Main", "fullScreen": true, "firstScreen": true}}]},
            {"name": "NoNet", "components": [{"type": "TestRecordingScreen", "fields": {"screenName": "InternetCheck"}}]}]})");
        ASSERT_TRUE(world.LoadScene("Menu"));
        world.Frames(1);
        app = App::Instance.Get();
        ASSERT_NE(app, nullptr);
    }
    // Looked up through Instance on every call, so it follows a scene load that replaces the
    // manager. It aborts rather than hand out a null reference.
    static Velmo_GUIManager& gui() {
        Velmo_GUIManager* g = Velmo_GUIManager::Instance.Get();
        if (!g) std::abort();
        return *g;
    }
    // The Main screen is already on the stack, so a depth of 1 means no request. This is the
    // number of screens open above Main, not a running total: Back() lowers it again.
    int Requests() const { return gui().StackDepth() - 1; }
};

TEST_F(ConnectivityTest, UnreachableAsksForTheScreenEveryFiveRealSecondsEvenAtTimeScaleZero) {
    world.platform().reachability = NetworkReachability::NotReachable;
    // With scaled time standing still, a wait measured in game time would never end; the check has
    // to count real seconds.
    Time::SetTimeScale(0.0f);
    app->StartRoutine(app->CheckInternetConnection());
    // Nothing is asked at the start. The first request is due after a full five seconds, so 4.9
    // must stay silent and the next 0.1 must trigger it.
    world.RunFor(4.9);
    EXPECT_EQ(Requests(), 0);
    world.RunFor(0.1);
    EXPECT_EQ(gui().currentScreenName(), VelmoScreenName::InternetCheck);
    EXPECT_EQ(Requests(), 1);
    // While it is the current screen, asking again changes nothing; once it is closed it comes
    // back.
    world.RunFor(5.0);
    EXPECT_EQ(Requests(), 1);
    gui().Back();
    // Back() brought the count to 0, so the 1 below is a new request made at the next five-second
    // mark.
    world.RunFor(5.0);
    EXPECT_EQ(Requests(), 1);
    EXPECT_EQ(gui().currentScreenName(), VelmoScreenName::InternetCheck);
}

TEST_F(ConnectivityTest, ReachableNetworksAskForNothing) {
    for (NetworkReachability r : {NetworkReachability::ReachableViaCarrierDataNetwork,
                                  NetworkReachability::ReachableViaLocalAreaNetwork}) {
        world.platform().reachability = r;
        RoutineHandle check = app->StartRoutine(app->CheckInternetConnection());
        // Long enough for three rounds of the five-second check.
        world.RunFor(15.0);
        EXPECT_EQ(Requests(), 0);
        // Ends this routine before the next network type is set, so that two checks do not run
        // side by side.
        check.Stop();
    }
}

TEST_F(ConnectivityTest, TheSwitchedOnManagerStartsTheCheckItself) {
    world.platform().reachability = NetworkReachability::NotReachable;
    world.WriteScene("Watched", R"({"objects": [
        {"name": "AppData", "components": [{"type": "Velmo_AppDataManager", "fields": {"checkInternetConnection": true}}]},
        {"name": "GUI", "components": [{"type": "Velmo_GUIManager"}]},
        {"name": "Main", "components": [{"type": "TestRecordingScreen", "fields": {"screenName": "Main", "fullScreen": true, "firstScreen": true}}]},
        {"name": "NoNet", "components": [{"type": "TestRecordingScreen", "fields": {"screenName": "InternetCheck"}}]}]})");
    // Without this, the fixture's manager would still be in charge and the new copy would remove
    // itself, taking its switched-on check with it.
    App::Instance.Reset();  // the switched-on copy is the one in charge here
    ASSERT_TRUE(world.LoadScene("Watched"));
    world.Frames(1);
    // No StartRoutine call is made in this test, so the screen can only come from the check that
    // the manager began by itself.
    world.RunFor(5.0);
    EXPECT_EQ(gui().currentScreenName(), VelmoScreenName::InternetCheck);
}

TEST_F(ConnectivityTest, ASwitchedOnCheckInASceneWithoutTheScreenFailsTheContentCheck) {
    // The shipped scenes run no check, so they may leave the screen out; one that runs it may not.
    world.WriteScene("Unwatched", R"({"objects": [
        {"name": "AppData", "components": [{"type": "Velmo_AppDataManager", "fields": {"checkInternetConnection": true}}]},
        {"name": "GUI", "components": [{"type": "Velmo_GUIManager"}]},
        {"name": "Main", "components": [{"type": "TestRecordingScreen", "fields": {"screenName": "Main", "fullScreen": true, "firstScreen": true}}]}]})");
    std::vector<ContentError> errors;
    EXPECT_FALSE(world.LoadScene("Unwatched", &errors));
    ASSERT_EQ(errors.size(), 1u);
    // The error points at the switch that creates the need, not at the list of objects where the
    // screen is absent.
    EXPECT_EQ(errors[0].jsonPath, "/objects/0/components/0/fields/checkInternetConnection");
    EXPECT_NE(errors[0].message.find("'InternetCheck'"), std::string::npos) << errors[0].message;
    // The same objects with the switch left out load, which shows that the switch alone makes the
    // screen compulsory.
    world.WriteScene("Unchecked", R"({"objects": [
        {"name": "AppData", "components": [{"type": "Velmo_AppDataManager"}]},
        {"name": "GUI", "components": [{"type": "Velmo_GUIManager"}]},
        {"name": "Main", "components": [{"type": "TestRecordingScreen", "fields": {"screenName": "Main", "fullScreen": true, "firstScreen": true}}]}]})");
    EXPECT_TRUE(world.LoadScene("Unchecked"));
}

}  // namespace
