#pragma once
// The way a walker takes to an item, as a player who knows the house walks it:
// from the nearest waypoint in plain sight, along the scene's NavWaypoints one
// after the other, and straight to the item once it is in sight and near. The
// one route-finding of the game: the autopilot walks it, the browser page's
// probe tells it, and the guide arrow and both of them aim at AimPoint.
// It plans; moving the body is the caller's business.

#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Object.h"

class SceneObject;

class NavRoute {
public:
    // A waypoint this near the walker (on the floor) counts as reached.
    float arriveDistance = 0.35f;
    // The item in sight and this near the eye: the rest of the way is straight.
    static constexpr float kStraightMetres = 4.0f;

    // Where to aim at an item: the middle of its own collider (the use action reaches
    // only the object its ray hits), else its origin.
    static Vector3 AimPoint(const SceneObject& item);
    // Nothing solid between the two points, the walker's `body` passed through;
    // hitting `target` or a part of it (a solid item whose middle is aimed at) counts
    // as clear.
    static bool InSight(const SceneObject& body, Vector3 from, Vector3 to,
                        const SceneObject* target = nullptr);

    // Plans the way for `body` to `target` (at `goal`) unless it is planned already.
    void Towards(const SceneObject& body, const SceneObject& target, Vector3 goal);
    // Plans again from where the body stands (caught on a corner).
    void Replan(const SceneObject& body, Vector3 goal);
    // Where the walker heads next from `eye` (the view's position): the next waypoint
    // not yet reached, or `goal` once the route is walked or the item is in sight and
    // near. Plans first for a new target.
    Vector3 NextStop(const SceneObject& body, Vector3 eye, const SceneObject& target, Vector3 goal);
    // The next waypoint not yet reached, else `goal`: every waypoint is walked through
    // (a volume to walk into has nothing to see from afar). Plans first for a new target.
    Vector3 NextWaypoint(const SceneObject& body, const SceneObject& target, Vector3 goal);
    // The walker stands at the item: the waypoints left are dropped, the target kept.
    void Arrive() { route.clear(); }

private:
    Ref<const SceneObject> routeFor;
    std::vector<Ref<SceneObject>> route;  // waypoints still to walk through
};
