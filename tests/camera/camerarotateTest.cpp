// The recoil-tilt camera: recoil raises the tilt within limits, Escape flips
// the pause toggle every frame it is held, the cursor is unlocked every
// frame, and the aiming button picks the sensitivity.

#include <gtest/gtest.h>

#include "TestWorld.h"
#include "camera/camerarotate.h"
#include "platform/core/Reflection.h"
#include "platform/input/Input.h"
#include "platform/input/TouchInputKit.h"

namespace {

// A camera object with a yaw of 30 degrees, which the tests use to see that recoil leaves the yaw
// alone. The constructor runs one frame, so the component has started and a frame time of 1/60 s
// is known before a test calls dorecoil.
struct Tilt {
    TestWorld world;
    Input& in = world.engine().Service<Input>();
    TouchInputKit& kit = world.engine().Service<TouchInputKit>();
    SceneObject* object = nullptr;
    camerarotate* rot = nullptr;
    Tilt() {
        object = world.engine().CreateObject("Gun Camera");
        object->transform.localRotation = Quaternion::Euler(0, 30, 0);
        rot = object->AddComponent<camerarotate>();
        world.Frames(1);
    }
    // Wrapped, so that an Euler angle of 359 reads as -1. The sign is opposite to RotationY: a
    // recoil of +1 degree shows as a tilt of -1.
    float LocalTilt() const { return Mathf::WrapAngle(object->transform.LocalEulerAngles().x); }
    float LocalYaw() const { return Mathf::WrapAngle(object->transform.LocalEulerAngles().y); }
};

TEST(camerarotate, RecoilOfThreeOverASixtiethRaisesTheTiltByOneDegreeAndStopsAtTheLimit) {
    Tilt t;
    t.rot->dorecoil(3.0f);
    // The call changes the angle at once; the transform follows only in the next frame.
    EXPECT_NEAR(t.rot->RotationY(), 1.0f, 1e-4f);
    t.world.Frames(1);
    EXPECT_NEAR(t.LocalTilt(), -1.0f, 1e-3f);
    EXPECT_NEAR(t.LocalYaw(), 30.0f, 1e-3f);
    // 100 more steps of 1 degree would reach 101, so the limit of 70 has to hold.
    for (int i = 0; i < 100; ++i) {
        t.object->SendMessage("dorecoil", Value(3.0f));  // as scene data calls it
        t.world.Frames(1);
    }
    EXPECT_FLOAT_EQ(t.rot->RotationY(), 70.0f);
    EXPECT_NEAR(t.LocalTilt(), -70.0f, 1e-3f);
    EXPECT_NEAR(t.LocalYaw(), 30.0f, 1e-3f);
    // From 70 it takes 140 steps down to reach -70; the other 60 push against the lower limit.
    for (int i = 0; i < 200; ++i) {
        t.rot->dorecoil(-3.0f);
        t.world.Frames(1);
    }
    EXPECT_FLOAT_EQ(t.rot->RotationY(), -70.0f);
    EXPECT_NEAR(t.LocalTilt(), 70.0f, 1e-3f);
}

TEST(camerarotate, HoldingEscapeFlipsStopOnEveryFrame) {
    for (int held = 1; held <= 4; ++held) {
        SCOPED_TRACE(held);
        // A new fixture for each count, so the toggle starts unset.
        Tilt t;
        t.in.FeedKeyDown(KeyCode::Escape);
        for (int i = 0; i < held; ++i) {
            t.world.Frames(1);
            // The first held frame stops, the second resumes, and so on: three held frames give
            // true, false, true.
            EXPECT_EQ(t.rot->Stopped(), i % 2 == 0) << "frame " << i;
        }
        t.in.FeedKeyUp(KeyCode::Escape);
        // Frames after the release must not flip it again, so an odd count stays stopped.
        t.world.Frames(3);
        EXPECT_EQ(t.rot->Stopped(), held % 2 == 1);
    }
}

TEST(camerarotate, CursorIsUnlockedEveryFrameAndShownOnlyWhileStopped) {
    Tilt t;
    for (int i = 0; i < 3; ++i) {
        // Locked again in each pass; a component that unlocked the cursor only once would fail on
        // the second.
        t.kit.SetCursorLockState(CursorLockMode::Locked);
        t.kit.SetCursorVisible(false);
        t.world.Frames(1);
        EXPECT_EQ(t.kit.CursorLockState(), CursorLockMode::None);
        EXPECT_FALSE(t.kit.CursorVisible());
    }
    // Down and up before the same frame still count as one flip.
    t.in.FeedKeyDown(KeyCode::Escape);
    t.in.FeedKeyUp(KeyCode::Escape);
    t.kit.SetCursorLockState(CursorLockMode::Confined);
    t.world.Frames(1);
    ASSERT_TRUE(t.rot->Stopped());
    EXPECT_EQ(t.kit.CursorLockState(), CursorLockMode::None);
    EXPECT_TRUE(t.kit.CursorVisible());
    t.kit.SetCursorLockState(CursorLockMode::Locked);
    t.world.Frames(1);
    EXPECT_EQ(t.kit.CursorLockState(), CursorLockMode::None);
}

TEST(camerarotate, AimButtonPicksTheAimingSensitivity) {
    Tilt t;
    EXPECT_FLOAT_EQ(t.rot->SensitivityY(), 6.0f);
    t.kit.PressVirtualButton("Aim");
    t.world.Frames(1);
    EXPECT_FLOAT_EQ(t.rot->SensitivityY(), 2.0f);
    // Released and checked at 6 first, so the later drop to 2 can come only from the right mouse
    // button.
    t.kit.ReleaseVirtualButton("Aim");
    t.world.Frames(1);
    EXPECT_FLOAT_EQ(t.rot->SensitivityY(), 6.0f);
    t.in.FeedMouseButtonDown(MouseButton::Right);
    t.world.Frames(1);
    EXPECT_FLOAT_EQ(t.rot->SensitivityY(), 2.0f);
}

}  // namespace
