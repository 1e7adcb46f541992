#pragma once
// A point on the floor that a walker can reach in a straight line from each of
// its linked waypoints. The authored waypoints of a scene form the graph that
// the autopilot walks; links work both ways.

#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/scene/Component.h"

template <typename T>
class TypeBuilder;
class SceneObject;

class NavWaypoint : public Component {
public:
    std::vector<Ref<SceneObject>> links;

    // Waypoints on the shortest way from `from` to `to` through the links, both
    // ends included; empty when there is none.
    static std::vector<NavWaypoint*> Path(NavWaypoint* from, NavWaypoint* to);
    // The active waypoint nearest to `point` in the horizontal plane.
    static NavWaypoint* Nearest(Vector3 point);
    // The same among `waypoints`, the scene's active ones gathered once
    // (FindObjectsOfType) for several questions: each gathering walks the scene.
    static std::vector<NavWaypoint*> Path(NavWaypoint* from, NavWaypoint* to,
                                          const std::vector<NavWaypoint*>& waypoints);
    static NavWaypoint* Nearest(Vector3 point, const std::vector<NavWaypoint*>& waypoints);

    static void Reflect(TypeBuilder<NavWaypoint>& t);
};
