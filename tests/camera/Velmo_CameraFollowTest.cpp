// The following camera: finds the object tagged "Player" at its first frame
// and closes speed x frame time of the remaining turn each frame.

#include <gtest/gtest.h>

#include "TestWorld.h"
#include "camera/Velmo_CameraFollow.h"

namespace {

// A camera at the origin looking along +x and a player 10 units along +z, so the turn to make
// starts at exactly 90 degrees. The player is named "Mother", which leaves the tag as the only way
// to find it.
struct Follow {
    TestWorld world;
    SceneObject* player = nullptr;
    SceneObject* camObject = nullptr;
    Velmo_CameraFollow* follow = nullptr;

    explicit Follow(bool withPlayer = true) {
        if (withPlayer) {
            player = world.engine().CreateObject("Mother");
            player->tag = "Player";
            player->transform.localPosition = {0, 0, 10};
        }
        // Untagged and straight overhead: picking the wrong object would tilt the camera upwards.
        SceneObject* decoy = world.engine().CreateObject("Decoy");
        decoy->transform.localPosition = {0, 10, 0};
        camObject = world.engine().CreateObject("Camera");
        camObject->transform.localRotation = Quaternion::Euler(0, 90, 0);  // looking along +x
        follow = camObject->AddComponent<Velmo_CameraFollow>();
    }
    // Needs the player, so it must not be called on a Follow built without one.
    float AngleToPlayer() const {
        const Quaternion wanted = Quaternion::LookRotation(player->transform.Position() -
                                                           camObject->transform.Position());
        return Quaternion::Angle(camObject->transform.Rotation(), wanted);
    }
};

TEST(Velmo_CameraFollow, TurnsATwelfthOfTheRemainingWayPerFrameAtSixtyHertz) {
    Follow f;
    ASSERT_NEAR(f.AngleToPlayer(), 90.0f, 1e-3f);
    f.world.Frames(1);
    EXPECT_EQ(f.follow->vehicle.Get(), f.player);
    // Each frame leaves 11/12 of the angle: 90, then 82.5, then 75.625 degrees. The share is speed
    // x 1/60, so these numbers hold only for a speed of 5.
    EXPECT_NEAR(f.AngleToPlayer(), 90.0f * 11.0f / 12.0f, 1e-2f);
    f.world.Frames(1);
    EXPECT_NEAR(f.AngleToPlayer(), 90.0f * 121.0f / 144.0f, 1e-2f);
    f.world.RunFor(3.0);
    EXPECT_LT(f.AngleToPlayer(), 0.1f);
    EXPECT_NEAR(f.camObject->transform.Forward().z, 1.0f, 1e-4f);
}

TEST(Velmo_CameraFollow, KeepsFollowingAMovingPlayerAndStandsStillWithTimeStopped) {
    Follow f;
    f.world.RunFor(3.0);
    // From looking along +z this is a new 90 degree turn, so any movement while time is stopped
    // would show. The comparison is exact because a frame time of zero must close none of it.
    f.player->transform.localPosition = {10, 0, 0};
    Time::SetTimeScale(0.0f);
    const Quaternion before = f.camObject->transform.Rotation();
    f.world.Frames(5);
    EXPECT_EQ(f.camObject->transform.Rotation(), before);
    Time::SetTimeScale(1.0f);
    f.world.RunFor(3.0);
    EXPECT_LT(f.AngleToPlayer(), 0.1f);
}

TEST(Velmo_CameraFollow, WithoutAPlayerNothingTurns) {
    Follow f(false);
    const Quaternion before = f.camObject->transform.Rotation();
    f.world.Frames(10);
    // The decoy is present here too and must not be taken instead.
    EXPECT_FALSE(f.follow->vehicle);
    EXPECT_EQ(f.camObject->transform.Rotation(), before);
}

}  // namespace
