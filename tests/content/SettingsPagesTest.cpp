// The shipped settings screen and its two pages, pressed as a player would
// (through hit-testing): every setting says its new value at once, is stored,
// and is shown again after a restart; a key is remapped on screen, a key held
// by another action is refused there, and Reset brings the defaults back.

#include <gtest/gtest.h>

#include <set>

#include "TestWorld.h"
#include "platform/core/PreferenceStore.h"
#include "platform/input/Input.h"
#include "platform/input/InputBindings.h"
#include "platform/scene/PlayerSettings.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/UIText.h"
#include "services/GameSettings.h"
#include "ui/Velmo_GUIManager.h"
#include "ui/Velmo_SettingChoice.h"

namespace {

// Fixture for a whole game world with the real content. The helpers name scene objects by path:
// Press acts on them, Text and Chosen read back what is displayed. Boot brings the world to the
// main screen, and has to be called again after world.Restart().
class SettingsPages : public ::testing::Test {
protected:
    SettingsPages() : world(TestWorld::Options{.realContent = true}) { Boot(); }

    // A separate void function because ASSERT_TRUE cannot be used in a constructor. A fatal
    // failure during construction keeps the test body from running; in the call after a restart it
    // ends just Boot.
    void Boot() {
        // Set ahead of the scene load, and again on each Boot. The FullScreen row is hidden on
        // Android, so the presses on it need a desktop platform.
        world.engine().App().platform = RuntimePlatform::LinuxPlayer;
        ASSERT_TRUE(world.LoadScene("MainMenu"));
        world.RunFor(1.0);
        Gui().OpenScreenExplicitly(VelmoScreenName::Main);
        world.RunFor(1.0);
    }

    // Looked up on each call, so no test holds on to a manager across a restart. The instance must
    // exist, which means after Boot has loaded the menu.
    static Velmo_GUIManager& Gui() { return *Velmo_GUIManager::Instance.Get(); }

    // A pointer down and up in the middle of the object's rectangle.
    void Press(const std::string& path) {
        // The object must exist and be active. A failed assertion leaves Press alone, and the
        // calling test goes on to its next check.
        SceneObject* o = world.FindPath(path);
        ASSERT_NE(o, nullptr) << path;
        ASSERT_TRUE(o->ActiveInHierarchy()) << path;
        const UIRect* r = o->GetComponent<UIRect>();
        const float s = r->GetCanvas()->ScaleFactor();
        // The rectangle is in canvas units and the pointer in screen pixels: a centre of (100, 50)
        // at a scale of 1.5 is pressed at (150, 75).
        const Vector2 at = r->CanvasRect().Center() * s;
        Canvas::PointerDown(at);
        Canvas::PointerUp(at);
        // One frame passes so that a caller can check the result straight after the press.
        world.Frames(1);
    }

    std::string Text(const std::string& path) {
        // A missing object or text yields "(none)", so the comparison fails with a readable
        // message instead of a crash.
        SceneObject* o = world.FindPath(path);
        return o && o->GetComponent<UIText>() ? o->GetComponent<UIText>()->text : "(none)";
    }

    bool Chosen(const std::string& path) {
        // The component's state and both marks must agree, so a choice that is set but still drawn
        // as unset counts as not chosen. The path and its two child marks must exist.
        return world.FindPath(path)->GetComponent<Velmo_SettingChoice>()->IsChosen() &&
               world.FindPath(path + "/Chosen")->ActiveInHierarchy() &&
               !world.FindPath(path + "/NotChosen")->ActiveInHierarchy();
    }

    // Goes by way of the main menu's Settings button, which must be active. To switch pages from
    // the settings screen, press the page's button directly, as the restart check below does.
    void OpenPage(const char* button) {
        Press("Canvas/MainMenu/Content/Settings");
        ASSERT_EQ(Gui().currentScreenName(), VelmoScreenName::Settings);
        Press(std::string("Canvas/Settings/Content/Panel/Pages/") + button);
    }

    TestWorld world;
};

// The prefixes end in a slash so a row's name can follow. They are plain character pointers, so
// one side of a + must be made a std::string first.
constexpr const char* kLook = "Canvas/Controls/Content/Panel/Look/";
constexpr const char* kKeys = "Canvas/Controls/Content/Panel/Keys/";
constexpr const char* kRows = "Canvas/Accessibility/Content/Panel/Rows/";

TEST_F(SettingsPages, EveryControlSaysItsNewValueAtOnceAndAfterARestart) {
    OpenPage("Controls");
    ASSERT_EQ(Gui().currentScreenName(), VelmoScreenName::Controls);
    const std::string look = kLook;
    EXPECT_EQ(Text(look + "Sensitivity/Value"), "1×");
    EXPECT_EQ(Text(look + "FieldOfView/Value"), "60°");
    EXPECT_TRUE(Chosen(look + "Invert/Choice0"));
    Press(look + "Sensitivity/Plus");
    Press(look + "Sensitivity/Plus");
    // Two presses together add 0.5 to the starting 1.
    EXPECT_EQ(Text(look + "Sensitivity/Value"), "1.5×");
    Press(look + "FieldOfView/Minus");
    EXPECT_EQ(Text(look + "FieldOfView/Value"), "55°");
    Press(look + "Invert/Choice1");
    EXPECT_TRUE(Chosen(look + "Invert/Choice1"));
    EXPECT_FALSE(Chosen(look + "Invert/Choice0"));
    Press(look + "FullScreen/Choice1");
    EXPECT_TRUE(world.engine().Service<PlayerSettings>().IsOn(PlayerSetting::FullScreen));
    // At the 5° step seen above, the first press goes from 55° to 50° and the other nine must
    // change nothing.
    for (int i = 0; i < 10; ++i) Press(look + "FieldOfView/Minus");
    EXPECT_EQ(Text(look + "FieldOfView/Value"), "50°");  // the end of its range
    Press("Canvas/Controls/Content/Panel/Back");
    EXPECT_EQ(Gui().currentScreenName(), VelmoScreenName::Settings);

    OpenPage("Accessibility");
    const std::string rows = kRows;
    EXPECT_TRUE(Chosen(rows + "TextSize/Choice0"));
    EXPECT_FLOAT_EQ(UIText::TextScale(), 1.0f);
    Press(rows + "TextSize/Choice2");
    EXPECT_FLOAT_EQ(UIText::TextScale(), 1.5f);  // every text is drawn larger from now on
    EXPECT_TRUE(Chosen(rows + "TextSize/Choice2"));
    EXPECT_FALSE(Chosen(rows + "TextSize/Choice0"));
    for (const char* row : {"Captions", "Highlight", "ReduceMotion", "TimedTasks"}) {
        Press(rows + row + "/Choice1");
        EXPECT_TRUE(Chosen(rows + row + "/Choice1")) << row;
    }

    // The screens are built anew here, so the values below can come only from what was stored.
    world.Restart();
    Boot();
    OpenPage("Controls");
    EXPECT_EQ(Text(look + "Sensitivity/Value"), "1.5×");
    EXPECT_EQ(Text(look + "FieldOfView/Value"), "50°");
    EXPECT_TRUE(Chosen(look + "Invert/Choice1"));
    EXPECT_TRUE(Chosen(look + "FullScreen/Choice1"));
    Press("Canvas/Controls/Content/Panel/Back");
    Press("Canvas/Settings/Content/Panel/Pages/Accessibility");
    EXPECT_TRUE(Chosen(rows + "TextSize/Choice2"));
    for (const char* row : {"Captions", "Highlight", "ReduceMotion", "TimedTasks"})
        EXPECT_TRUE(Chosen(rows + row + "/Choice1")) << row;
    const PreferenceStore& prefs = world.engine().Prefs();
    // Read by raw key, because the checks through the screen would still pass if a key were
    // renamed on both the saving and the loading side, while players' saved choices were lost.
    EXPECT_EQ(prefs.GetInt("HOLD_TO_USE"), 1);
    EXPECT_EQ(prefs.GetInt("HIGHLIGHT_STYLE"), 1);
}

TEST_F(SettingsPages, AKeyIsRemappedOnScreenATakenOneRefusedAndResetBringsTheDefaults) {
    OpenPage("Controls");
    // Used only up to the restart below; the checks after it go through the screen and the
    // preferences.
    InputBindings& bindings = world.engine().Service<InputBindings>();
    const std::string keys = kKeys;
    EXPECT_EQ(Text(keys + "Forward/Key/Label"), "W");
    EXPECT_EQ(Text(keys + "Pause/Key/Label"), "Esc");
    EXPECT_EQ(Text(std::string(kLook) + "PadPause/Key/Label"), "Start");

    Press(keys + "Forward/Key");
    EXPECT_EQ(Text(keys + "Forward/Key/Label"), "…");
    EXPECT_EQ(Text(keys + "Status"), "Press a key for Forward. Esc cancels.");
    // What the front end does with the next key the player presses.
    EXPECT_TRUE(bindings.OfferKey(KeyCode::UpArrow));
    // The label and the status line are read one frame after the key is offered.
    world.Frames(1);
    EXPECT_EQ(Text(keys + "Forward/Key/Label"), "↑");
    EXPECT_EQ(Text(keys + "Status"), "Forward is now ↑.");

    Press(keys + "Use/Key");
    // The offer returns true although the key is refused: the waiting row takes the key either
    // way, and Use keeps E.
    EXPECT_TRUE(bindings.OfferKey(KeyCode::S));
    world.Frames(1);
    EXPECT_EQ(Text(keys + "Status"), "S is already used for Back.");
    EXPECT_EQ(Text(keys + "Use/Key/Label"), "E");
    EXPECT_EQ(bindings.Key(KeyAction::Use), KeyCode::E);

    // The controller rows lie under Look, but their messages appear in the status line under Keys.
    Press(std::string(kLook) + "PadUse/Key");
    EXPECT_EQ(Text(keys + "Status"), "Press a controller button for Use. Esc cancels.");
    EXPECT_TRUE(bindings.OfferButton(GamepadButton::Y));
    world.Frames(1);
    EXPECT_EQ(Text(std::string(kLook) + "PadUse/Key/Label"), "Y");

    // Leaving the page while a key is awaited gives it up: the key goes to the game again.
    Press(keys + "Left/Key");
    Press("Canvas/Controls/Content/Panel/Back");
    // With nothing waiting, OfferKey returns false, which leaves Q to the game.
    EXPECT_FALSE(bindings.Capturing());
    EXPECT_FALSE(bindings.OfferKey(KeyCode::Q));

    world.Restart();
    Boot();
    OpenPage("Controls");
    EXPECT_EQ(Text(keys + "Forward/Key/Label"), "↑");
    EXPECT_EQ(Text(std::string(kLook) + "PadUse/Key/Label"), "Y");
    Press("Canvas/Controls/Content/Panel/Reset");
    EXPECT_EQ(Text(keys + "Forward/Key/Label"), "W");
    EXPECT_EQ(Text(std::string(kLook) + "PadUse/Key/Label"), "A");
    EXPECT_EQ(Text(keys + "Status"), "Keys and buttons are back to their defaults.");
    // Reset writes the default into the store, so the key holds "W" and not the earlier remapping.
    EXPECT_EQ(world.engine().Prefs().GetString("KEY_Forward"), "W");
}

TEST_F(SettingsPages, TheFullScreenRowShowsOnlyInADesktopWindow) {
    // Upright too, where its part of the page is the one that shows it.
    for (const Vector2 window : {Vector2{1280, 720}, Vector2{720, 1280}})
        for (const auto& [platform, shown] : {std::pair{RuntimePlatform::LinuxPlayer, true},
                                              std::pair{RuntimePlatform::Android, false}}) {
            Canvas::SetScreenSize(window);
            // The platform is set before the page opens, and Back closes it at the end of each
            // round, so each of the four combinations gets a fresh opening.
            world.engine().App().platform = platform;
            Gui().OpenScreenExplicitly(VelmoScreenName::Controls);
            world.Frames(2);
            EXPECT_EQ(world.FindPath(std::string(kLook) + "FullScreen")->ActiveInHierarchy(), shown)
                << window.x << "x" << window.y;
            Gui().Back();
            world.RunFor(0.5);
        }
}

// Upright, the controls page shows a part at a time: every control of the page lies on
// one of them, the buttons and the arrow keys step between them, stepping away gives up a
// key that waits, turning the window keeps the part, and each opening starts at the first.
TEST_F(SettingsPages, UprightTheControlsPageStepsThroughItsParts) {
    const std::string panel = "Canvas/Controls/Content/Panel/";
    // Collects the paths of the active buttons below the panel. The two paging buttons are left
    // out because they appear only upright and would spoil the comparison with landscape.
    auto shownControls = [&] {
        std::set<std::string> out;
        world.engine().ForEachObject([&](SceneObject& o) {
            // Searching backwards from position 0 can match only at the start, so this tests for
            // the prefix.
            if (o.Path().rfind(panel, 0) == 0 && o.ActiveInHierarchy() &&
                o.GetComponent<UIButton>() && o.name != "PreviousPage" && o.name != "NextPage")
                out.insert(o.Path());
        });
        return out;
    };
    auto shown = [&](const std::string& path) {
        return world.FindPath(panel + path)->ActiveInHierarchy();
    };
    auto part = [&] { return Text(panel + "PageIndicator"); };

    Gui().OpenScreenExplicitly(VelmoScreenName::Controls);
    world.Frames(2);
    // The reference set: landscape shows the whole page at once, and the three upright parts
    // together must add up to exactly this.
    const std::set<std::string> landscape = shownControls();
    EXPECT_FALSE(shown("PageIndicator"));
    EXPECT_FALSE(shown("NextPage"));

    // The window turns while the page is open, so the layout has to follow without a new opening.
    Canvas::SetScreenSize({720, 1280});
    world.Frames(1);
    EXPECT_EQ(part(), "1 / 3");
    EXPECT_FALSE(shown("PreviousPage"));
    EXPECT_TRUE(shown("Look/Sensitivity"));
    EXPECT_FALSE(shown("Keys/Forward"));
    std::set<std::string> onSomePart = shownControls();
    // Strictly fewer, or the first part would be showing the whole page.
    EXPECT_LT(onSomePart.size(), landscape.size());

    Press(panel + "NextPage");
    EXPECT_EQ(part(), "2 / 3");
    EXPECT_FALSE(shown("Look/Sensitivity"));
    EXPECT_TRUE(shown("Keys/Forward"));
    EXPECT_TRUE(shown("PreviousPage"));
    for (const std::string& p : shownControls()) onSomePart.insert(p);

    InputBindings& bindings = world.engine().Service<InputBindings>();
    // Leaves a key waiting on purpose, so that the step to the next part has something to give up.
    Press(panel + "Keys/Forward/Key");
    EXPECT_TRUE(bindings.Capturing());
    Press(panel + "NextPage");
    EXPECT_EQ(part(), "3 / 3");
    EXPECT_FALSE(bindings.Capturing());
    EXPECT_FALSE(shown("NextPage"));
    EXPECT_TRUE(shown("Look/PadUse"));
    EXPECT_TRUE(shown("Keys/Status"));  // the status line serves both the keys and the buttons
    for (const std::string& p : shownControls()) onSomePart.insert(p);
    // Equality works both ways: it fails for a control that no part shows and for one that appears
    // only upright.
    EXPECT_EQ(onSomePart, landscape);

    // A full stroke, down and up with a frame after each, must step back exactly one part, from 3
    // to 2.
    Input::Current().FeedKeyDown(KeyCode::LeftArrow);
    world.Frames(1);
    Input::Current().FeedKeyUp(KeyCode::LeftArrow);
    world.Frames(1);
    EXPECT_EQ(part(), "2 / 3");

    // Turned on the second part, not the first, so that a reset to the start would show up after
    // turning back.
    Canvas::SetScreenSize({1280, 720});
    world.Frames(1);
    EXPECT_EQ(shownControls(), landscape);
    EXPECT_FALSE(shown("PreviousPage"));
    EXPECT_FALSE(shown("PageIndicator"));
    Canvas::SetScreenSize({720, 1280});
    world.Frames(1);
    EXPECT_EQ(part(), "2 / 3");
    EXPECT_TRUE(shown("Keys/Forward"));

    // Closed while on part 2, so "1 / 3" afterwards proves that opening resets the part, unlike
    // turning the window.
    Press(panel + "Back");
    world.RunFor(0.5);
    Gui().OpenScreenExplicitly(VelmoScreenName::Controls);
    world.Frames(2);
    EXPECT_EQ(part(), "1 / 3");
    EXPECT_TRUE(shown("Look/Sensitivity"));
}

}  // namespace
