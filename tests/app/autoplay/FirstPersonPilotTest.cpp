// The autopilot's hands on the controls: it walks round a wall along the
// waypoints, aims and uses the item, only through fed input.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "TestWorld.h"
#include "app/autoplay/FirstPersonPilot.h"
#include "platform/firstperson/FirstPersonLook.h"
#include "platform/firstperson/FirstPersonUse.h"
#include "platform/scene/TypeBuilder.h"

namespace {

// Stands in for a usable item: it counts how often the player's use reaches it. The scenes below
// create it by its type name, and Reflect offers PickUpItem under the name by which it can be
// called.
class TestPilotItem : public Component {
public:
    int uses = 0;
    void PickUpItem() { ++uses; }
    static void Reflect(TypeBuilder<TestPilotItem>& t) {
        t.Op("PickUpItem", &TestPilotItem::PickUpItem);
    }
};
VELMO_REGISTER_COMPONENT(TestPilotItem);

// Height is left out. In the second scene the player starts at the origin, so there this is how
// far it has strayed from its start.
float FlatDistanceFromOrigin(const SceneObject* o) {
    const Vector3 at = o->transform.Position();
    return std::sqrt(at.x * at.x + at.z * at.z);
}

// The divider spans x from -3 to 1 at z = 0 and is 2.5 high, above the camera at 1.6, so it stands
// between the player at z = -2 and the toy at z = 2.2. The waypoints lead through the opening at x
// = 2 and back to x = -2 on the far side. Moving a wall or a waypoint changes the walking distance
// that the test's time limit rests on.
constexpr const char* kRoom = R"({"objects": [
  {"name": "Divider", "position": [-1, 1.25, 0], "components": [{"type": "BoxCollider", "fields": {"size": [4, 2.5, 0.2]}}]},
  {"name": "Back", "position": [0, 1.25, 3.1], "components": [{"type": "BoxCollider", "fields": {"size": [6, 2.5, 0.2]}}]},
  {"name": "Toy", "tag": "Usable", "position": [-2, 0.8, 2.2],
   "components": [{"type": "SphereCollider", "fields": {"radius": 0.2, "isTrigger": true}}, {"type": "TestPilotItem"}]},
  {"name": "W1", "position": [-2, 0, -1.5], "components": [{"type": "NavWaypoint", "fields": {"links": ["W2"]}}]},
  {"name": "W2", "position": [2, 0, -1.5], "components": [{"type": "NavWaypoint", "fields": {"links": ["W3"]}}]},
  {"name": "W3", "position": [2, 0, 1.5], "components": [{"type": "NavWaypoint", "fields": {"links": ["W4"]}}]},
  {"name": "W4", "position": [-2, 0, 1.5], "components": [{"type": "NavWaypoint"}]},
  {"name": "Player", "position": [-2, 0, -2], "components": [
      {"type": "CapsuleCollider", "fields": {"center": [0, 0.9, 0], "radius": 0.3, "height": 1.8}},
      {"type": "FirstPersonInput"},
      {"type": "FirstPersonMovement", "fields": {"view": "Player/Camera"}},
      {"type": "FirstPersonUse", "fields": {"view": "Player/Camera"}}],
   "children": [{"name": "Camera", "position": [0, 1.6, 0], "components": [{"type": "FirstPersonLook"}]}]}]})";

TEST(FirstPersonPilot, WalksRoundTheWallAimsAndUsesTheItem) {
    TestWorld world;
    world.WriteScene("Room", kRoom);
    ASSERT_TRUE(world.LoadScene("Room"));
    world.Frames(1);
    SceneObject* player = world.engine().Find("Player");
    FirstPersonPilot::Player p{
        player, world.engine().Find("Player/Camera")->GetComponent<FirstPersonLook>(),
        player->GetComponent<FirstPersonUse>()};
    SceneObject* toy = world.engine().Find("Toy");
    FirstPersonPilot pilot;
    int pressed = 0;
    int frames = 0;
    // At 60 frames a second this gives up after 30 s. Drive comes before the frame, so that the
    // input it feeds is there for that frame to act on.
    for (; frames < 60 * 30 && toy->GetComponent<TestPilotItem>()->uses == 0; ++frames) {
        if (pilot.Drive(p, *toy)) ++pressed;
        world.Frames(1);
    }
    pilot.Release();
    EXPECT_EQ(toy->GetComponent<TestPilotItem>()->uses, 1);
    EXPECT_EQ(pressed, 1) << "one press, and it landed";
    // From the start over W1, W2, W3 and W4 it is 0.5 + 4 + 3 + 4 = 11.5 m, so 15 s asks for an
    // average of less than 0.8 m/s.
    EXPECT_LT(frames, 60 * 15) << "about 12 m of walking should take well under 15 s";
    EXPECT_GT(player->transform.Position().x, -2.5f);
    // The divider's far face is at z = 0.1, so past 0.2 the player's centre is beyond it.
    EXPECT_GT(player->transform.Position().z, 0.2f) << "it went round the divider, not through it";
}

// The toy within reach but behind the player: a half turn, an aim, a press.
constexpr const char* kBehind = R"({"objects": [
  {"name": "Toy", "tag": "Usable", "position": [0, 1.4, -1.5],
   "components": [{"type": "SphereCollider", "fields": {"radius": 0.2, "isTrigger": true}}, {"type": "TestPilotItem"}]},
  {"name": "Player", "position": [0, 0, 0], "components": [
      {"type": "CapsuleCollider", "fields": {"center": [0, 0.9, 0], "radius": 0.3, "height": 1.8}},
      {"type": "FirstPersonInput"},
      {"type": "FirstPersonMovement", "fields": {"view": "Player/Camera"}},
      {"type": "FirstPersonUse", "fields": {"view": "Player/Camera"}}],
   "children": [{"name": "Camera", "position": [0, 1.6, 0], "components": [{"type": "FirstPersonLook"}]}]}]})";

TEST(FirstPersonPilot, TheHumanPaceTurnsNoFasterThan120DegreesASecondAndRestsTheAimBeforeTheUse) {
    struct Case {
        const char* name;
        FirstPersonPilot::Pace pace;
        // The limits leave room around the expected time of the press: 20 frames are 0.33 s for
        // the regular pace, and 1.5 s plus 0.4 s make 1.9 s for the human one.
        double fewestSeconds, mostSeconds;
        // The extra 0.01 is for float rounding in the yaw.
        float mostDegreesPerFrame;
    } cases[] = {
        // 180 degrees at 9 a frame: 20 frames.
        {"regular", FirstPersonPilot::Pace::Regular(), 0.2, 0.6, 9.01f},
        // 180 degrees at 2 a frame is 1.5 s, then 0.4 s of aim.
        {"human", FirstPersonPilot::Pace::Human(), 1.85, 2.3, 2.01f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each pace, so both start with the toy behind the player and no use
        // counted.
        TestWorld world;
        world.WriteScene("Behind", kBehind);
        ASSERT_TRUE(world.LoadScene("Behind"));
        world.Frames(1);
        SceneObject* player = world.engine().Find("Player");
        FirstPersonLook* look =
            world.engine().Find("Player/Camera")->GetComponent<FirstPersonLook>();
        FirstPersonPilot::Player p{player, look, player->GetComponent<FirstPersonUse>()};
        SceneObject* toy = world.engine().Find("Toy");
        FirstPersonPilot pilot;
        pilot.pace = c.pace;
        const double start = world.engine().Time().unscaledTime;
        // Negative means not pressed yet. If the press never comes, the -1 left here fails the
        // lower time limit below.
        double pressedAt = -1.0;
        float fastest = 0.0f;
        for (int f = 0; f < 60 * 10 && pressedAt < 0.0; ++f) {
            const float before = look->Yaw();
            // Taken before the frame runs, so the time does not include the frame that carries out
            // the press.
            if (pilot.Drive(p, *toy)) pressedAt = world.engine().Time().unscaledTime - start;
            world.Frames(1);
            // Yaw may jump where the circle closes: a step from 359 to 1 degrees must count as 2,
            // not 358.
            fastest = std::max(fastest, std::fabs(Mathf::WrapAngle(look->Yaw() - before)));
        }
        pilot.Release();
        // One more frame after letting go: the count must still be 1, so a press that repeated
        // itself here would show.
        world.Frames(1);
        EXPECT_EQ(toy->GetComponent<TestPilotItem>()->uses, 1);
        EXPECT_GE(pressedAt, c.fewestSeconds);
        EXPECT_LE(pressedAt, c.mostSeconds);
        EXPECT_LE(fastest, c.mostDegreesPerFrame);
        EXPECT_LT(FlatDistanceFromOrigin(player), 0.01f) << "within reach, it never walked";
    }
}

// The newcomer's look round: a full circle on the spot, no faster than the
// human pace turns, ending facing the way it began.
TEST(FirstPersonPilot, TheLookRoundTurnsAFullCircleStandingAtTheHumanRate) {
    TestWorld world;
    world.WriteScene("Behind", kBehind);
    ASSERT_TRUE(world.LoadScene("Behind"));
    world.Frames(1);
    SceneObject* player = world.engine().Find("Player");
    FirstPersonLook* look = world.engine().Find("Player/Camera")->GetComponent<FirstPersonLook>();
    FirstPersonPilot::Player p{player, look, player->GetComponent<FirstPersonUse>()};
    FirstPersonPilot pilot;
    pilot.pace = FirstPersonPilot::Pace::Newcomer();
    EXPECT_FALSE(pilot.LookRound(p)) << "only once asked for";
    pilot.StartLookRound();
    const float startYaw = look->Yaw();
    // Steps are added with their sign, so turning to and fro cancels out. The sum is needed
    // because the final yaw alone cannot tell a full circle from no turn at all.
    float turned = 0.0f, fastest = 0.0f;
    int frames = 0;
    // LookRound both feeds the turn for the coming frame and tells whether the circle is still
    // going on; the limit of 600 frames keeps a turn that never finishes from hanging the test.
    while (pilot.LookRound(p) && frames < 60 * 10) {
        const float before = look->Yaw();
        world.Frames(1);
        const float step = Mathf::WrapAngle(look->Yaw() - before);
        turned += step;
        fastest = std::max(fastest, std::fabs(step));
        ++frames;
    }
    EXPECT_NEAR(turned, 360.0f, 1.0f);
    EXPECT_NEAR(Mathf::WrapAngle(look->Yaw() - startYaw), 0.0f, 1.0f);
    EXPECT_LE(fastest, 2.01f);
    // 360 degrees at 2 a frame are 180 frames; one fewer is allowed for rounding at the end.
    EXPECT_GE(frames, 179) << "3 s at 120 degrees a second";
    EXPECT_LT(FlatDistanceFromOrigin(player), 0.01f) << "it stood still";
}

}  // namespace
