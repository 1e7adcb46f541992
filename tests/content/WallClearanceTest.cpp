// The player's body keeps the camera's near plane inside the room: walked from
// every waypoint of the house in every direction into walls, corners,
// doorways and furniture, with the view turned along and across the walk and
// tilted up and down, no line from the eye to a corner of the near plane
// crosses a solid, nor does a corner lie inside a drawn mesh (the view would
// show what lies behind it).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "TestWorld.h"
#include "platform/firstperson/FirstPersonMovement.h"
#include "platform/firstperson/NavWaypoint.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/SceneObject.h"

namespace {

struct Crossing {
    std::string where;
    std::string solid;
};

// An opaque mesh the main camera draws: a near plane inside it shows what lies
// behind it, collider or not (a wall's painted face, a window frame, a curtain).
struct DrawnMesh {
    const MeshRenderer* renderer;
    Bounds bounds;  // world
};

bool Inside(const DrawnMesh& m, Vector3 world) {
    const Vector3 p = m.renderer->GetTransform().InverseTransformPoint(world);
    const float e = 0.5f;
    switch (m.renderer->mesh) {
        case PrimitiveType::Box:
            return std::fabs(p.x) < e && std::fabs(p.y) < e && std::fabs(p.z) < e;
        case PrimitiveType::Cylinder:
            return p.x * p.x + p.z * p.z < e * e && std::fabs(p.y) < e;
        case PrimitiveType::Sphere:
            return p.SqrMagnitude() < e * e;
        default:
            return false;
    }
}

std::vector<DrawnMesh> DrawnMeshes(const Camera& camera, const SceneObject& player) {
    std::vector<DrawnMesh> meshes;
    for (const MeshRenderer* r : FindObjectsOfType<MeshRenderer>()) {
        if (!r->IsActiveAndEnabled() || !camera.Sees(r->Owner().layer)) continue;
        bool opaque = false;
        for (const Material& m : r->materials)
            opaque = opaque || m.mode == MaterialMode::Opaque || m.color.a > 0.5f;
        if (!opaque) continue;
        bool own = false;
        for (const SceneObject* o = &r->Owner(); o; o = o->Parent()) own = own || o == &player;
        if (own) continue;
        Bounds b{Vector3(1e9f, 1e9f, 1e9f), Vector3(-1e9f, -1e9f, -1e9f)};
        for (int i = 0; i < 8; ++i) {
            const Vector3 corner((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f,
                                 (i & 4) ? 0.5f : -0.5f);
            const Vector3 w = r->GetTransform().TransformPoint(corner);
            b.min = Vector3(std::min(b.min.x, w.x), std::min(b.min.y, w.y), std::min(b.min.z, w.z));
            b.max = Vector3(std::max(b.max.x, w.x), std::max(b.max.y, w.y), std::max(b.max.z, w.z));
        }
        meshes.push_back({r, b});
    }
    return meshes;
}

// The drawn meshes by 0.5 m squares of the floor plan, each listed in every
// square its bounds reach (with the near plane's reach around them).
class MeshGrid {
public:
    explicit MeshGrid(const std::vector<DrawnMesh>& meshes) {
        for (const DrawnMesh& m : meshes)
            for (int x = Cell(m.bounds.min.x - kReach); x <= Cell(m.bounds.max.x + kReach); ++x)
                for (int z = Cell(m.bounds.min.z - kReach); z <= Cell(m.bounds.max.z + kReach); ++z)
                    if (x >= 0 && x < kCells && z >= 0 && z < kCells)
                        cells[static_cast<size_t>(x * kCells + z)].push_back(&m);
    }
    const std::vector<const DrawnMesh*>& Near(Vector3 at) const {
        static const std::vector<const DrawnMesh*> none;
        const int x = Cell(at.x), z = Cell(at.z);
        if (x < 0 || x >= kCells || z < 0 || z >= kCells) return none;
        return cells[static_cast<size_t>(x * kCells + z)];
    }

private:
    static constexpr float kReach = 0.25f;
    static constexpr int kCells = 40;  // 20 m from the origin: the house and its garden
    static int Cell(float v) { return static_cast<int>(std::floor(v / 0.5f)); }
    std::vector<std::vector<const DrawnMesh*>> cells =
        std::vector<std::vector<const DrawnMesh*>>(kCells * kCells);
};

// Both ways along each line: from the eye out, and from the corner back, so an
// eye that has itself entered a solid is caught as well.
void CheckNearPlane(const SceneObject& player, const Camera& camera, Vector3 eye, float yaw,
                    const MeshGrid& meshes, std::vector<Crossing>& found) {
    const std::vector<const DrawnMesh*>& near = meshes.Near(eye);
    const float n = camera.EffectiveNear();
    const float halfHeight = n * std::tan(camera.EffectiveFieldOfView() * 0.5f * Mathf::Deg2Rad);
    // The widest window the layout supports: the field of view is vertical, so the
    // near plane of any narrower window (16:9, a portrait phone) lies within this one.
    for (const float aspect : {1200.0f / 380.0f}) {
        const float halfWidth = halfHeight * aspect;
        for (const float turn : {-90.0f, -45.0f, 0.0f, 45.0f, 90.0f}) {
            for (const float pitch : {-60.0f, 0.0f, 60.0f}) {
                const Quaternion view = Quaternion::Euler(-pitch, yaw + turn, 0.0f);
                for (const float sx : {-1.0f, 1.0f}) {
                    for (const float sy : {-1.0f, 1.0f}) {
                        const Vector3 corner =
                            eye + view * Vector3(sx * halfWidth, sy * halfHeight, n);
                        const Vector3 d = corner - eye;
                        const float len = d.Magnitude();
                        auto hit = Physics::Current().Raycast(
                            eye, d, len, Physics::kDefaultRaycastLayers, &player, false);
                        if (!hit)
                            hit = Physics::Current().Raycast(corner, d * -1.0f, len,
                                                             Physics::kDefaultRaycastLayers,
                                                             &player, false);
                        std::string solid = hit ? hit->collider->Owner().Path() : "";
                        for (const DrawnMesh* m : near)
                            if (solid.empty() && (Inside(*m, corner) || Inside(*m, eye)))
                                solid = "the drawn mesh " + m->renderer->Owner().Path();
                        if (!solid.empty()) {
                            char where[160];
                            std::snprintf(where, sizeof where,
                                          "eye (%.2f, %.2f, %.2f) yaw %.0f pitch %.0f aspect %.2f",
                                          eye.x, eye.y, eye.z, yaw + turn, pitch, aspect);
                            found.push_back({where, solid});
                            return;
                        }
                    }
                }
            }
        }
    }
}

TEST(WallClearance, WalkingIntoEveryWallCornerAndDoorwayKeepsTheNearPlaneOutOfEverySolid) {
    TestWorld world(TestWorld::Options{.realContent = true});
    ASSERT_TRUE(world.LoadScene("GamePlay"));
    world.Frames(2);
    SceneObject* player = world.engine().Find("Player");
    ASSERT_TRUE(player);
    auto* movement = player->GetComponent<FirstPersonMovement>();
    SceneObject* view = world.engine().Find("Player/FPSCamera");
    ASSERT_TRUE(movement && view);
    const Camera* camera = view->GetComponent<Camera>();
    ASSERT_TRUE(camera);
    const std::vector<NavWaypoint*> waypoints = FindObjectsOfType<NavWaypoint>();
    ASSERT_GT(waypoints.size(), 20u) << "every room and doorway has waypoints to start from";

    const std::vector<DrawnMesh> drawn = DrawnMeshes(*camera, *player);
    ASSERT_GT(drawn.size(), 200u);
    const MeshGrid meshes(drawn);
    std::vector<Crossing> found;
    int pressed = 0;  // steps that met a solid: the test must really reach the walls
    constexpr int kDirections = 12;
    constexpr float kStep = 0.05f;  // a walking frame at 2.5 m/s is 0.042 m
    // Every waypoint, each level's start and the spot the hand wash moves the mother to.
    std::vector<Vector3> starts;
    for (NavWaypoint* w : waypoints) starts.push_back(w->GetTransform().Position());
    if (const SceneObject* sink = world.engine().Find("Environment/Kitchen/SinkSpot"))
        starts.push_back(sink->transform.Position());
    if (const SceneObject* levels = world.engine().Find("Levels"))
        for (int i = 0; i < levels->ChildCount(); ++i)
            if (const SceneObject* start = levels->GetChild(i)->FindChild("Start"))
                starts.push_back(start->transform.Position());
    ASSERT_GT(starts.size(), waypoints.size() + 10);
    for (const Vector3 from : starts) {
        for (int k = 0; k < kDirections; ++k) {
            const float yaw = 360.0f * static_cast<float>(k) / kDirections;
            const Vector3 dir(std::sin(yaw * Mathf::Deg2Rad), 0.0f, std::cos(yaw * Mathf::Deg2Rad));
            player->transform.SetPosition(from);
            // 4 m: across any room of the house to its far wall, then along it.
            for (int s = 0; s < 80; ++s) {
                const Vector3 before = player->transform.Position();
                movement->MoveBy(dir * kStep);
                const Vector3 moved = player->transform.Position() - before;
                const bool blocked = moved.Magnitude() < kStep * 0.9f;
                pressed += blocked ? 1 : 0;
                // Against a solid every new place counts (one stuck in a corner is the same
                // view again); in the open (nothing within the body's radius, far more than
                // the near plane's reach) a sample does.
                if ((blocked && moved.Magnitude() > 1e-4f) || s % 4 == 0)
                    CheckNearPlane(*player, *camera, view->transform.Position(), yaw, meshes,
                                   found);
                if (found.size() > 20) break;
            }
        }
    }
    EXPECT_GT(pressed, 1000) << "the walks must end against walls and furniture";
    for (size_t i = 0; i < found.size() && i < 5; ++i)
        ADD_FAILURE() << "the near plane crosses " << found[i].solid << " at " << found[i].where;
    EXPECT_TRUE(found.empty()) << found.size() << " views cross a solid";
}

}  // namespace
