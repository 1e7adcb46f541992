// Ray casts against each shape and the trigger-entry rule.

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "TestWorld.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

namespace {

// The shapes stand side by side at z = 5, around x = -3, 0 and 3, far enough apart that each ray
// along +z can meet just one of them. A miss after a change is therefore due to that shape alone.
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
    // The height includes both caps: the capsule reaches 1.5 up and down, of which the last 0.5 is
    // rounded, so its straight side ends at y = 1.
    capsule->height = 3.0f;

    Physics& physics = Physics::Current();
    auto hit = physics.Raycast({0, 0, 0}, {0, 0, 1}, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(&hit->collider->Owner(), box);
    // Half the diagonal of a 2 by 2 square is sqrt(2), so the corner stands at about z = 3.59.
    EXPECT_NEAR(hit->distance, 5.0f - std::sqrt(2.0f), 1e-4)
        << "the turned box's corner faces the ray";

    hit = physics.Raycast({3, 0, 0}, {0, 0, 1}, 10);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 4.5f, 1e-4);
    EXPECT_NEAR(hit->normal.z, -1.0f, 1e-4);

    hit = physics.Raycast({-3, 0.8f, 0}, {0, 0, 1}, 10);  // the side, just below the top cap
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 4.5f, 1e-4);
    hit = physics.Raycast({-3, 1.3f, 0}, {0, 0, 1}, 10);  // the rounded cap
    ASSERT_TRUE(hit);
    // At y = 1.3 the ray passes 0.3 above the cap's centre at y = 1, where the sphere's half depth
    // is sqrt(0.25 - 0.09) = 0.4.
    EXPECT_NEAR(hit->distance, 5.0f - 0.4f, 1e-4);
    EXPECT_FALSE(physics.Raycast({-3, 1.6f, 0}, {0, 0, 1}, 10)) << "above the capsule";
    EXPECT_FALSE(physics.Raycast({0, 0, 0}, {0, 0, 1}, 3.0f)) << "beyond the distance";

    // This ray gives no layer mask, and the default one leaves the ignore layer out.
    ball->layer = Physics::kIgnoreRaycastLayer;
    EXPECT_FALSE(physics.Raycast({3, 0, 0}, {0, 0, 1}, 10));
    // The mask ~0u lets every layer through, so only the disabling can explain the miss.
    box->GetComponent<BoxCollider>()->SetEnabled(false);
    EXPECT_FALSE(physics.Raycast({0, 0, 0}, {0, 0, 1}, 10, ~0u))
        << "a disabled collider is out of the world";
}

// Keeps the other side's object name for each entry, in order and with repeats, so a doubled
// report shows up as a second element.
class TestTriggerLog : public Component {
public:
    std::vector<std::string> seen;
    void OnTriggerEnter(Collider& other) override { seen.push_back(other.Owner().name); }
};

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
    // The body makes the car a mover. The table has none, so its overlap with the zone from the
    // first frame on is not reported.
    car->AddComponent<Rigidbody>();
    auto* carLog = car->AddComponent<TestTriggerLog>();

    world.Frames(3);
    EXPECT_TRUE(zoneLog->seen.empty()) << "static objects do not trigger";
    car->transform.localPosition = {0.5f, 0, 0};
    // Three frames with the car inside must still give one entry: it is the arrival that counts,
    // not the overlap.
    world.Frames(3);
    EXPECT_EQ(zoneLog->seen, std::vector<std::string>{"Car"});
    EXPECT_EQ(carLog->seen, std::vector<std::string>{"Zone"});
    car->transform.localPosition = {5, 0, 0};
    // A frame has to run while the car is outside. With both moves made between two frames, no
    // check would see it gone and the return would not be a new entry.
    world.Frames(1);
    car->transform.localPosition = {0, 0, 0};
    world.Frames(1);
    EXPECT_EQ(zoneLog->seen.size(), 2u) << "leaving and coming back enters again";
}

TEST(Physics, AMovingTriggerMeetingAStillTriggerIsOneEntryForEach) {
    TestWorld world;
    SceneObject* zone = world.engine().CreateObject("Zone");
    zone->AddComponent<BoxCollider>()->isTrigger = true;
    auto* zoneLog = zone->AddComponent<TestTriggerLog>();
    SceneObject* coin = world.engine().CreateObject("Coin");
    coin->transform.localPosition = {5, 0, 0};
    coin->AddComponent<SphereCollider>()->isTrigger = true;
    auto* coinLog = coin->AddComponent<TestTriggerLog>();
    // One frame passes while the coin has no body, so the world already knows it as a still object
    // when the body is added.
    world.Frames(1);
    coin->AddComponent<Rigidbody>();  // a body arriving later makes it a mover
    coin->transform.localPosition = {0.2f, 0, 0};
    world.Frames(2);
    // Both colliders are triggers, so the pair could be reported from either side; each log must
    // still hold a single name.
    EXPECT_EQ(zoneLog->seen, std::vector<std::string>{"Coin"});
    EXPECT_EQ(coinLog->seen, std::vector<std::string>{"Zone"});
}

// While a body stands still the check has nothing new to look at; whatever
// else changes that makes a trigger reach it is still an entry, once.
TEST(Physics, AStandingBodyEntersATriggerThatComesToItOnce) {
    using Change = void (*)(SceneObject & zone);
    // The body rests at the origin and the zone starts at x = 5, so this brings the trigger onto
    // it.
    const Change toBody = [](SceneObject& z) { z.transform.localPosition = {0, 0, 0}; };
    // Where before is null, the zone's starting place is already the arrangement without an entry.
    // Otherwise before sets one up, and change alone must cause the entry.
    struct Case {
        const char* what;
        Change before;  // made a few frames earlier; no entry yet
        Change change;
    };
    const Case cases[] = {
        {"the trigger moves onto it", nullptr, toBody},
        {"the trigger grows to reach it", nullptr,
         [](SceneObject& z) {
             // Centred at x = 5, a width of 12 spans -1 to 11 and so covers the body at the
             // origin; the zone itself does not move.
             z.GetComponent<BoxCollider>()->size = {12, 1, 1};
         }},
        {"a solid there becomes a trigger",
         [](SceneObject& z) {
             z.transform.localPosition = {0, 0, 0};
             // The zone is moved and made solid with no frame in between, so no check finds it as
             // a trigger over the body. The two rows below rely on the same order.
             z.GetComponent<BoxCollider>()->isTrigger = false;
         },
         [](SceneObject& z) { z.GetComponent<BoxCollider>()->isTrigger = true; }},
        {"a trigger there is switched on",
         [](SceneObject& z) {
             z.transform.localPosition = {0, 0, 0};
             z.GetComponent<BoxCollider>()->SetEnabled(false);
         },
         [](SceneObject& z) { z.GetComponent<BoxCollider>()->SetEnabled(true); }},
        {"a trigger there comes with its object",
         [](SceneObject& z) {
             z.transform.localPosition = {0, 0, 0};
             z.SetActive(false);
         },
         [](SceneObject& z) { z.SetActive(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestWorld world;
        SceneObject* zone = world.engine().CreateObject("Zone");
        zone->transform.localPosition = {5, 0, 0};
        zone->AddComponent<BoxCollider>()->isTrigger = true;
        auto* zoneLog = zone->AddComponent<TestTriggerLog>();
        SceneObject* body = world.engine().CreateObject("Body");
        body->AddComponent<SphereCollider>()->radius = 0.3f;
        body->AddComponent<Rigidbody>();
        // These frames let the body count as standing still before anything changes, so the later
        // entry cannot come from its own arrival.
        world.Frames(2);
        if (c.before) {
            c.before(*zone);
            world.Frames(2);
            EXPECT_TRUE(zoneLog->seen.empty());
        }
        // A ray cast between the checks brings the world's kept boxes up to date first.
        Physics::Current().Raycast({0, 5, 0}, {0, -1, 0}, 10);
        c.change(*zone);
        // One frame is enough: the entry must come with the first check after the change, not some
        // frames later.
        world.Frames(1);
        EXPECT_EQ(zoneLog->seen, std::vector<std::string>{"Body"});
        world.Frames(3);
        EXPECT_EQ(zoneLog->seen.size(), 1u) << "standing inside is no new entry";
    }
}

TEST(Physics, ATiltedBoxPushesABodyBeyondItsBoundsWhereItsFootprintReaches) {
    // Boxes push in their own x/z plane; tilted 45 degrees about z, that
    // footprint runs out of the box's bounds, up and to the left.
    TestWorld world;
    SceneObject* ramp = world.engine().CreateObject("Ramp");
    ramp->transform.SetLocalEulerAngles({0, 0, 45});
    auto* box = ramp->AddComponent<BoxCollider>();
    // Along the box's tilted x axis the body lies at (-1.2 + 0.9) * 0.707 = -0.21, inside the half
    // width of 0.5, although in world x it is well clear of the box.
    const Vector3 body{-1.2f, 0.9f, 0};
    // Makes sure the case is the intended one: even with its radius of 0.3 the body does not touch
    // the bounds, so a test against them would skip the push.
    ASSERT_LT(body.x, box->WorldBounds().min.x - 0.3f);
    const float k = std::sqrt(0.5f);
    const float inward = 0.5f - std::fabs(body.x * k + body.y * k);  // to the footprint's side
    const Vector3 push = box->PushOut(body, 0.3f, -1, 1);
    // The way out is 0.29 to the side plus the radius, about 0.59 along the tilted axis. Its x
    // part is about -0.42, and the upward or downward part is dropped.
    EXPECT_NEAR(push.x, -(inward + 0.3f) * k, 1e-4);
    EXPECT_EQ(push.y, 0.0f);
}

// A box on a shelf, 5 m ahead of a ray along +z, asked about once so that its
// world box is kept, then changed; the next questions must see the change.
struct ShelfChange {
    const char* what;
    // Gets all three objects so that a row can change the parent, the box itself or the parent it
    // moves to.
    void (*apply)(SceneObject& shelf, BoxCollider& box, SceneObject& wall);
    float distance;  // of the ray from the origin along +z; negative for a miss
    Vector3 push;    // of a walking body at (0.75, 0, 5), radius 0.3
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ShelfChange. Failures then show the case's words and not its raw bytes.
void PrintTo(const ShelfChange& c, std::ostream* os) {
    *os << c.what;
}

class PhysicsShelf : public ::testing::TestWithParam<ShelfChange> {};

// Asks a ray and a push, applies one change and asks both again. The first answers are asserted,
// since a case proves nothing unless the box was at its known place before.
TEST_P(PhysicsShelf, KeptWorldBoxesFollowTheirObjects) {
    TestWorld world;
    SceneObject* shelf = world.engine().CreateObject("Shelf");
    shelf->transform.localPosition = {0, 0, 4};
    SceneObject* item = world.engine().CreateObject("Item", shelf);
    item->transform.localPosition = {0, 0, 1};
    auto* box = item->AddComponent<BoxCollider>();  // 1 m cube centred 5 m ahead
    SceneObject* wall = world.engine().CreateObject("Wall");
    wall->transform.localPosition = {0, 0, 20};

    Physics& physics = Physics::Current();
    // The length of 30 is needed for the last case, where the box ends up more than 20 m away.
    auto hit = physics.Raycast({0, 0, 0}, {0, 0, 1}, 30);
    ASSERT_TRUE(hit);
    ASSERT_NEAR(hit->distance, 4.5f, 1e-4);
    // The box's side is at x = 0.5, 0.25 from the body's centre, so a radius of 0.3 leaves 0.05 to
    // push.
    ASSERT_NEAR(box->PushOut({0.75f, 0, 5}, 0.3f, -1, 1).x, 0.05f, 1e-4);

    // No frame runs between the change and the next questions, so the new place has to show
    // without one.
    GetParam().apply(*shelf, *box, *wall);
    hit = physics.Raycast({0, 0, 0}, {0, 0, 1}, 30);
    if (GetParam().distance < 0) {
        EXPECT_FALSE(hit);
    } else {
        ASSERT_TRUE(hit);
        EXPECT_NEAR(hit->distance, GetParam().distance, 1e-4);
    }
    const Vector3 push = box->PushOut({0.75f, 0, 5}, 0.3f, -1, 1);
    EXPECT_NEAR(push.x, GetParam().push.x, 1e-4);
    EXPECT_NEAR(push.z, GetParam().push.z, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PhysicsShelf,
    ::testing::Values(ShelfChange{"the parent moves aside",
                                  [](SceneObject& shelf, BoxCollider&, SceneObject&) {
                                      // The box now spans x from 2.5 to 3.5, clear of the ray at 0
                                      // and of the body, which ends at 1.05.
                                      shelf.transform.localPosition = {3, 0, 4};
                                  },
                                  -1,
                                  {}},
                      ShelfChange{"the parent comes nearer",
                                  [](SceneObject& shelf, BoxCollider&, SceneObject&) {
                                      // The centre comes to z = 2 + 1 = 3 and the front face to
                                      // 2.5. The body at z = 5 is left behind, so nothing pushes
                                      // it.
                                      shelf.transform.localPosition = {0, 0, 2};
                                  },
                                  2.5f,
                                  {}},
                      ShelfChange{"the parent is scaled",
                                  [](SceneObject& shelf, BoxCollider&, SceneObject&) {
                                      // The half width grows to 1.5, which puts the body's centre
                                      // inside the box. The nearest way out is along z, 0.5 to the
                                      // face plus the radius of 0.3; the front face stays at 4.5.
                                      shelf.transform.localScale = {3, 1, 1};
                                  },
                                  4.5f,
                                  {0, 0, 0.8f}},
                      ShelfChange{"the box turns",
                                  [](SceneObject&, BoxCollider& box, SceneObject&) {
                                      // A corner now points at the ray and another at the body,
                                      // each sqrt(0.5), about 0.71, from the centre. The body is
                                      // 0.04 from its corner, so the push is about 0.26.
                                      box.GetTransform().SetLocalEulerAngles({0, 45, 0});
                                  },
                                  5.0f - std::sqrt(0.5f),
                                  {0.3f - (0.75f - std::sqrt(0.5f)), 0, 0}},
                      ShelfChange{"the box grows",
                                  [](SceneObject&, BoxCollider& box, SceneObject&) {
                                      // The depth of 3 brings the front face to 5 - 1.5 = 3.5,
                                      // while the side facing the body stays at x = 0.5 and the
                                      // push with it.
                                      box.size = {1, 1, 3};
                                  },
                                  3.5f,
                                  {0.05f, 0, 0}},
                      ShelfChange{"the box's centre moves",
                                  [](SceneObject&, BoxCollider& box, SceneObject&) {
                                      // The box now spans z from 3.5 to 4.5. The body is 0.5
                                      // behind it, more than its radius, so there is no push.
                                      box.center = {0, 0, -1};
                                  },
                                  3.5f,
                                  {}},
                      ShelfChange{"the box moves under another parent",
                                  [](SceneObject&, BoxCollider& box, SceneObject& wall) {
                                      // SetParent keeps the local position: 1 ahead of the wall at
                                      // z = 20 puts the centre at 21 and the front face at 20.5.
                                      box.Owner().SetParent(&wall);
                                  },
                                  20.5f,
                                  {}}),
    [](const ::testing::TestParamInfo<ShelfChange>& p) {
        // GoogleTest does not accept spaces or apostrophes in a test name, so "the box's centre
        // moves" becomes the_box_s_centre_moves. Names must also differ within the suite, so no
        // two descriptions may turn into the same one.
        std::string name;
        // The cast matters because isalnum is undefined for negative values, which a plain char
        // can hold.
        for (const char* c = p.param.what; *c; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

}  // namespace
