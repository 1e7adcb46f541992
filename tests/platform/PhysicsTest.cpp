// Ray casts against each shape and the trigger-entry rule.

#include <gtest/gtest.h>

#include <vector>

#include "TestWorld.h"
#include "platform/BoxCollider.h"
#include "platform/CapsuleCollider.h"
#include "platform/Physics.h"
#include "platform/Rigidbody.h"
#include "platform/SphereCollider.h"

namespace {

// The three shapes stand side by side at z = 5 and the rays run along +z, so each expected
// distance is 5 less the shape's depth at the point it is hit.
TEST(Physics, RaysHitEachShapeAtItsSurface) {
    TestWorld world;
    SceneObject* box = world.engine().CreateObject("Box");
    box->transform.localPosition = {0, 0, 5};
    box->transform.SetLocalEulerAngles({0, 45, 0});
    box->AddComponent<BoxCollider>()->size = {2, 2, 2};
    SceneObject* ball = world.engine().CreateObject("Ball");
    ball->transform.localPosition = {3, 0, 5};
    ball->AddComponent<SphereCollider>()->radius = 0.5f;
    SceneObject* pill = world.engine().CreateObject("Pill");
    pill->transform.localPosition = {-3, 0, 5};
    auto* capsule = pill->AddComponent<CapsuleCollider>();
    capsule->radius = 0.5f;
    capsule->height = 3.0f;

    Physics& physics = Physics::Current();
    auto hit = physics.Raycast({0, 0, 0}, {0, 0, 1}, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(&hit->collider->Owner(), box);
    // A side of 2 turned by 45 degrees puts a corner half a diagonal, sqrt(2), in front of the
    // centre: 5 - 1.414 = 3.586.
    EXPECT_NEAR(hit->distance, 5.0f - std::sqrt(2.0f), 1e-4)
        << "the turned box's corner faces the ray";

    hit = physics.Raycast({3, 0, 0}, {0, 0, 1}, 10);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 4.5f, 1e-4);
    EXPECT_NEAR(hit->normal.z, -1.0f, 1e-4);

    // Height 3 includes the caps, so the straight part ends at 1.5 - 0.5 = 1. At 0.8 the ray still
    // meets it, at the full radius.
    hit = physics.Raycast({-3, 0.8f, 0}, {0, 0, 1}, 10);  // the side, just below the top cap
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 4.5f, 1e-4);
    // 0.3 above the cap's centre the sphere is sqrt(0.25 - 0.09) = 0.4 deep, so the hit comes at
    // 4.6.
    hit = physics.Raycast({-3, 1.3f, 0}, {0, 0, 1}, 10);  // the rounded cap
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 5.0f - 0.4f, 1e-4);
    EXPECT_FALSE(physics.Raycast({-3, 1.6f, 0}, {0, 0, 1}, 10)) << "above the capsule";
    // The box is still there but begins at 3.586, past the limit of 3.
    EXPECT_FALSE(physics.Raycast({0, 0, 0}, {0, 0, 1}, 3.0f)) << "beyond the distance";

    // The default mask leaves this layer out, so the same ray that hit the ball above now passes
    // through.
    ball->layer = Physics::kIgnoreRaycastLayer;
    EXPECT_FALSE(physics.Raycast({3, 0, 0}, {0, 0, 1}, 10));
    box->GetComponent<BoxCollider>()->SetEnabled(false);
    // The mask takes in all layers, so only the disabled collider can explain the miss.
    EXPECT_FALSE(physics.Raycast({0, 0, 0}, {0, 0, 1}, 10, ~0u))
        << "a disabled collider is out of the world";
}

// Keeps a name for each entry, repeats included, so the length of the list shows how often an
// entry was reported.
class TestTriggerLog : public Component {
public:
    std::vector<std::string> seen;
    void OnTriggerEnter(Collider& other) override { seen.push_back(other.Owner().name); }
};

// Only the car has a Rigidbody. The table overlaps the zone from the start, but without a moving
// body in the pair nothing is reported.
TEST(Physics, TriggerEntryIsReportedOnceToBothSidesWhenOneMoves) {
    TestWorld world;
    SceneObject* zone = world.engine().CreateObject("Zone");
    auto* trigger = zone->AddComponent<BoxCollider>();
    trigger->isTrigger = true;
    auto* zoneLog = zone->AddComponent<TestTriggerLog>();
    SceneObject* table = world.engine().CreateObject("Table");  // static, already inside
    table->AddComponent<BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
    SceneObject* car = world.engine().CreateObject("Car");
    car->transform.localPosition = {5, 0, 0};
    car->AddComponent<SphereCollider>();
    car->AddComponent<Rigidbody>();
    auto* carLog = car->AddComponent<TestTriggerLog>();

    world.Frames(3);
    EXPECT_TRUE(zoneLog->seen.empty()) << "static objects do not trigger";
    car->transform.localPosition = {0.5f, 0, 0};
    // Three frames inside still make one entry; staying in the zone does not repeat it.
    world.Frames(3);
    EXPECT_EQ(zoneLog->seen, std::vector<std::string>{"Car"});
    EXPECT_EQ(carLog->seen, std::vector<std::string>{"Zone"});
    car->transform.localPosition = {5, 0, 0};
    // This frame lets the overlap end. Without it the car would never have been seen outside, and
    // its return would not count as a new entry.
    world.Frames(1);
    car->transform.localPosition = {0, 0, 0};
    world.Frames(1);
    EXPECT_EQ(zoneLog->seen.size(), 2u) << "leaving and coming back enters again";
}

// With a trigger on both sides the pair could be reported once for each trigger; every log must
// still hold a single entry.
TEST(Physics, AMovingTriggerMeetingAStillTriggerIsOneEntryForEach) {
    TestWorld world;
    SceneObject* zone = world.engine().CreateObject("Zone");
    zone->AddComponent<BoxCollider>()->isTrigger = true;
    auto* zoneLog = zone->AddComponent<TestTriggerLog>();
    SceneObject* coin = world.engine().CreateObject("Coin");
    coin->transform.localPosition = {5, 0, 0};
    coin->AddComponent<SphereCollider>()->isTrigger = true;
    auto* coinLog = coin->AddComponent<TestTriggerLog>();
    // Runs a frame with neither object having a body, so the Rigidbody joins a collider that is
    // already in the world.
    world.Frames(1);
    coin->AddComponent<Rigidbody>();  // a body arriving later makes it a mover
    coin->transform.localPosition = {0.2f, 0, 0};
    world.Frames(2);
    EXPECT_EQ(zoneLog->seen, std::vector<std::string>{"Coin"});
    EXPECT_EQ(coinLog->seen, std::vector<std::string>{"Zone"});
}

}  // namespace
