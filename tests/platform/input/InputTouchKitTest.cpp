// The touch-input kit: keys by code and by name, named buttons held by an
// on-screen press or a bound input, and the cursor state kept for the front end.

#include <gtest/gtest.h>

#include "TestWorld.h"
#include "platform/input/Input.h"
#include "platform/input/TouchInputKit.h"

namespace {

class InputTouchKitTest : public ::testing::Test {
protected:
    // Declared first because both references below come from its engine. They share that engine,
    // so what is fed to `in` is what the kit reads.
    TestWorld world;
    TouchInputKit& kit = world.engine().Service<TouchInputKit>();
    Input& in = world.engine().Service<Input>();
};

TEST_F(InputTouchKitTest, KeyHeldByCodeAndByName) {
    in.FeedKeyDown(KeyCode::Escape);
    world.Frames(1);
    EXPECT_TRUE(kit.GetKey(KeyCode::Escape));
    EXPECT_TRUE(kit.GetKey("escape"));
    EXPECT_TRUE(kit.GetKey("Escape"));
    EXPECT_FALSE(kit.GetKey(KeyCode::Space));
    EXPECT_FALSE(kit.GetKey("no such key"));
    // KeyCodeFromName answers None for an unknown name, so None itself must never read as held.
    EXPECT_FALSE(kit.GetKey("None"));
    in.FeedKeyUp(KeyCode::Escape);
    world.Frames(1);
    EXPECT_FALSE(kit.GetKey("Escape"));
}

TEST_F(InputTouchKitTest, AimHeldByOnScreenButtonOrRightMouseButton) {
    world.Frames(1);
    EXPECT_FALSE(kit.GetButton("Aim"));

    // An on-screen press counts at once, with no frame run in between, while the mouse and key
    // feeds below show only after Frames.
    kit.PressVirtualButton("Aim");
    EXPECT_TRUE(kit.GetButton("Aim"));
    EXPECT_FALSE(kit.GetButton("Fire"));
    kit.ReleaseVirtualButton("Aim");
    EXPECT_FALSE(kit.GetButton("Aim"));

    // No binding is made before this, so the right button holds Aim by default.
    in.FeedMouseButtonDown(MouseButton::Right);
    world.Frames(1);
    EXPECT_TRUE(kit.GetButton("Aim"));
    in.FeedMouseButtonUp(MouseButton::Right);
    world.Frames(1);
    EXPECT_FALSE(kit.GetButton("Aim"));

    kit.BindButton("Aim", KeyCode::LeftShift);
    in.FeedKeyDown(KeyCode::LeftShift);
    world.Frames(1);
    EXPECT_TRUE(kit.GetButton("Aim"));
}

TEST_F(InputTouchKitTest, CursorStateIsTheOneTheFrontEndReads) {
    EXPECT_EQ(kit.CursorLockState(), CursorLockMode::None);
    EXPECT_TRUE(kit.CursorVisible());
    kit.SetCursorLockState(CursorLockMode::Locked);
    kit.SetCursorVisible(false);
    EXPECT_EQ(in.Cursor().lockState, CursorLockMode::Locked);
    EXPECT_FALSE(in.Cursor().visible);
    // Written behind the kit's back: if the kit kept a copy of the cursor state instead of using
    // the input's own, it would still answer Locked here.
    in.Cursor().lockState = CursorLockMode::Confined;
    EXPECT_EQ(kit.CursorLockState(), CursorLockMode::Confined);
}

}  // namespace
