// The player's keys and controller buttons: what the game hears for each key,
// remapping by capture with the conflicts refused, a reset, and what a file
// edited by hand may hold.

#include <gtest/gtest.h>

#include <fstream>

#include "TestWorld.h"
#include "platform/core/PreferenceStore.h"
#include "platform/input/InputBindings.h"

namespace {

using Kind = InputBindings::CaptureEnd::Kind;

// Translate answers with an action's default key, whichever key is bound to it, so code listening
// for W hears Forward from Z after the remap. Where no action is served, UpArrow passes through as
// itself, while button X gives None.
TEST(InputBindings, AKeyBoundToAnActionSpeaksForItAndItsOldKeyFallsSilent) {
    TestWorld world;
    InputBindings& b = world.engine().Service<InputBindings>();
    EXPECT_EQ(b.Translate(KeyCode::W), KeyCode::W);
    EXPECT_EQ(b.Translate(KeyCode::UpArrow), KeyCode::UpArrow);  // not an action's: as itself
    EXPECT_EQ(b.Translate(GamepadButton::A), KeyCode::E);
    EXPECT_EQ(b.Translate(GamepadButton::Start), KeyCode::Escape);
    EXPECT_EQ(b.Translate(GamepadButton::X), KeyCode::None);

    // Capture names the action and the next offered key is bound to it. A true result means the
    // capture used the press up.
    b.Capture(KeyAction::Forward);
    EXPECT_TRUE(b.OfferKey(KeyCode::Z));
    b.Capture(KeyAction::Pause);
    EXPECT_TRUE(b.OfferKey(KeyCode::P));
    EXPECT_EQ(b.Translate(KeyCode::Z), KeyCode::W);
    // W serves no action now, yet it gives None and not itself. Passed through, it would still be
    // heard as Forward.
    EXPECT_EQ(b.Translate(KeyCode::W), KeyCode::None);
    EXPECT_EQ(b.Translate(KeyCode::P), KeyCode::Escape);
    // Escape backs out of screens and adverts whatever pauses.
    EXPECT_EQ(b.Translate(KeyCode::Escape), KeyCode::Escape);
}

TEST(InputBindings, ACaptureTakesTheNextKeyAndRefusesOneThatIsTakenOrKept) {
    TestWorld world;
    InputBindings* b = &world.engine().Service<InputBindings>();
    EXPECT_FALSE(b->OfferKey(KeyCode::Z));  // no capture: the game hears it
    // The rows share one world and run in order, so forwardAfter is also what the next row starts
    // from. UpArrow comes last because it sticks: the row offering W needs Forward still on W, and
    // the restart below expects UpArrow.
    struct Case {
        KeyCode offered;
        Kind end;
        const char* heldBy;
        KeyCode forwardAfter;
    } cases[] = {
        {KeyCode::S, Kind::Refused, "Back", KeyCode::W},
        {KeyCode::F11, Kind::Refused, "", KeyCode::W},
        {KeyCode::Escape, Kind::Canceled, "", KeyCode::W},
        {KeyCode::W, Kind::Bound, "", KeyCode::W},  // its own key again
        {KeyCode::UpArrow, Kind::Bound, "", KeyCode::UpArrow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(KeyCodeName(c.offered)));
        b->Capture(KeyAction::Forward);
        EXPECT_TRUE(b->Capturing());
        EXPECT_TRUE(b->OfferKey(c.offered));
        EXPECT_FALSE(b->Capturing());
        const std::optional<InputBindings::CaptureEnd> end = b->TakeCaptureEnd();
        ASSERT_TRUE(end);
        EXPECT_EQ(end->kind, c.end);
        // heldBy names the action that already has the key, such as Back for S. It is empty for
        // F11, which is refused without being another action's key.
        EXPECT_EQ(end->heldBy, c.heldBy);
        EXPECT_EQ(b->Key(KeyAction::Forward), c.forwardAfter);
        EXPECT_FALSE(b->TakeCaptureEnd());  // told once
    }
    EXPECT_EQ(b->Key(KeyAction::Back), KeyCode::S);

    // Waiting for a controller button, keys other than Escape are swallowed and do not answer.
    b->Capture(PadAction::Use);
    EXPECT_TRUE(b->OfferKey(KeyCode::Q));
    EXPECT_TRUE(b->CapturingPad());
    EXPECT_TRUE(b->OfferButton(GamepadButton::B));  // Back's
    EXPECT_EQ(b->TakeCaptureEnd()->heldBy, "Back");
    // The refusal of B ended the capture, so X needs a new one.
    b->Capture(PadAction::Use);
    EXPECT_TRUE(b->OfferButton(GamepadButton::X));
    EXPECT_EQ(b->Translate(GamepadButton::X), KeyCode::E);
    EXPECT_EQ(b->Translate(GamepadButton::A), KeyCode::None);

    // Stored at once: a restart finds both.
    world.Restart();
    // The service is looked up again after the restart, so b is a pointer here and not a
    // reference.
    b = &world.engine().Service<InputBindings>();
    EXPECT_EQ(b->Key(KeyAction::Forward), KeyCode::UpArrow);
    EXPECT_EQ(b->Button(PadAction::Use), GamepadButton::X);
    // Left is still waiting for a key when the reset comes: ResetDefaults has to drop an open
    // capture as well as the bindings.
    b->Capture(KeyAction::Left);
    b->ResetDefaults();
    EXPECT_FALSE(b->Capturing());
    EXPECT_EQ(b->Key(KeyAction::Forward), KeyCode::W);
    EXPECT_EQ(world.engine().Prefs().GetString("KEY_Forward"), "W");
    EXPECT_EQ(world.engine().Prefs().GetString("PAD_Use"), "A");
}

TEST(InputBindings, AFileEditedByHandNeverGivesOneKeyTwoActions) {
    // Each row is a whole preferences file and the bindings expected from it. Conflicts are judged
    // on the file as a whole: alone, S for Forward collides with Back's default S and falls back
    // to W, but in the swapped row Back has moved to W, so the same S stands.
    struct Case {
        const char* file;
        KeyCode forward, back, use;
        GamepadButton padUse;
        const char* said;
    } cases[] = {
        {R"({"KEY_Forward": "S"})", KeyCode::W, KeyCode::S, KeyCode::E, GamepadButton::A,
         "KEY_Forward: 'S' is Back's key too, using W"},
        {R"({"KEY_Forward": "Q", "KEY_Use": "Q"})", KeyCode::Q, KeyCode::S, KeyCode::E,
         GamepadButton::A, "KEY_Use: 'Q' is Forward's key too, using E"},
        {R"({"KEY_Forward": "S", "KEY_Back": "W"})", KeyCode::S, KeyCode::W, KeyCode::E,
         GamepadButton::A, ""},  // swapped: fine
        {R"({"KEY_Use": "Hyper"})", KeyCode::W, KeyCode::S, KeyCode::E, GamepadButton::A,
         "KEY_Use: 'Hyper' is not a key, using E"},
        {R"({"KEY_Use": "Escape"})", KeyCode::W, KeyCode::S, KeyCode::E, GamepadButton::A,
         "KEY_Use: 'Escape' is kept for going back, using E"},
        {R"({"PAD_Use": "B"})", KeyCode::W, KeyCode::S, KeyCode::E, GamepadButton::A,
         "PAD_Use: 'B' is Back's button too, using A"},
        {R"({"PAD_Use": "Paddle"})", KeyCode::W, KeyCode::S, KeyCode::E, GamepadButton::A,
         "PAD_Use: 'Paddle' is not a controller button, using A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TestWorld world;
        // The stream is a temporary, closed at the end of this statement, so the text is written
        // out before the restart reads it.
        std::ofstream(world.PrefsPath()) << c.file;
        world.Restart();
        const InputBindings& b = world.engine().Service<InputBindings>();
        EXPECT_EQ(b.Key(KeyAction::Forward), c.forward);
        EXPECT_EQ(b.Key(KeyAction::Back), c.back);
        EXPECT_EQ(b.Key(KeyAction::Use), c.use);
        EXPECT_EQ(b.Button(PadAction::Use), c.padUse);
        // An empty said skips the log check; it does not assert that nothing was logged.
        if (*c.said) {
            EXPECT_TRUE(world.LogContains(world.PrefsPath().string() + ": " + c.said))
                << ::testing::PrintToString(world.Log());
        }
    }
}

}  // namespace
