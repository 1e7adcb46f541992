// The drag-to-turn camera: one finger turns the target, the start angles and
// the 0.3 s wait, the switches that make it do nothing, the vertical limits,
// the scroll wheel and the pinch.

#include <gtest/gtest.h>

#include <cmath>

#include "TestCamera.h"
#include "TestWorld.h"
#include "camera/MoveCamera.h"
#include "platform/input/Input.h"
#include "platform/physics/Rigidbody.h"

namespace {

// The target's turn about the vertical axis, in (-180, 180].
float Yaw(const SceneObject& o) {
    return Mathf::WrapAngle(o.transform.EulerAngles().y);
}

// A camera turned by (pitch, yaw) carrying the control, and its target.
struct Rig {
    TestWorld world;
    Input& in = world.engine().Service<Input>();
    SceneObject* cameraObject = nullptr;
    SceneObject* target = nullptr;
    MoveCamera* cam = nullptr;

    explicit Rig(float pitch, float yaw, bool withCamera = true, bool withTarget = true) {
        cameraObject = world.engine().CreateObject("Camera");
        cameraObject->transform.localRotation = Quaternion::Euler(pitch, yaw, 0);
        if (withCamera) AddTestCamera(*cameraObject);
        target = world.engine().CreateObject("Car");
        target->transform.localRotation = Quaternion::Euler(0, 33, 0);
        cam = cameraObject->AddComponent<MoveCamera>();
        if (withTarget) cam->target = target;
    }
    // Past the start routine's wait.
    void Settle() { world.RunFor(0.5); }
    void Frame() { world.Frames(1); }
    // One finger down, then moved by `by` in the next frame.
    void Drag(Vector2 by) {
        in.FeedTouchBegan(1, {300, 300});
        Frame();
        in.FeedTouchMoved(1, Vector2{300, 300} + by);
        Frame();
    }
};

TEST(MoveCamera, OneFingerTenPixelsRightTurnsTheTargetBy35DegreesTheOtherWay) {
    Rig r(30, 0);
    r.cam->canDrag = true;
    r.Settle();
    const float before = Yaw(*r.target);
    const float xBefore = r.cam->HorizontalAngle();
    r.Drag({10, 0});
    EXPECT_NEAR(r.cam->HorizontalAngle() - xBefore, 35.0f, 1e-3f);
    EXPECT_NEAR(Mathf::WrapAngle(Yaw(*r.target) - before), -35.0f, 1e-3f);
    // Only the turn about the vertical axis: no tilt, no roll.
    EXPECT_NEAR(r.target->transform.Up().y, 1.0f, 1e-5f);
    // A finger that stays put turns nothing.
    r.Frame();
    EXPECT_NEAR(Mathf::WrapAngle(Yaw(*r.target) - before), -35.0f, 1e-3f);
}

TEST(MoveCamera, StartAnglesComeFromTheCameraThenTheStartValueOutsideGarageMode) {
    struct Case {
        bool isGarage;
        float wantAfterWait;
    };
    for (const Case c : {Case{false, 15.0f}, Case{true, -40.0f}}) {
        SCOPED_TRACE(c.isGarage ? "garage" : "not garage");
        Rig r(30, 40);
        r.cam->isGarage = c.isGarage;
        r.cam->canDrag = true;
        r.Frame();
        // During the wait the target already follows the camera's own angle.
        EXPECT_NEAR(Yaw(*r.target), -40.0f, 1e-3f);
        EXPECT_NEAR(r.cam->VerticalAngle(), 30.0f, 1e-3f);
        EXPECT_FALSE(MoveCamera::instance);
        r.world.RunFor(0.25);
        EXPECT_NEAR(Yaw(*r.target), -40.0f, 1e-3f);
        r.world.RunFor(0.1);
        EXPECT_NEAR(Yaw(*r.target), c.wantAfterWait, 1e-3f);
        EXPECT_EQ(MoveCamera::instance.Get(), r.cam);
    }
}

TEST(MoveCamera, TheStartWaitIsInGameTime) {
    Rig r(30, 40);
    r.cam->canDrag = true;
    r.Frame();
    Time::SetTimeScale(0.0f);
    r.world.RunFor(1.0);
    EXPECT_NEAR(Yaw(*r.target), -40.0f, 1e-3f);
    Time::SetTimeScale(1.0f);
    r.world.RunFor(0.4);
    EXPECT_NEAR(Yaw(*r.target), 15.0f, 1e-3f);
}

TEST(MoveCamera, RigidBodyOnTheCameraHasItsRotationFrozenAtTheFirstFrame) {
    Rig r(30, 0);
    auto* body = r.cameraObject->AddComponent<Rigidbody>();
    EXPECT_FALSE(body->freezeRotation);
    r.Frame();
    EXPECT_TRUE(body->freezeRotation);
}

TEST(MoveCamera, NothingChangesWithoutDragOrCameraOrTarget) {
    struct Case {
        const char* name;
        bool canDrag, withCamera, withTarget;
    };
    for (const Case c :
         {Case{"drag not allowed", false, true, true},
          Case{"no camera component", true, false, true}, Case{"no target", true, true, false}}) {
        SCOPED_TRACE(c.name);
        Rig r(5, 40, c.withCamera, c.withTarget);
        r.cam->canDrag = c.canDrag;
        r.cam->distance = 1.0f;
        r.Settle();
        r.in.FeedMouseWheel(-3);
        r.Drag({50, 50});
        EXPECT_EQ(r.cam->distance, 1.0f);
        EXPECT_NEAR(Yaw(*r.target), 33.0f, 1e-3f);
        EXPECT_NEAR(r.cam->HorizontalAngle(), -15.0f, 1e-3f);
        EXPECT_NEAR(r.cam->VerticalAngle(), 5.0f, 1e-3f);  // not even clamped
    }
}

TEST(MoveCamera, VerticalAngleIsHeldWithinItsLimits) {
    struct Case {
        float pitch;
        float dragUp;
        float want;
    };
    // A finger moving up by 100 pixels lowers the angle by 150 degrees.
    const Case cases[] = {
        {5, 0, 10},    {45, 0, 45},    {85, 0, 80},  {45, 10, 30},
        {45, 100, 10}, {45, -100, 80}, {350, 0, 80},  // 350 is above the upper limit, not -10
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pitch " << c.pitch << ", up " << c.dragUp);
        Rig r(c.pitch, 0);
        r.cam->canDrag = true;
        r.Settle();
        r.Drag({0, c.dragUp});
        EXPECT_NEAR(r.cam->VerticalAngle(), c.want, 1e-3f);
    }
}

TEST(MoveCamera, ScrollChangesDistanceInProportionWithinLimits) {
    Rig r(30, 0);
    r.cam->canDrag = true;
    r.cam->distance = 1.0f;
    r.Settle();
    r.in.FeedMouseWheel(2);  // +0.2 on the axis
    r.Frame();
    EXPECT_NEAR(r.cam->distance, 1.2f, 1e-5f);
    r.in.FeedMouseWheel(-1);  // -10 % of 1.2
    r.Frame();
    EXPECT_NEAR(r.cam->distance, 1.08f, 1e-5f);
    r.in.FeedMouseWheel(10);
    r.Frame();
    EXPECT_FLOAT_EQ(r.cam->distance, 1.5f);
    r.in.FeedMouseWheel(-9);
    r.Frame();
    EXPECT_FLOAT_EQ(r.cam->distance, 0.5f);
}

TEST(MoveCamera, PinchGrowsWhenFingersSpreadShrinksOtherwiseAndItsFirstFrameGrows) {
    Rig r(30, 0);
    r.cam->canDrag = true;
    r.cam->pinchSpeed = 1.0f;
    r.cam->distance = 1.0f;
    r.cam->maxDistance = 2.5f;
    r.Settle();
    r.in.FeedTouchBegan(1, {100, 100});
    r.in.FeedTouchBegan(2, {200, 100});
    r.Frame();  // both Began: no pinch yet
    EXPECT_FLOAT_EQ(r.cam->distance, 1.0f);

    // First pinch frame: closer together, yet compared with 0 it grows by |(5,0)-(-5,0)|/10.
    r.in.FeedTouchMoved(1, {105, 100});
    r.in.FeedTouchMoved(2, {195, 100});
    r.Frame();
    EXPECT_NEAR(r.cam->distance, 2.0f, 1e-5f);

    // Closer than at the previous pinch frame: shrinks.
    r.in.FeedTouchMoved(1, {110, 100});
    r.in.FeedTouchMoved(2, {190, 100});
    r.Frame();
    EXPECT_NEAR(r.cam->distance, 1.0f, 1e-5f);

    // Only the second finger moves, apart: grows by 2, past the limit for this frame.
    r.in.FeedTouchMoved(2, {210, 100});
    r.Frame();
    EXPECT_NEAR(r.cam->distance, 3.0f, 1e-5f);

    // No finger moved: no pinch; the scroll step brings it back within limits.
    r.Frame();
    EXPECT_FLOAT_EQ(r.cam->distance, 2.5f);

    // Just as far apart as before (the first finger swings round the second): shrinks.
    r.in.FeedTouchMoved(1, {150, 180});
    r.Frame();
    EXPECT_NEAR(r.cam->distance, 2.5f - std::sqrt(40.0f * 40 + 80 * 80) / 10, 1e-4f);
}

TEST(MoveCamera, TwoFingersTurnByTheMouseAxes) {
    Rig r(45, 0);
    r.cam->canDrag = true;
    r.Settle();
    r.in.FeedTouchBegan(1, {100, 100});
    r.in.FeedTouchBegan(2, {200, 100});
    r.Frame();
    const float x0 = r.cam->HorizontalAngle();
    r.in.FeedMouseMotion({0, 0}, {20, 10});  // Mouse X 2, Mouse Y 1
    r.Frame();
    EXPECT_NEAR(r.cam->HorizontalAngle() - x0, 2.0f * 175 * 0.005f, 1e-4f);
    EXPECT_NEAR(r.cam->VerticalAngle(), 45.0f - 1.0f * 75 * 0.005f, 1e-4f);
    EXPECT_NEAR(Yaw(*r.target), -r.cam->HorizontalAngle(), 1e-3f);

    // A third finger: only exactly two turn by the axes.
    r.in.FeedTouchBegan(3, {300, 300});
    r.Frame();
    const float x1 = r.cam->HorizontalAngle();
    r.in.FeedMouseMotion({0, 0}, {20, 10});
    r.Frame();
    EXPECT_EQ(r.cam->HorizontalAngle(), x1);
}

}  // namespace
