// The route-finding that the autopilot walks and the page's probe tells:
// where an item is aimed at, the start from the nearest waypoint in sight
// (not the nearest behind a wall), the waypoints one after the other, and
// the straight line once the item is in sight and near.

#include <gtest/gtest.h>

#include "TestWorld.h"
#include "platform/firstperson/NavRoute.h"
#include "platform/scene/SceneObject.h"

namespace {

// The walker at the origin. The nearest waypoint, Near, is behind the Block
// and leads straight to End; A, in sight, leads round by B. The Screen hides
// the toy from the start; from B it is in sight and under 4 m.
constexpr const char* kHouse = R"({"objects": [
  {"name": "Block", "position": [0, 1.25, -0.5], "components": [{"type": "BoxCollider", "fields": {"size": [1, 2.5, 0.2]}}]},
  {"name": "Screen", "position": [0, 1.25, 3], "components": [{"type": "BoxCollider", "fields": {"size": [2, 2.5, 0.2]}}]},
  {"name": "Toy", "position": [-1.5, 1, 6],
   "components": [{"type": "SphereCollider", "fields": {"radius": 0.2, "isTrigger": true}}]},
  {"name": "Near", "position": [0, 0, -1], "components": [{"type": "NavWaypoint", "fields": {"links": ["End"]}}]},
  {"name": "A", "position": [1.5, 0, 0], "components": [{"type": "NavWaypoint", "fields": {"links": ["B"]}}]},
  {"name": "B", "position": [1.5, 0, 6], "components": [{"type": "NavWaypoint", "fields": {"links": ["End"]}}]},
  {"name": "End", "position": [0, 0, 6], "components": [{"type": "NavWaypoint"}]},
  {"name": "Walker", "components": [
      {"type": "CapsuleCollider", "fields": {"center": [0, 0.9, 0], "radius": 0.3, "height": 1.8}}]}]})";

TEST(NavRoute, WalksFromTheNearestWaypointInSightOneAfterTheOtherThenStraightToTheItem) {
    TestWorld world;
    world.WriteScene("House", kHouse);
    ASSERT_TRUE(world.LoadScene("House"));
    world.Frames(1);
    SceneObject& walker = *world.engine().Find("Walker");
    const SceneObject& toy = *world.engine().Find("Toy");
    const Vector3 goal = NavRoute::AimPoint(toy);
    NavRoute route;
    const auto next = [&](Vector3 at) {
        walker.transform.SetPosition(at);
        return route.NextStop(walker, at + Vector3(0, 1.6f, 0), toy, goal);
    };
    struct Step {
        const char* where;
        Vector3 at;
        Vector3 expected;
    } steps[] = {
        {"at the start: A, not Near behind the block", {0, 0, 0}, {1.5f, 0, 0}},
        {"on the way to A", {1.0f, 0, 0}, {1.5f, 0, 0}},
        {"at A", {1.5f, 0, 0.2f}, {1.5f, 0, 6}},
        {"beside the screen, the toy behind it", {1.5f, 0, 2}, {1.5f, 0, 6}},
        {"near B, the toy in sight 3 m off", {1.5f, 0, 5.5f}, goal},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.where);
        const Vector3 stop = next(s.at);
        EXPECT_NEAR(stop.x, s.expected.x, 1e-4f);
        EXPECT_NEAR(stop.y, s.expected.y, 1e-4f);
        EXPECT_NEAR(stop.z, s.expected.z, 1e-4f);
    }
    // Planned again from the start (a walker caught on a corner), the route is the first one.
    walker.transform.SetPosition({0, 0, 0});
    route.Replan(walker, goal);
    const Vector3 again = route.NextStop(walker, {0, 1.6f, 0}, toy, goal);
    EXPECT_NEAR((again - Vector3(1.5f, 0, 0)).Magnitude(), 0.0f, 1e-4f);
}

// The use action reaches only the object its ray hits, so an item is aimed at
// through its own collider: a collider on a part of it does not move the aim.
TEST(NavRoute, AimsAtTheMiddleOfTheItemsOwnColliderElseItsOrigin) {
    TestWorld world;
    world.WriteScene("Items", R"({"objects": [
      {"name": "Box", "position": [1, 0.5, 2],
       "components": [{"type": "BoxCollider", "fields": {"center": [0, 0.25, 0], "size": [0.4, 0.5, 0.4]}}]},
      {"name": "Lamp", "position": [-1, 0, 2], "children": [
        {"name": "Shade", "position": [0, 1.5, 0], "components": [{"type": "SphereCollider", "fields": {"radius": 0.2}}]}]}]})");
    ASSERT_TRUE(world.LoadScene("Items"));
    world.Frames(1);
    const Vector3 box = NavRoute::AimPoint(*world.engine().Find("Box"));
    EXPECT_NEAR((box - Vector3(1, 0.75f, 2)).Magnitude(), 0.0f, 1e-4f);
    const Vector3 lamp = NavRoute::AimPoint(*world.engine().Find("Lamp"));
    EXPECT_NEAR((lamp - Vector3(-1, 0, 2)).Magnitude(), 0.0f, 1e-4f);
}

}  // namespace
