// The tweening facility: duration and ease, completion, real time, and the
// end of a tween with its object.

#include <gtest/gtest.h>

#include "TestWorld.h"
#include "platform/animation/Tween.h"

namespace {

// Starts tweens on objects in a TestWorld, steps a counted number of frames and compares the
// transform and the completion callback. The counts rest on the default step of 1/60 s, so 15
// frames are 0.25 s and a 0.5 s tween takes 30. Callbacks write to locals of the test through
// references, so those locals are declared before the tween that uses them.
TEST(Tweens, MovesToTheTargetInItsDurationAndCompletesOnce) {
    TestWorld world;
    SceneObject* o = world.engine().CreateObject("Coin");
    int completed = 0;
    Tweens::Move(o->transform, {6, 0, 0}, 0.5f).SetEase(Ease::Linear).OnComplete([&] {
        ++completed;
    });
    world.Frames(15);
    EXPECT_NEAR(o->transform.Position().x, 3.0f, 1e-3);
    world.Frames(15);
    EXPECT_EQ(o->transform.Position(), Vector3(6, 0, 0));
    EXPECT_EQ(completed, 1);
    world.Frames(5);
    EXPECT_EQ(completed, 1);
}

TEST(Tweens, RealTimeTweensRunAtTimeScaleZeroOthersWait) {
    TestWorld world;
    SceneObject* icon = world.engine().CreateObject("Icon");
    SceneObject* star = world.engine().CreateObject("Star");
    // Starts away from its target, so a tween that wrongly ran at time scale 0 would show.
    star->transform.localScale = {0, 0, 0};
    Time::SetTimeScale(0.0f);
    bool arrived = false;
    Tweens::Move(icon->transform, {0, 2, 0}, 0.6f).SetRealTime(true).OnComplete([&] {
        arrived = true;
    });
    Tweens::Scale(star->transform, {1, 1, 1}, 0.3f);
    // 0.6 s is 36 frames: 35 must not complete it and one more must.
    world.Frames(35);
    EXPECT_FALSE(arrived);
    world.Frames(1);
    EXPECT_TRUE(arrived) << "0.6 s of real time";
    EXPECT_EQ(star->transform.localScale, Vector3(0, 0, 0));
}

TEST(Tweens, MoveYLeavesTheOtherAxesAndEndsWithItsObject) {
    TestWorld world;
    SceneObject* o = world.engine().CreateObject("Coin");
    o->transform.localPosition = {1, 0, 2};
    bool completed = false;
    Tween t = Tweens::MoveY(o->transform, 3.0f, 1.0f).OnComplete([&] { completed = true; });
    world.Frames(10);
    // Copies the whole vector and changes x alone, so the height the tween has reached is written
    // back as it was.
    Vector3 sideways = o->transform.localPosition;  // something else moves it sideways meanwhile
    sideways.x = 5;
    o->transform.localPosition = sideways;
    world.Frames(60);
    EXPECT_EQ(o->transform.Position(), Vector3(5, 3, 2));

    // completed is still true from the first tween, and this callback would turn it false, so the
    // last check sees whether it ran.
    Tween u = Tweens::MoveY(o->transform, 0.0f, 1.0f).OnComplete([&] { completed = false; });
    Destroy(o);
    // Longer than the 60 frames the tween would have needed, so a late completion would be caught
    // too.
    world.Frames(70);
    EXPECT_FALSE(u.IsActive());
    EXPECT_TRUE(completed) << "a tween of a destroyed object never completes";
}

}  // namespace
