/*
 * Plans a walk over the waypoint graph and hands out its next stop one call at a time. NextStop
 * goes through NextWaypoint to Towards, which calls Replan only when the target differs from the
 * remembered one; the stored route is then trimmed from the front as the body comes near its
 * waypoints. An empty route means a finished walk or no path found, and either way the answer is
 * the goal itself.
 */
#include "platform/firstperson/NavRoute.h"

#include <algorithm>
#include <cmath>

#include "platform/firstperson/NavWaypoint.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"

namespace {

// Height is left out, so a body standing higher than the waypoint's origin can still reach it: (0,
// 1, 0) and (0.3, 0, 0) are 0.3 apart, within the default arriveDistance of 0.35.
float FlatDistance(Vector3 a, Vector3 b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

bool Within(const SceneObject* hit, const SceneObject& target) {
    for (const SceneObject* o = hit; o; o = o->Parent())
        if (o == &target) return true;
    return false;
}

}  // namespace

Vector3 NavRoute::AimPoint(const SceneObject& item) {
    if (const Collider* c = item.GetComponent<Collider>()) {
        const Bounds b = c->WorldBounds();
        return (b.min + b.max) * 0.5f;
    }
    return item.transform.Position();
}

bool NavRoute::InSight(const SceneObject& body, Vector3 from, Vector3 to,
                       const SceneObject* target) {
    const Vector3 d = to - from;
    const float len = d.Magnitude();
    // Points that nearly coincide give no usable direction, so they count as in sight before a ray
    // is cast.
    if (len < 1e-3f) return true;
    const auto hit = Physics::Current().Raycast(from, d, len - 0.05f,
                                                Physics::kDefaultRaycastLayers, &body, false);
    return !hit || (target && Within(&hit->collider->Owner(), *target));
}

void NavRoute::Towards(const SceneObject& body, const SceneObject& target, Vector3 goal) {
    // A goal that moves while the target stays the same causes no new plan; the caller has to ask
    // Replan for one.
    if (routeFor.Get() == &target) return;
    routeFor = &target;
    Replan(body, goal);
}

void NavRoute::Replan(const SceneObject& body, Vector3 goal) {
    route.clear();
    const Vector3 at = body.transform.Position();
    // Start from the nearest waypoint in plain sight, end at the one nearest the goal.
    // Nearest first (the scene's order among equals), so only the lines of
    // sight up to the first clear one are cast.
    struct Candidate {
        NavWaypoint* waypoint;
        Vector3 position;
        float distance;
    };
    std::vector<Candidate> candidates;
    const std::vector<NavWaypoint*> waypoints = FindObjectsOfType<NavWaypoint>();
    for (NavWaypoint* w : waypoints) {
        const Vector3 wp = w->GetTransform().Position();
        candidates.push_back({w, wp, FlatDistance(wp, at)});
    }
    std::stable_sort(
        candidates.begin(), candidates.end(),
        [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; });
    NavWaypoint* start = nullptr;
    for (const Candidate& c : candidates) {
        if (c.distance >= 1e9f) break;
        // Both ends are raised by 1 so that the line runs above the floor the waypoints lie on.
        if (InSight(body, at + Vector3(0, 1.0f, 0), c.position + Vector3(0, 1.0f, 0))) {
            start = c.waypoint;
            break;
        }
    }
    NavWaypoint* end = NavWaypoint::Nearest(goal, waypoints);
    for (NavWaypoint* w : NavWaypoint::Path(start, end, waypoints)) route.emplace_back(&w->Owner());
}

Vector3 NavRoute::NextWaypoint(const SceneObject& body, const SceneObject& target, Vector3 goal) {
    Towards(body, target, goal);
    const Vector3 at = body.transform.Position();
    // Several entries can go in one call. An empty reference is dropped like a reached waypoint,
    // and is tested first because its transform must not be read.
    while (!route.empty() && (!route.front() || FlatDistance(route.front()->transform.Position(),
                                                             at) < arriveDistance))
        route.erase(route.begin());
    return route.empty() ? goal : route.front()->transform.Position();
}

Vector3 NavRoute::NextStop(const SceneObject& body, Vector3 eye, const SceneObject& target,
                           Vector3 goal) {
    NextWaypoint(body, target, goal);
    // Skip ahead when the item itself is in sight from here.
    if (!route.empty() && InSight(body, eye, goal, &target) &&
        (goal - eye).Magnitude() < kStraightMetres)
        route.clear();
    return route.empty() ? goal : route.front()->transform.Position();
}
