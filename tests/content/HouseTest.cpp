// The furnished house of the gameplay scene (content/scenes/GamePlay.json and
// the furniture in content/prefabs) is playable: it loads without errors, a
// body walking straight between any two linked waypoints touches no solid
// collider, and from where the mother starts, the autopilot walks the
// waypoints to every usable item, aims and lands a use on the item itself,
// through fed input only, as a player would.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "TestWorld.h"
#include "app/autoplay/FirstPersonPilot.h"
#include "platform/animation/Animator.h"
#include "platform/firstperson/FirstPersonLook.h"
#include "platform/firstperson/FirstPersonMovement.h"
#include "platform/firstperson/FirstPersonUse.h"
#include "platform/firstperson/NavWaypoint.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/TypeBuilder.h"

namespace {

// Stands in for the game's item component: counts the uses that reach it.
class HouseTestItem : public Component {
public:
    int uses = 0;
    void PickUpItem() { ++uses; }
    static void Reflect(TypeBuilder<HouseTestItem>& t) {
        t.Op("PickUpItem", &HouseTestItem::PickUpItem);
    }
};
VELMO_REGISTER_COMPONENT(HouseTestItem);

struct ItemCase {
    const char* item;
    // The steps of a level before this one: items already used (a used item
    // moves to the layer use rays skip) and doors its animator has opened.
    std::vector<const char*> used;
    std::vector<const char*> opened;
};

constexpr const char* kFridge = "Environment/Kitchen/Fridge";
constexpr const char* kFridgeDoor = "Environment/Kitchen/Fridge/Door";
constexpr const char* kMicrowave = "Environment/Kitchen/Microwave";
constexpr const char* kMicrowaveDoor = "Environment/Kitchen/Microwave/Door";
constexpr const char* kMicrowaveSlot = "Environment/Kitchen/Microwave/Slot";

const ItemCase kItems[] = {
    {kFridge, {}, {}},
    {kFridgeDoor, {kFridge}, {kFridgeDoor}},
    {"Environment/Kitchen/Fridge/Sandwich", {kFridge}, {kFridgeDoor}},
    {"Environment/Kitchen/Fridge/Chicken", {kFridge}, {kFridgeDoor}},
    {kMicrowave, {}, {}},
    {kMicrowaveDoor, {kMicrowave}, {kMicrowaveDoor}},
    {kMicrowaveSlot, {kMicrowave}, {kMicrowaveDoor}},
    // taken out hot after the door has closed on it again
    {"Environment/Kitchen/Microwave/WithFood", {kMicrowave, kMicrowaveSlot, kMicrowaveDoor}, {}},
    {"Environment/Kitchen/Sink", {}, {}},
    {"Environment/Kitchen/Feeder", {}, {}},
    {"Environment/Kitchen/Dustbin", {}, {}},
    {"Environment/Dining/DiningTable", {}, {}},
    {"Environment/Dining/DiningTable/Plate", {}, {}},
    {"Environment/Dining/DiningTable/LunchPlate", {}, {}},
    {"Environment/LivingRoom/TVStand/TV", {}, {}},
    {"Environment/LivingRoom/TVStand/Remote", {}, {}},
    {"Environment/LivingRoom/Baby", {}, {}},
    {"Environment/LivingRoom/DirtyDiaper", {}, {}},
    {"Environment/LivingRoom/Pram", {}, {}},
    {"Environment/LivingRoom/FrontDoor/Hinge/Leaf", {}, {}},
    {"Environment/Nursery/Cot", {}, {}},
    {"Environment/Nursery/SleepingToy", {}, {}},
    {"Environment/Nursery/CleanDiaper", {}, {}},
};

// The object at a path from the scene root, shown or hidden.
SceneObject* FindAny(const Engine& engine, std::string_view path) {
    const std::vector<SceneObject*>* level = &engine.Roots();
    SceneObject* at = nullptr;
    size_t start = 0;
    while (start <= path.size()) {
        const size_t end = std::min(path.find('/', start), path.size());
        const std::string_view part = path.substr(start, end - start);
        at = nullptr;
        for (SceneObject* o : *level)
            if (o->name == part) at = o;
        if (!at) return nullptr;
        level = &at->Children();
        start = end + 1;
    }
    return at;
}

// A solid collider that a body walking from a to b would bump into, or null.
const Collider* FirstObstacle(Vector3 a, Vector3 b, float radius, float bottom, float top,
                              const Collider* body) {
    const float length = Vector3::Distance(a, b);
    const int steps = std::max(1, static_cast<int>(length / 0.05f));
    for (int i = 0; i <= steps; ++i) {
        const Vector3 at = a + (b - a) * (static_cast<float>(i) / static_cast<float>(steps));
        for (const Collider* c : Physics::Current().Colliders()) {
            if (c->isTrigger || c == body) continue;
            if (c->PushOut(at, radius, bottom, top).SqrMagnitude() > 1e-8f) return c;
        }
    }
    return nullptr;
}

constexpr float kDoorOpenDegrees = 90.0f;
constexpr int kFrameLimit = 60 * 20;  // 20 s of game time: the house is crossed in about 10

TEST(House, WaypointsAreClearWalksAndEveryUsableItemIsWalkedToAndUsedFromTheStart) {
    {
        TestWorld world(TestWorld::Options{.realContent = true});
        ASSERT_TRUE(world.LoadScene("GamePlay"));
        world.Frames(1);
        SceneObject* player = world.engine().Find("Player");
        const auto* body = player->GetComponent<CapsuleCollider>();
        const auto* movement = player->GetComponent<FirstPersonMovement>();
        ASSERT_NE(body, nullptr);
        ASSERT_NE(movement, nullptr);
        // The walking body's slice that obstacles push, as the movement resolves it.
        Vector3 a, b;
        body->Segment(a, b);
        const float r = body->WorldRadius();
        const Vector3 feet = player->transform.Position();
        const Vector3 centre = body->WorldCenter() - feet;
        const float bottom = std::min(a.y, b.y) - r + movement->stepHeight - feet.y;
        const float top = std::max(a.y, b.y) + r - feet.y;
        const std::vector<NavWaypoint*> waypoints = FindObjectsOfType<NavWaypoint>();
        EXPECT_GE(waypoints.size(), 20u);
        for (NavWaypoint* w : waypoints) {
            EXPECT_FALSE(w->links.empty()) << w->Owner().Path() << " links nowhere";
            for (const Ref<SceneObject>& l : w->links) {
                ASSERT_TRUE(l && l->GetComponent<NavWaypoint>()) << w->Owner().Path();
                const Vector3 from = w->GetTransform().Position() + centre;
                const Vector3 to = l->transform.Position() + centre;
                const float floor = w->GetTransform().Position().y;
                if (const Collider* c =
                        FirstObstacle(from, to, r, floor + bottom, floor + top, body))
                    ADD_FAILURE() << w->Owner().Path() << " to " << l->Path() << " runs into "
                                  << c->Owner().Path();
            }
        }
    }
    for (const ItemCase& c : kItems) {
        SCOPED_TRACE(c.item);
        TestWorld world(TestWorld::Options{.realContent = true});
        std::vector<ContentError> errors;
        const bool loaded = world.LoadScene("GamePlay", &errors);
        for (const ContentError& e : errors) ADD_FAILURE() << e.ToString();
        ASSERT_TRUE(loaded);
        Engine& engine = world.engine();

        SceneObject* item = FindAny(engine, c.item);
        ASSERT_NE(item, nullptr) << "no object at that path";
        ASSERT_NE(item->GetComponent<Collider>(), nullptr)
            << "the use ray needs a collider on the item";
        for (const char* path : c.used) {
            SceneObject* o = FindAny(engine, path);
            ASSERT_NE(o, nullptr) << path;
            o->layer = Physics::kIgnoreRaycastLayer;
        }
        for (const char* path : c.opened) {
            SceneObject* o = FindAny(engine, path);
            ASSERT_NE(o, nullptr) << path;
            // Stands as the door's animation leaves it: open.
            if (auto* animator = o->GetComponent<Animator>()) animator->SetEnabled(false);
            o->transform.localRotation = Quaternion::Euler(0.0f, kDoorOpenDegrees, 0.0f);
        }
        // Items that a level shows later (the served lunch, the heated food) are shown here.
        for (SceneObject* o = item; o; o = o->Parent()) o->SetActive(true);
        item->tag = "Usable";
        auto* counter = item->AddComponent<HouseTestItem>();

        SceneObject* player = engine.Find("Player");
        ASSERT_NE(player, nullptr);
        EXPECT_TRUE(player->CompareTag("Player"));
        SceneObject* camera = engine.Find("Player/FPSCamera");
        ASSERT_NE(camera, nullptr);
        FirstPersonPilot::Player p{player, camera->GetComponent<FirstPersonLook>(),
                                   player->GetComponent<FirstPersonUse>()};
        ASSERT_NE(p.look, nullptr);
        ASSERT_NE(p.use, nullptr);

        world.Frames(1);
        FirstPersonPilot pilot;
        int frames = 0;
        for (; frames < kFrameLimit && counter->uses == 0; ++frames) {
            pilot.Drive(p, *item);
            world.Frames(1);
        }
        pilot.Release();
        const Vector3 at = player->transform.Position();
        EXPECT_EQ(counter->uses, 1) << "the mother stopped at (" << at.x << ", " << at.z << ")"
                                    << (p.use->Aimed() ? ", aiming at " + p.use->Aimed()->Path()
                                                       : std::string(", aiming at nothing"));
    }
}

}  // namespace
