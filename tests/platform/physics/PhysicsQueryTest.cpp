// The physics world keeps each collider's bounds between questions; its
// answers must stay those of asking every collider afresh, in order, through
// moves, shape writes, layer changes, enabling, disabling, creation and
// destruction.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "TestWorld.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/SceneObject.h"

namespace {

// The plain scan: every collider in the world's order, each asked itself;
// the nearest contact wins, a later one at the same distance too.
std::optional<RaycastHit> ScanEveryCollider(const Physics& physics, Vector3 origin,
                                            Vector3 direction, float maxDistance,
                                            unsigned layerMask, const SceneObject* ignore,
                                            bool hitTriggers) {
    // The direction is brought to unit length here, so every t below is a distance in world units
    // and can be compared with maxDistance.
    const Vector3 dir = direction.Normalized();
    // A unit vector has squared length 1, so 0.5 parts a direction that could be normalised from
    // one that came out near zero. Such a ray, or one with no reach, is a miss.
    if (dir.SqrMagnitude() < 0.5f || maxDistance <= 0.0f) return std::nullopt;
    const Ray ray{origin, dir};
    std::optional<RaycastHit> best;
    for (Collider* c : physics.Colliders()) {
        const int layer = c->Owner().layer;
        // The range check must come before the shift: shifting by a negative count or by 32 and
        // more is undefined. A collider on a layer outside 0..31 is therefore missed even with a
        // mask of ~0u.
        if (layer < 0 || layer > 31 || !(layerMask & (1u << layer))) continue;
        if (!hitTriggers && c->isTrigger) continue;
        bool inside = false;
        // The walk goes from the collider's object up to its root, so ignoring an object also
        // ignores all that hangs below it. With a null ignore nothing matches, since the loop
        // stops before comparing null.
        for (const SceneObject* o = &c->Owner(); o && !inside; o = o->Parent())
            inside = o == ignore;
        if (inside) continue;
        // The limit shrinks to the best distance so far, and only t > limit is refused. The twins
        // show why: both front faces lie at z = 6 - 0.25 = 5.75, so the second one's equal t
        // passes and replaces the first.
        const float limit = best ? best->distance : maxDistance;
        Vector3 normal;
        const float t = c->RaycastDistance(ray, limit, normal);
        if (t < 0.0f || t > limit) continue;
        best = RaycastHit{c, origin + dir * t, normal, t};
    }
    return best;
}

class PhysicsQueries : public ::testing::Test {
protected:
    TestWorld world;
    // The fixed seed gives the same sequence of numbers in every run. All draws share this one
    // generator, so an added or removed draw changes every shape and ray after it.
    std::mt19937 random{20261223};
    std::vector<SceneObject*> objects;  // what rays may be told to ignore
    SceneObject* shelf = nullptr;       // a parent of several colliders
    SceneObject* twins[2] = {nullptr, nullptr};

    float Uniform(float lo, float hi) {
        return std::uniform_real_distribution<float>(lo, hi)(random);
    }

    // A collider of a random kind, place and turn; some are triggers, some on
    // the layer that rays skip by default.
    Collider* AddShape(SceneObject* parent) {
        SceneObject* o =
            world.engine().CreateObject("Shape" + std::to_string(objects.size()), parent);
        // Braced lists are evaluated left to right, so the three draws land in x, y, z in a fixed
        // order. The position is relative to the parent, if there is one.
        o->transform.localPosition = {Uniform(-5, 5), Uniform(0, 3), Uniform(-5, 5)};
        // Half stand upright, as furniture does; the others lean.
        const float lean = random() % 2 ? Uniform(-20, 20) : 0.0f;
        o->transform.SetLocalEulerAngles({lean, Uniform(0, 360), 0});
        Collider* c = nullptr;
        switch (random() % 3) {
            case 0: {
                auto* box = o->AddComponent<BoxCollider>();
                box->size = {Uniform(0.2f, 3), Uniform(0.2f, 3), Uniform(0.2f, 3)};
                c = box;
                break;
            }
            case 1: {
                auto* ball = o->AddComponent<SphereCollider>();
                ball->radius = Uniform(0.1f, 1);
                c = ball;
                break;
            }
            default: {
                auto* pill = o->AddComponent<CapsuleCollider>();
                pill->radius = Uniform(0.1f, 0.6f);
                pill->height = Uniform(0.5f, 2.5f);
                c = pill;
                break;
            }
        }
        // An offset centre makes the shape swing around its object's origin when the object turns,
        // so bounds that follow the position alone would be wrong.
        c->center = {Uniform(-0.3f, 0.3f), Uniform(-0.3f, 0.3f), Uniform(-0.3f, 0.3f)};
        c->isTrigger = random() % 5 == 0;
        if (random() % 6 == 0) o->layer = Physics::kIgnoreRaycastLayer;
        // The shelf is pushed first, so the shape made in round i of SetUp sits at objects[i + 1];
        // the changes in the test pick objects by these indices.
        objects.push_back(o);
        return c;
    }

    void SetUp() override {
        shelf = world.engine().CreateObject("Shelf");
        objects.push_back(shelf);
        // Rounds 0, 4, ... 36 hang ten shapes on the shelf; the other thirty have no parent.
        for (int i = 0; i < 40; ++i) AddShape(i % 4 == 0 ? shelf : nullptr);
        // Two copies of one box: equal distances, where the later must win.
        for (int i = 0; i < 2; ++i) {
            SceneObject* twin = world.engine().CreateObject("Twin" + std::to_string(i));
            twin->transform.localPosition = {0, 1, 6};
            twin->AddComponent<BoxCollider>()->size = {2, 2, 0.5f};
            objects.push_back(twin);
            twins[i] = twin;
        }
    }

    // Random rays (some along an axis, some at the twins), compared in full;
    // then every kept box against the collider's own.
    void ExpectSameAnswers(const std::string& after) {
        const Physics& physics = Physics::Current();
        int hits = 0;
        for (int k = 0; k < 300; ++k) {
            const Vector3 origin{Uniform(-7, 7), Uniform(-1, 4), Uniform(-7, 7)};
            Vector3 dir{Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1)};
            // Rays along an axis have two zero components, a case that random directions
            // practically never give. Multiples of 10 go along +z, the other multiples of 5 along
            // +x.
            if (k % 5 == 0) dir = (k % 10 == 0) ? Vector3(0, 0, 1) : Vector3(1, 0, 0);
            const bool atTwins = k % 7 == 0;
            // The origin and direction above are drawn even when they are replaced here. These
            // rays start within the twins' width and at their height, so they reach both front
            // faces unless something nearer stops them or the reach is too short.
            const Vector3 from = atTwins ? Vector3(Uniform(-0.5f, 0.5f), 1, 0) : origin;
            if (atTwins) dir = {0, 0, 1};
            const float reach = k % 3 == 0 ? 30.0f : Uniform(0.5f, 12);
            const unsigned mask = k % 4 == 0 ? ~0u : Physics::kDefaultRaycastLayers;
            // The draw can give the shelf, which takes its whole subtree out of the answer.
            const SceneObject* ignore = k % 6 == 0 ? objects[random() % objects.size()] : nullptr;
            const bool triggers = k % 2 == 0;
            const auto got = physics.Raycast(from, dir, reach, mask, ignore, triggers);
            const auto want = ScanEveryCollider(physics, from, dir, reach, mask, ignore, triggers);
            // Both must agree on hit or miss before either is dereferenced. A fatal failure leaves
            // only this helper, so the test still goes on to its next change.
            ASSERT_EQ(got.has_value(), want.has_value()) << after << ", ray " << k;
            if (!got) continue;
            ++hits;
            EXPECT_EQ(got->collider, want->collider) << after << ", ray " << k;
            // Distance, point and normal are compared exactly, without tolerance: kept bounds may
            // decide which colliders are asked, but must not alter the arithmetic of the answer.
            EXPECT_EQ(got->distance, want->distance) << after << ", ray " << k;
            EXPECT_EQ(got->point, want->point) << after << ", ray " << k;
            EXPECT_EQ(got->normal, want->normal) << after << ", ray " << k;
        }
        // Two misses agree trivially, so the comparison proves something only when enough of the
        // 300 rays hit.
        EXPECT_GT(hits, 60) << after << ": too few rays hit anything to tell";
        // Walking bodies: the push-outs summed over the colliders passed on
        // are those summed over every solid collider.
        int pushed = 0;
        for (int k = 0; k < 300; ++k) {
            const Vector3 body{Uniform(-7, 7), Uniform(0, 3), Uniform(-7, 7)};
            const float radius = Uniform(0.1f, 0.5f), bottom = body.y - Uniform(0, 1),
                        top = body.y + Uniform(0, 1);
            Vector3 want, got;
            // Float sums depend on their order, so exact equality needs SolidsNear to pass on its
            // colliders in the world's order, and each solid it leaves out must have a push of
            // zero. Layers play no part here.
            for (Collider* c : physics.Colliders())
                if (!c->isTrigger) want += c->PushOut(body, radius, bottom, top);
            for (Collider* c : physics.SolidsNear(body, radius, bottom, top))
                got += c->PushOut(body, radius, bottom, top);
            EXPECT_EQ(got, want) << after << ", body " << k;
            pushed += want == Vector3() ? 0 : 1;
        }
        EXPECT_GT(pushed, 60) << after << ": too few bodies touch anything to tell";
        // Index i must mean the same collider in KeptBounds as in Colliders().
        for (size_t i = 0; i < physics.Colliders().size(); ++i) {
            const Bounds kept = physics.KeptBounds(i);
            const Bounds fresh = physics.Colliders()[i]->WorldBounds();
            EXPECT_TRUE(kept.min == fresh.min && kept.max == fresh.max)
                << after << ": the kept bounds of " << physics.Colliders()[i]->Owner().name;
        }
    }
};

TEST_F(PhysicsQueries, RayCastsMatchAScanOfEveryColliderThroughChanges) {
    ExpectSameAnswers("at the start");
    const std::vector<Collider*>& all = Physics::Current().Colliders();
    // SetUp makes 40 shapes and 2 twins, 42 colliders in all.
    ASSERT_GT(all.size(), 40u);
    const auto twin = [&](int i) { return twins[i]; };

    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    // The changes run in this order on one world and add up: each starts from what the one before
    // left, so moving or removing one alters the later ones.
    const std::vector<Change> changes = {
        {"the shelf moves and turns",
         [&] {
             // Only the shelf's own transform is written, yet the bounds of every shape below it
             // go stale.
             shelf->transform.localPosition = {1.5f, 0.2f, -1};
             shelf->transform.SetLocalEulerAngles({0, 30, 0});
         }},
        {"a box grows, a centre moves, a sphere and a capsule change",
         [&] {
             for (Collider* c : all) {
                 // The twins are boxes too. Both get the same size, so they still tie, now with
                 // front faces at z = 6 - 2 = 4.
                 if (auto* box = dynamic_cast<BoxCollider*>(c)) box->size = {4, 0.5f, 4};
                 if (auto* ball = dynamic_cast<SphereCollider*>(c)) ball->radius = 1.5f;
                 if (auto* pill = dynamic_cast<CapsuleCollider*>(c)) pill->height = 3.0f;
                 if (c->Owner().Parent() == shelf) c->center = {0, 1, 0};
             }
         }},
        {"the front twin is disabled",
         [&] { twin(1)->GetComponent<BoxCollider>()->SetEnabled(false); }},
        {"the front twin comes back, last in order",
         [&] { twin(1)->GetComponent<BoxCollider>()->SetEnabled(true); }},
        {"the back twin's object is deactivated", [&] { twin(0)->SetActive(false); }},
        {"layers change and an object goes under the shelf",
         [&] {
             // This undoes the previous change, so both twins are back for the checks that follow.
             twin(0)->SetActive(true);
             objects[3]->layer = Physics::kIgnoreRaycastLayer;
             objects[5]->layer = 0;
             // objects[7] came from round 6 and had no parent, so it now takes on the shelf's
             // move, turn and stretch.
             objects[7]->SetParent(shelf);
             shelf->transform.localScale = {1, 2, 1};
         }},
        {"colliders are destroyed and created",
         [&] {
             // One destruction takes a whole object, a child of the shelf from round 8; the other
             // takes only a component, and the twin's object stays in the list to be ignored.
             Destroy(objects[9]);
             Destroy(twin(1)->GetComponent<BoxCollider>());
             world.Frames(1);  // destruction waits for the end of the frame
             std::erase(objects, objects[9]);
             // Odd rounds go under the shelf, which by now is moved, turned and stretched, so new
             // colliders must start with bounds that include all of that.
             for (int i = 0; i < 6; ++i) AddShape(i % 2 ? shelf : nullptr);
         }},
        {"a kept box is asked about, then its object moves",
         [&] {
             // The result is dropped; asking is the point. The bounds are up to date just before
             // the move, so the next question must notice the move itself.
             Physics::Current().KeptBounds(0);
             all[0]->GetTransform().SetPosition({0, 1, 3});
         }},
    };
    // Each change is followed by the full comparison, so a stale box shows up under the name of
    // the change that caused it.
    for (const Change& change : changes) {
        change.apply();
        ExpectSameAnswers(std::string("after ") + change.what);
    }
}

}  // namespace
