/*
 * Finds routes over linked waypoints, measuring distance on the floor and ignoring height. Path
 * builds a two-way graph from the links, searches it from the start, then follows the recorded
 * predecessors back from the goal. The short overloads gather the scene's waypoints and pass them
 * on.
 */
#include "platform/firstperson/NavWaypoint.h"

#include <cmath>
#include <limits>
#include <map>
#include <queue>

#include "platform/scene/Engine.h"
#include "platform/scene/TypeBuilder.h"

VELMO_REGISTER_COMPONENT(NavWaypoint);

void NavWaypoint::Reflect(TypeBuilder<NavWaypoint>& t) {
    t.Field("links", &NavWaypoint::links);
}

static float Flat(Vector3 a, Vector3 b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

NavWaypoint* NavWaypoint::Nearest(Vector3 point) {
    return Nearest(point, FindObjectsOfType<NavWaypoint>());
}

std::vector<NavWaypoint*> NavWaypoint::Path(NavWaypoint* from, NavWaypoint* to) {
    if (!from || !to) return {};
    return Path(from, to, FindObjectsOfType<NavWaypoint>());
}

// Returns null for an empty list; on equal distances the earlier waypoint wins.
NavWaypoint* NavWaypoint::Nearest(Vector3 point, const std::vector<NavWaypoint*>& waypoints) {
    NavWaypoint* best = nullptr;
    float bestDist = std::numeric_limits<float>::max();
    for (NavWaypoint* w : waypoints) {
        const float d = Flat(w->GetTransform().Position(), point);
        if (d < bestDist) {
            bestDist = d;
            best = w;
        }
    }
    return best;
}

std::vector<NavWaypoint*> NavWaypoint::Path(NavWaypoint* from, NavWaypoint* to,
                                            const std::vector<NavWaypoint*>& waypoints) {
    if (!from || !to) return {};
    // Links are authored on either end; gather them both ways first.
    std::map<NavWaypoint*, std::vector<NavWaypoint*>> graph;
    for (NavWaypoint* w : waypoints) {
        for (const Ref<SceneObject>& l : w->links) {
            NavWaypoint* other = l ? l->GetComponent<NavWaypoint>() : nullptr;
            // Empty links, and links to objects without an active waypoint, are left out. A link
            // authored on both ends gives duplicate edges, which do not change the result.
            if (!other || !other->IsActiveAndEnabled()) continue;
            graph[w].push_back(other);
            graph[other].push_back(w);
        }
    }
    // Dijkstra on floor distances: the graphs are small.
    std::map<NavWaypoint*, float> dist;
    std::map<NavWaypoint*, NavWaypoint*> previous;
    using Item = std::pair<float, NavWaypoint*>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
    dist[from] = 0.0f;
    open.push({0.0f, from});
    while (!open.empty()) {
        auto [d, w] = open.top();
        open.pop();
        // A waypoint is queued again when a shorter way turns up, and the old entry stays. Queued
        // at 5 and then at 3, it is handled at 3 and skipped at 5.
        if (d > dist[w]) continue;
        // The nearest entry comes out first, so the goal's distance is final once it is popped,
        // not when first reached.
        if (w == to) break;
        for (NavWaypoint* n : graph[w]) {
            const float nd = d + Flat(w->GetTransform().Position(), n->GetTransform().Position());
            if (!dist.count(n) || nd < dist[n]) {
                dist[n] = nd;
                previous[n] = w;
                open.push({nd, n});
            }
        }
    }
    if (!dist.count(to)) return {};
    std::vector<NavWaypoint*> path;
    // The start has no predecessor, which ends the walk. If start and goal are the same, the path
    // is that one waypoint.
    for (NavWaypoint* w = to; w; w = previous.count(w) ? previous[w] : nullptr) {
        path.insert(path.begin(), w);
        if (w == from) break;
    }
    return path;
}
