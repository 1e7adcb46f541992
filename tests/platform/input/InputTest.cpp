// The input snapshot: what is fed between frames becomes visible at the next
// frame's start and holds for that frame; per-frame values then clear.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestWorld.h"
#include "platform/input/Input.h"
#include "platform/scene/TypeBuilder.h"

namespace {

// Records what Update sees, to pin down when the snapshot is taken.
class TestInputReader : public Component {
public:
    // One entry for each Update, so an index counts the frames since the component was added.
    std::vector<bool> eDown;
    void Update() override { eDown.push_back(Input::Current().GetKeyDown(KeyCode::E)); }
};
VELMO_REGISTER_COMPONENT(TestInputReader);

class InputTest : public ::testing::Test {
protected:
    // Must stay above `in`: members are set up in the order they are declared, and `in` refers to
    // a service of this world's engine.
    TestWorld world;
    Input& in = world.engine().Service<Input>();
    void Frame() { world.Frames(1); }
};

struct SwitchReading {
    bool held, pressed, released;
};

// Checks the three readings of one key together. A failure is reported at a line in here, so the
// trace with `when` is what tells which call it came from.
void ExpectKey(const Input& in, KeyCode key, SwitchReading want, const char* when) {
    SCOPED_TRACE(when);
    EXPECT_EQ(in.GetKey(key), want.held);
    EXPECT_EQ(in.GetKeyDown(key), want.pressed);
    EXPECT_EQ(in.GetKeyUp(key), want.released);
}

TEST_F(InputTest, KeyIsPressedForOneFrameHeldUntilReleasedThenReleasedForOneFrame) {
    in.FeedKeyDown(KeyCode::W);
    ExpectKey(in, KeyCode::W, {false, false, false}, "fed, before the frame");
    Frame();
    ExpectKey(in, KeyCode::W, {true, true, false}, "first frame");
    // The key is still down, so this second press must not make GetKeyDown true again; only a
    // release followed by a new press may.
    in.FeedKeyDown(KeyCode::W);  // auto-repeat
    Frame();
    ExpectKey(in, KeyCode::W, {true, false, false}, "second frame, repeat ignored");
    in.FeedKeyUp(KeyCode::W);
    Frame();
    ExpectKey(in, KeyCode::W, {false, false, true}, "release frame");
    Frame();
    ExpectKey(in, KeyCode::W, {false, false, false}, "after");
    ExpectKey(in, KeyCode::S, {false, false, false}, "another key");
}

TEST_F(InputTest, TapBetweenTwoFramesIsSeenInTheNextFrame) {
    in.FeedKeyDown(KeyCode::Space);
    in.FeedKeyUp(KeyCode::Space);
    in.FeedMouseButtonDown(MouseButton::Left);
    in.FeedMouseButtonUp(MouseButton::Left);
    Frame();
    // The key is already up when the frame starts, yet it reads as held for that frame too. Code
    // that only polls GetKey would otherwise miss a tap shorter than a frame.
    ExpectKey(in, KeyCode::Space, {true, true, true}, "tap frame");
    EXPECT_TRUE(in.GetMouseButton(MouseButton::Left));
    EXPECT_TRUE(in.GetMouseButtonDown(MouseButton::Left));
    EXPECT_TRUE(in.GetMouseButtonUp(MouseButton::Left));
    Frame();
    ExpectKey(in, KeyCode::Space, {false, false, false}, "next frame");
    EXPECT_FALSE(in.GetMouseButton(MouseButton::Left));
    EXPECT_FALSE(in.GetMouseButtonUp(MouseButton::Left));
}

TEST_F(InputTest, UpdateOfTheFrameSeesWhatWasFedBeforeIt) {
    SceneObject* o = world.engine().CreateObject("Reader");
    auto* reader = o->AddComponent<TestInputReader>();
    Frame();
    in.FeedKeyDown(KeyCode::E);
    Frame();
    Frame();
    // The first frame ran before the press and the third comes after its one frame. The press
    // shows in the very next Update, so the snapshot has to be taken before components update;
    // taken after them, it would show one entry later.
    EXPECT_EQ(reader->eDown, (std::vector<bool>{false, true, false}));
}

TEST_F(InputTest, TouchGoesThroughBeganMovedStationaryEnded) {
    in.FeedTouchBegan(7, {100, 100});
    Frame();
    ASSERT_EQ(in.TouchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(in.GetTouch(0).fingerId, 7);
    EXPECT_EQ(in.GetTouch(0).deltaPosition, Vector2(0, 0));

    in.FeedTouchMoved(7, {104, 98});
    // The delta runs from the last frame's position to the newest one: (100, 100) to (110, 95)
    // gives (10, -5). The point between, (104, 98), is never seen by a reader.
    in.FeedTouchMoved(7, {110, 95});  // moves add up to the frame's movement
    Frame();
    ASSERT_EQ(in.TouchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(in.GetTouch(0).position, Vector2(110, 95));
    EXPECT_EQ(in.GetTouch(0).deltaPosition, Vector2(10, -5));

    // Nothing is fed for the finger here, but it is still down, so it stays in the list as
    // Stationary instead of dropping out.
    Frame();
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(in.GetTouch(0).deltaPosition, Vector2(0, 0));

    // A lift may carry a last bit of movement: 110 to 112 is reported as a delta of 2 in the Ended
    // frame itself.
    in.FeedTouchEnded(7, {112, 95});
    Frame();
    ASSERT_EQ(in.TouchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(in.GetTouch(0).deltaPosition, Vector2(2, 0));

    Frame();
    EXPECT_EQ(in.TouchCount(), 0);
}

// A touch has a single phase in a frame, so unlike a key tap, which shows pressed and released at
// once, a quick touch is spread over two frames. Began comes first and Ended is kept back for the
// next, so a reader that waits for either one gets it.
TEST_F(InputTest, QuickTouchReadsBeganThenEnded) {
    in.FeedTouchBegan(1, {5, 5});
    in.FeedTouchEnded(1, {5, 5});
    Frame();
    ASSERT_EQ(in.TouchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Began);
    Frame();
    ASSERT_EQ(in.TouchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Ended);
    Frame();
    EXPECT_EQ(in.TouchCount(), 0);
}

TEST_F(InputTest, TouchesKeepTheOrderTheirFingersWentDown) {
    in.FeedTouchBegan(20, {1, 1});
    in.FeedTouchBegan(10, {2, 2});
    Frame();
    // Neither the finger ids (20, 10, 30) nor the kind of change decides the order. The ended
    // finger keeps index 0 for its last frame; then the others move down, finger 10 from index 1
    // to 0. An index is therefore good for one frame only, and fingerId is what follows a finger.
    in.FeedTouchEnded(20, {1, 1});
    in.FeedTouchMoved(10, {3, 2});
    in.FeedTouchBegan(30, {9, 9});
    Frame();
    ASSERT_EQ(in.TouchCount(), 3);
    EXPECT_EQ(in.GetTouch(0).fingerId, 20);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(in.GetTouch(1).fingerId, 10);
    EXPECT_EQ(in.GetTouch(1).phase, TouchPhase::Moved);
    EXPECT_EQ(in.GetTouch(2).fingerId, 30);
    EXPECT_EQ(in.GetTouch(2).phase, TouchPhase::Began);
    Frame();
    ASSERT_EQ(in.TouchCount(), 2);
    EXPECT_EQ(in.GetTouch(0).fingerId, 10);
    EXPECT_EQ(in.GetTouch(1).fingerId, 30);
}

TEST_F(InputTest, OddTouchFeedsAreTakenSafely) {
    in.FeedTouchMoved(3, {50, 50});  // never began: a new touch
    in.FeedTouchCanceled(99);        // unknown: nothing
    Frame();
    ASSERT_EQ(in.TouchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Began);
    // With one touch in the list, index 1 is already past the end. Such an index gives a
    // placeholder with finger -1 and phase Canceled, which reads as no live touch.
    for (int index : {-1, 1, 1000}) {
        const Touch none = in.GetTouch(index);
        EXPECT_EQ(none.fingerId, -1) << index;
        EXPECT_EQ(none.phase, TouchPhase::Canceled) << index;
    }
    // A hundred more fingers on top of the one already down: the count stops at maxTouches and
    // does not grow with what is fed.
    for (int64_t id = 100; id < 200; ++id) in.FeedTouchBegan(id, {0, 0});
    Frame();
    EXPECT_EQ(in.TouchCount(), static_cast<int>(Input::maxTouches));
}

TEST_F(InputTest, FocusLostReleasesKeysButtonsTouchesAndStick) {
    in.FeedKeyDown(KeyCode::A);
    in.FeedMouseButtonDown(MouseButton::Right);
    in.FeedTouchBegan(1, {0, 0});
    in.FeedStick(GamepadStick::Left, {1, 0});
    Frame();
    in.FeedFocusLost();
    Frame();
    // The key was never fed a release, but losing focus makes one, so it reads as released for one
    // frame and does not stick. The touch ends as Canceled, not Ended, so it can be told from a
    // real lift.
    ExpectKey(in, KeyCode::A, {false, false, true}, "after focus lost");
    EXPECT_FALSE(in.GetMouseButton(MouseButton::Right));
    ASSERT_EQ(in.TouchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Canceled);
    EXPECT_EQ(in.GetAxis("Horizontal"), 0.0f);
    Frame();
    EXPECT_EQ(in.TouchCount(), 0);
}

TEST(InputAxes, MovementFromKeysArrowsAndStick) {
    struct Case {
        std::vector<KeyCode> keys;
        Vector2 stick;
        Vector2 want;
    };
    const std::vector<Case> cases = {
        {{}, {}, {0, 0}},
        {{KeyCode::W}, {}, {0, 1}},
        {{KeyCode::S, KeyCode::A}, {}, {-1, -1}},
        {{KeyCode::RightArrow, KeyCode::UpArrow}, {}, {1, 1}},
        {{KeyCode::A, KeyCode::D}, {}, {0, 0}},
        {{KeyCode::LeftArrow, KeyCode::A}, {}, {-1, 0}},
        {{}, {0.5f, -0.25f}, {0.5f, -0.25f}},
        {{KeyCode::D}, {0.5f, 0}, {1, 0}},  // keys and stick add, within -1..1
        {{}, {3.0f, -4.0f}, {1, -1}},       // a stick is never past full
    };
    for (const Case& c : cases) {
        // The keys are never released, so each case needs a world of its own; a shared one would
        // carry held keys into the next case.
        TestWorld fresh;
        Input& i = fresh.engine().Service<Input>();
        for (KeyCode k : c.keys) i.FeedKeyDown(k);
        i.FeedStick(GamepadStick::Left, c.stick);
        fresh.Frames(1);
        // Each axis is summed and then limited by itself: D with the stick at 0.5 makes 1.5, read
        // as 1, and the stick (3, -4) reads (1, -1), not a vector scaled to length one. Two keys
        // for the same direction count once, and opposite keys cancel to 0.
        EXPECT_FLOAT_EQ(i.GetAxis("Horizontal"), c.want.x) << c.keys.size() << " keys";
        EXPECT_FLOAT_EQ(i.GetAxis("Vertical"), c.want.y) << c.keys.size() << " keys";
        EXPECT_EQ(i.Movement(), Vector2(i.GetAxis("Horizontal"), i.GetAxis("Vertical")));
    }
}

TEST_F(InputTest, MouseAxesFollowThisFrameOnly) {
    in.FeedMouseMotion({10, 10}, {4, 1});
    in.FeedMouseMotion({16, 8}, {6, -2});
    in.FeedMouseWheel(1);
    in.FeedMouseWheel(1);
    Frame();
    // Motions fed in one frame add up and are scaled by 0.1: 4 + 6 = 10 reads 1.0, and 1 - 2 = -1
    // reads -0.1. Two wheel steps likewise read 0.2. MouseDelta keeps the unscaled sum.
    EXPECT_FLOAT_EQ(in.GetAxis("Mouse X"), 1.0f);
    EXPECT_FLOAT_EQ(in.GetAxis("Mouse Y"), -0.1f);
    EXPECT_FLOAT_EQ(in.GetAxis("Mouse ScrollWheel"), 0.2f);
    EXPECT_EQ(in.MousePosition(), Vector2(16, 8));
    EXPECT_EQ(in.MouseDelta(), Vector2(10, -1));
    Frame();
    EXPECT_EQ(in.GetAxis("Mouse X"), 0.0f);
    EXPECT_EQ(in.GetAxis("Mouse ScrollWheel"), 0.0f);
    // The position is a state, not a per-frame value, so it stays where the last motion left it
    // while the axes fall back to 0.
    EXPECT_EQ(in.MousePosition(), Vector2(16, 8));
}

TEST_F(InputTest, FirstTouchStandsInForTheMouseWhenTheMouseIsStill) {
    in.FeedTouchBegan(1, {0, 0});
    in.FeedTouchBegan(2, {50, 0});
    Frame();
    in.FeedTouchMoved(1, {20, 10});
    in.FeedTouchMoved(2, {0, 0});
    Frame();
    // Finger 1 moved (20, 10), which the same 0.1 turns into (2, 1). Finger 2 moved 50 to the left
    // in the same frame and must not be added.
    EXPECT_FLOAT_EQ(in.GetAxis("Mouse X"), 2.0f);
    EXPECT_FLOAT_EQ(in.GetAxis("Mouse Y"), 1.0f);
    EXPECT_EQ(in.LookDelta(), Vector2(2.0f, 1.0f));

    in.FeedTouchMoved(1, {40, 10});
    in.FeedMouseMotion({0, 0}, {-5, 0});  // a real mouse wins
    Frame();
    // The finger's 20 would read 2.0. The result is -0.5, from the mouse's -5 alone, so the two
    // sources are never summed.
    EXPECT_FLOAT_EQ(in.GetAxis("Mouse X"), -0.5f);

    in.touchesDriveMouse = false;
    in.FeedTouchMoved(1, {60, 10});
    Frame();
    EXPECT_EQ(in.GetAxis("Mouse X"), 0.0f);
}

TEST_F(InputTest, UnknownAxisReadsZeroAndIsLoggedOnce) {
    // The axis is read twice below, but only one line may name it: code that asks for a wrong name
    // in every frame would otherwise flood the log.
    Frame();
    EXPECT_EQ(in.GetAxis("Jump"), 0.0f);
    EXPECT_EQ(in.GetAxis("Jump"), 0.0f);
    int lines = 0;
    for (const std::string& l : world.Log())
        if (l.find("'Jump'") != std::string::npos) ++lines;
    EXPECT_EQ(lines, 1);
}

TEST(InputKeyNames, NamesRoundTripAnyCaseAndUnknownIsNone) {
    // Covers new codes as they are added before Count. If two codes shared a name, that name could
    // lead back to only one of them, and the other would fail here.
    for (int k = 1; k < static_cast<int>(KeyCode::Count); ++k) {
        const auto key = static_cast<KeyCode>(k);
        EXPECT_EQ(KeyCodeFromName(KeyCodeName(key)), key) << KeyCodeName(key);
    }
    EXPECT_EQ(KeyCodeFromName("escape"), KeyCode::Escape);
    EXPECT_EQ(KeyCodeFromName("F11"), KeyCode::F11);
    EXPECT_EQ(KeyCodeFromName("ENTER"), KeyCode::Enter);
    // A name has to match whole apart from its case; a shortened form is unknown.
    EXPECT_EQ(KeyCodeFromName("Esc"), KeyCode::None);
    EXPECT_EQ(KeyCodeFromName(""), KeyCode::None);
    EXPECT_EQ(KeyCodeName(KeyCode::Count), "None");
}

}  // namespace
