// The screen manager's back stack and the four-step protocol of its screens.

#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "TestWorld.h"
#include "platform/scene/Engine.h"
#include "platform/ui/UIButton.h"
#include "ui/RecordingScreen.h"
#include "ui/Velmo_GUIManager.h"

namespace {

using nlohmann::json;
using Journal = std::vector<std::string>;

// The object name and the screen name are separate keys. Paths and journal lines use the first,
// while opening by name uses the second: the object "Popup" is opened as "RatingPopUp" and
// journals as "Popup:Show". The container path points at the child made here, so object and child
// must keep matching names.
json ScreenObject(const std::string& object, const std::string& name, bool fullScreen,
                  bool first = false) {
    return {{"name", object},
            {"components",
             {{{"type", "TestRecordingScreen"},
               {"fields",
                {{"screenName", name},
                 {"fullScreen", fullScreen},
                 {"firstScreen", first},
                 {"container", object + "/Content"}}}}}},
            {"children", {{{"name", "Content"}}}}};
}

json Manager() {
    return {{"name", "GUI"}, {"components", {{{"type", "Velmo_GUIManager"}}}}};
}

// Each test writes a small scene as JSON, loads it and drives the manager through its public
// calls. It then compares the recorded screen steps, the active state of objects and the stack
// depth. Loading runs no frame, so a test can look at the state before the first screen appears,
// and calls world.Frames(1) to get it shown.
class GUIManagerTest : public ::testing::Test {
protected:
    TestWorld world;

    // The journal is static and outlives a fixture, so steps left over from an earlier test would
    // otherwise show up in the next one's expectations.
    void SetUp() override { TestRecordingScreen::journal.clear(); }

    // Listening starts after the load and before a frame runs, which is why the first screen's
    // events are in the journal. A failed assertion here returns from Load alone; the calling test
    // goes on.
    void Load(std::initializer_list<json> objects) {
        json list = json::array();
        for (const json& o : objects) list.push_back(o);
        world.WriteScene("Menu", json{{"objects", list}}.dump());
        ASSERT_TRUE(world.LoadScene("Menu"));
        for (auto* s : world.engine().FindObjectsOfType<TestRecordingScreen>(true))
            s->ListenToEvents();
    }
    // Main (full screen, first), Popup, Settings (full screen), Other (full screen).
    void LoadStandard() {
        Load({Manager(), ScreenObject("Main", "Main", true, true),
              ScreenObject("Popup", "RatingPopUp", false),
              ScreenObject("Settings", "Settings", true), ScreenObject("Other", "Garage", true)});
    }
    // Looks the instance up again at each call, so after a second Load it yields the new scene's
    // manager. A reference kept across a load would not follow.
    Velmo_GUIManager& gui() {
        Velmo_GUIManager* g = Velmo_GUIManager::Instance.Get();
        if (!g) std::abort();
        return *g;
    }
    // Gives null for a path that does not exist, which the tests use to prove an object is gone.
    // Inactive objects are found too.
    SceneObject* Hidden(const std::string& name) { return world.FindPath(name); }
    SceneObject& At(const std::string& path) {
        SceneObject* o = Hidden(path);
        if (!o) std::abort();
        return *o;
    }
    // False means present but inactive, because At aborts on a missing path. A "Content" child
    // counts as active only while its screen object is active as well.
    bool Active(const std::string& path) { return At(path).ActiveInHierarchy(); }
    // Empties the journal as it reads it, so an expectation covers just the steps since the
    // previous take. Tests also call it for that effect alone, to drop the steps of the set-up.
    Journal TakeJournal() { return std::exchange(TestRecordingScreen::journal, {}); }
};

// The order is the protocol: the event fires before the screen's own hook, first for the "pre"
// pair and then for the main pair.
const Journal kShowMain{"Main:onPreShow", "Main:PreShow", "Main:onShow", "Main:Show"};

TEST_F(GUIManagerTest, FirstFrameShowsTheFirstScreenAndFixesAppSettings) {
    LoadStandard();
    EXPECT_EQ(gui().currentScreenName(), VelmoScreenName::None);
    EXPECT_EQ(gui().currentScreenObject(), nullptr);
    // The container is already hidden by the end of the load, so nothing shows until the manager
    // picks a screen in its first frame.
    EXPECT_FALSE(Active("Main/Content"));
    EXPECT_EQ(world.engine().App().targetFrameRate, 60);
    EXPECT_FALSE(world.engine().App().runInBackground);
    EXPECT_TRUE(TakeJournal().empty());

    world.Frames(1);
    EXPECT_EQ(gui().currentScreenName(), VelmoScreenName::Main);
    EXPECT_EQ(gui().currentScreenObject(), Hidden("Main"));
    EXPECT_EQ(TakeJournal(), kShowMain);
    EXPECT_TRUE(Active("Main/Content"));
    for (const char* other : {"Popup", "Settings", "Other"}) EXPECT_FALSE(Active(other)) << other;
    // The first screen is an entry of its own, so a depth of 1 is the bottom of the stack.
    EXPECT_EQ(gui().StackDepth(), 1);
}

TEST_F(GUIManagerTest, OpeningTheCurrentNameRunsNoStep) {
    LoadStandard();
    world.Frames(1);
    TakeJournal();
    // Opening by name is ignored when that name is already current. Opening by object is not:
    // TheSameScreenCanStandTwiceAndEachBackRemovesOne pushes the current screen again that way.
    gui().OpenScreenExplicitly(VelmoScreenName::Main);
    EXPECT_TRUE(TakeJournal().empty());
    EXPECT_EQ(gui().StackDepth(), 1);
}

TEST_F(GUIManagerTest, PopupOverFullScreenAndBackShowsTheFullScreenAgain) {
    LoadStandard();
    world.Frames(1);
    TakeJournal();
    gui().OpenScreenExplicitly(VelmoScreenName::RatingPopUp);
    EXPECT_EQ(TakeJournal(),
              (Journal{"Popup:onPreShow", "Popup:PreShow", "Popup:onShow", "Popup:Show"}));
    EXPECT_TRUE(Active("Main/Content"));  // stays visible beneath
    EXPECT_EQ(gui().currentScreenName(), VelmoScreenName::RatingPopUp);

    gui().Back();
    Journal expected{"Popup:onPreHide", "Popup:PreHide", "Popup:onHide", "Popup:Hide"};
    // Main was never hidden, yet it goes through its four show steps again once the popup has
    // finished hiding. Code in a show hook must therefore bear being run twice with no hide in
    // between.
    expected.insert(expected.end(), kShowMain.begin(), kShowMain.end());
    EXPECT_EQ(TakeJournal(), expected);
    EXPECT_FALSE(Active("Popup"));
    EXPECT_EQ(gui().currentScreenName(), VelmoScreenName::Main);
    EXPECT_EQ(gui().StackDepth(), 1);
}

TEST_F(GUIManagerTest, FullScreenFromPopupHidesOnlyThePopup) {
    LoadStandard();
    world.Frames(1);
    gui().OpenScreenExplicitly(VelmoScreenName::RatingPopUp);
    TakeJournal();
    gui().OpenScreenExplicitly(VelmoScreenName::Settings);
    EXPECT_EQ(TakeJournal(), (Journal{"Popup:onPreHide", "Popup:PreHide", "Popup:onHide",
                                      "Popup:Hide", "Settings:onPreShow", "Settings:PreShow",
                                      "Settings:onShow", "Settings:Show"}));
    // The stack is now Main, RatingPopUp, Settings. Opening a full screen hides just the entry
    // that was on top, so Main stays active underneath.
    EXPECT_TRUE(Active("Main"));
    EXPECT_FALSE(Active("Popup"));
    EXPECT_EQ(gui().StackDepth(), 3);

    gui().Back();
    EXPECT_EQ(gui().currentScreenName(), VelmoScreenName::RatingPopUp);
    // Back restores the entry directly below, here the popup, and not the nearest full screen. A
    // second Back is needed to reach Main.
    EXPECT_TRUE(Active("Popup/Content"));
    EXPECT_FALSE(Active("Settings"));
    gui().Back();
    EXPECT_EQ(gui().currentScreenName(), VelmoScreenName::Main);
    EXPECT_TRUE(Active("Main/Content"));
}

TEST_F(GUIManagerTest, TheSameScreenCanStandTwiceAndEachBackRemovesOne) {
    LoadStandard();
    world.Frames(1);
    // The stack grows to Main, Main, then Main, Main, Settings, then Main, Main, Settings, Main,
    // which makes the depth 4. The three Backs below uncover Settings, Main and Main in turn.
    gui().OpenScreen(Hidden("Main"));  // its own object: pushed again
    EXPECT_EQ(gui().StackDepth(), 2);
    gui().OpenScreenExplicitly(VelmoScreenName::Settings);
    gui().OpenScreenExplicitly(VelmoScreenName::Main);  // lies lower in the stack: pushed again
    EXPECT_EQ(gui().StackDepth(), 4);
    for (VelmoScreenName expected :
         {VelmoScreenName::Settings, VelmoScreenName::Main, VelmoScreenName::Main}) {
        gui().Back();
        EXPECT_EQ(gui().currentScreenName(), expected);
    }
    EXPECT_EQ(gui().StackDepth(), 1);
    // None of the three Backs met a lone entry, so none of them asked to quit. One more would
    // have.
    EXPECT_EQ(world.platform().quitCount, 0);
}

TEST_F(GUIManagerTest, FirstScreenChoice) {
    // Several marked: the first of them in scene order; none marked: the first screen.
    Load({Manager(), ScreenObject("A", "Main", true), ScreenObject("B", "Settings", true, true),
          ScreenObject("C", "Garage", true, true)});
    world.Frames(1);
    EXPECT_EQ(gui().currentScreenName(), VelmoScreenName::Settings);

    // The second load in the same test brings a new manager that chooses afresh; nothing of the
    // earlier choice of Settings carries over.
    Load({Manager(), ScreenObject("A", "Garage", true), ScreenObject("B", "Settings", true)});
    world.Frames(1);
    EXPECT_EQ(gui().currentScreenName(), VelmoScreenName::Garage);
}

TEST_F(GUIManagerTest, BackAtTheBottomQuitsAndLeavesTheScreen) {
    LoadStandard();
    world.Frames(1);
    TakeJournal();
    gui().Back();
    EXPECT_EQ(world.platform().quitCount, 1);
    EXPECT_TRUE(world.engine().App().quitRequested);
    // Back on the last entry asks the platform to quit and leaves the stack alone: no hide step
    // runs and Main stays current and visible. The screen must stay usable, since the request does
    // not end the program by itself.
    EXPECT_TRUE(TakeJournal().empty());
    EXPECT_EQ(gui().currentScreenName(), VelmoScreenName::Main);
    EXPECT_TRUE(Active("Main/Content"));
}

TEST_F(GUIManagerTest, OpensThatCannotBeServedOnlyLog) {
    LoadStandard();
    gui().OpenScreenExplicitly(VelmoScreenName::Settings);  // before the first frame
    EXPECT_TRUE(world.LogContains("Settings"));
    EXPECT_EQ(gui().StackDepth(), 0);
    world.Frames(1);
    // The refused open left nothing queued, so the first frame still shows the marked first screen
    // and not Settings.
    EXPECT_EQ(gui().currentScreenName(), VelmoScreenName::Main);

    world.ClearLog();
    // A valid name that no screen of the standard scene carries. The log must name it, so that a
    // missing screen can be traced.
    gui().OpenScreenExplicitly(VelmoScreenName::InternetCheck);
    EXPECT_TRUE(world.LogContains("InternetCheck"));
    gui().OpenScreen(Hidden("GUI"));  // no screen on it
    gui().OpenScreen(nullptr);
    // Neither the object without a screen nor the null pointer was pushed, so Main is still the
    // single entry.
    EXPECT_EQ(gui().StackDepth(), 1);
    EXPECT_EQ(gui().currentScreenName(), VelmoScreenName::Main);
}

TEST_F(GUIManagerTest, SceneWithoutScreensLogsAndStaysEmpty) {
    Load({Manager()});
    world.Frames(1);
    EXPECT_TRUE(world.LogContains("no screen"));
    EXPECT_EQ(gui().currentScreenName(), VelmoScreenName::None);
    gui().OpenScreenExplicitly(VelmoScreenName::Win);
    EXPECT_TRUE(world.LogContains("Win"));
    gui().Back();  // a single (empty) entry: quits, as at the bottom
    EXPECT_EQ(world.platform().quitCount, 1);
}

TEST_F(GUIManagerTest, SecondManagerRemovesItselfAndANewSceneStartsAfresh) {
    Load({Manager(),
          {{"name", "GUI2"}, {"components", {{{"type", "Velmo_GUIManager"}}}}},
          ScreenObject("Main", "Main", true, true),
          ScreenObject("Popup", "RatingPopUp", false)});
    Velmo_GUIManager* first = Velmo_GUIManager::Instance.Get();
    // The first manager in scene order keeps the instance, and the later one gives way.
    EXPECT_EQ(&first->Owner(), Hidden("GUI"));
    world.Frames(1);
    // The whole object goes with the second manager, not just the component, so the path no longer
    // resolves after one frame.
    EXPECT_EQ(Hidden("GUI2"), nullptr);
    gui().OpenScreenExplicitly(VelmoScreenName::RatingPopUp);
    EXPECT_EQ(gui().StackDepth(), 2);

    LoadStandard();
    EXPECT_NE(Velmo_GUIManager::Instance.Get(), nullptr);
    // The old stack had two entries. A depth of 0 shows that it belongs to the manager and does
    // not survive a scene change.
    EXPECT_EQ(gui().StackDepth(), 0);
    world.Frames(1);
    EXPECT_EQ(gui().StackDepth(), 1);
}

TEST_F(GUIManagerTest, AuthoredButtonOpensAScreenByObject) {
    // The binding is plain data: the target object, the component type on it, the operation's name
    // and an argument. OpenScreen takes an object, so "Settings" here means the scene object,
    // which happens to share its text with the screen name.
    json button = {{"name", "SettingsButton"},
                   {"components",
                    {{{"type", "UIButton"},
                      {"fields",
                       {{"onClick",
                         {{{"target", "GUI"},
                           {"component", "Velmo_GUIManager"},
                           {"op", "OpenScreen"},
                           {"arg", "Settings"}}}}}}}}}};
    Load({Manager(), ScreenObject("Main", "Main", true, true),
          ScreenObject("Settings", "Settings", true), button});
    world.Frames(1);
    At("SettingsButton").GetComponent<UIButton>()->Click();
    EXPECT_EQ(gui().currentScreenName(), VelmoScreenName::Settings);
    // A full screen opened over another full screen hides it, whereas a popup leaves the one
    // beneath visible.
    EXPECT_FALSE(Active("Main"));
}

TEST_F(GUIManagerTest, DelayedCompletionAndToggleWaitInRealTime) {
    LoadStandard();
    world.Frames(1);
    VelmoScreen* main = At("Main").GetComponent<VelmoScreen>();
    int completed = 0;
    // Even a zero delay defers the callback to the next frame, so a caller can finish its own work
    // before the completion runs.
    main->CallCompleteEvent([&] { ++completed; }, 0.0f);
    EXPECT_EQ(completed, 0);  // never inside the call
    world.Frames(1);
    EXPECT_EQ(completed, 1);

    // With the time scale at zero, scaled time stands still. The toggle must still happen once
    // 0.45 + 0.05 = 0.5 s have run, so a delay started while the game is paused does not hang.
    Time::SetTimeScale(0.0f);
    main->ToggleObject(Hidden("Other"), 0.5f, true);
    world.RunFor(0.45);
    EXPECT_FALSE(At("Other").ActiveSelf());
    world.RunFor(0.05);
    EXPECT_TRUE(At("Other").ActiveSelf());
}

}  // namespace

// Openers whose screen is missing fail the load at their own place; without a
// screen manager nothing looks the names up, so nothing is required.
TEST_F(GUIManagerTest, AScreenOpenedByNameMustBeCarriedWhereAManagerLooksItUp) {
    const json game = {{"name", "Game"}, {"components", {{{"type", "Velmo_GameManager"}}}}};
    const json hud = {{"name", "Hud"},
                      {"components",
                       {{{"type", "VelmoScreen_GameplayHUD"},
                         {"fields", {{"screenName", "Hud"}, {"firstScreen", true}}}}}}};
    // The manager flag and the carried screens are the inputs. An empty error list means that the
    // load must succeed.
    struct Case {
        const char* what;
        bool manager;
        std::vector<json> screens;
        std::vector<std::string> errors;  // "place: message start"
    } cases[] = {
        {"nothing carried",
         true,
         {},
         {"/objects/1/components/0: Velmo_GameManager opens the screen 'Win'",
          "/objects/1/components/0: Velmo_GameManager opens the screen 'Lose'",
          "/objects/2/components/0: VelmoScreen_GameplayHUD opens the screen 'Pause'"}},
        {"only the pause screen missing",
         true,
         {ScreenObject("Win", "Win", true), ScreenObject("Lose", "Lose", true)},
         {"/objects/2/components/0: VelmoScreen_GameplayHUD opens the screen 'Pause'"}},
        {"every screen carried",
         true,
         {ScreenObject("Win", "Win", true), ScreenObject("Lose", "Lose", true),
          ScreenObject("Pause", "Pause", false)},
         {}},
        {"no screen manager", false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without a manager a plain object takes its place, so the game stays at /objects/1 and
        // the HUD at /objects/2 in every case. The carried screens are appended behind them for
        // the same reason.
        json list = json::array({c.manager ? Manager() : json{{"name", "NoGUI"}}, game, hud});
        for (const json& s : c.screens) list.push_back(s);
        world.WriteScene("Level", json{{"objects", list}}.dump());
        std::vector<ContentError> errors;
        EXPECT_EQ(world.LoadScene("Level", &errors), c.errors.empty());
        // Must be fatal: the loop below indexes c.errors by the position in errors. A mismatch
        // also ends the test before the remaining cases.
        ASSERT_EQ(errors.size(), c.errors.size());
        for (size_t i = 0; i < errors.size(); ++i) {
            const std::string said = errors[i].jsonPath + ": " + errors[i].message;
            // Compares just the start of the text, so the rest of a message may be reworded
            // freely. The order of the errors is checked too.
            EXPECT_TRUE(said.starts_with(c.errors[i])) << said;
        }
    }
}
