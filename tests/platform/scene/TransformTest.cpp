// World values of transforms kept between questions: they must follow every
// change above them in the hierarchy, however it is made.

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "TestWorld.h"
#include "platform/core/Matrix4x4.h"
#include "platform/scene/SceneObject.h"

namespace {

// The world point worked out from the local values alone, up the parent chain.
Vector3 ReferencePoint(const SceneObject* o, Vector3 p) {
    // Each level maps a point into its parent's space by scaling first, then turning, then
    // shifting; another order would give another point. The walk ends past the root, where
    // Parent() is null, and a null object hands p back unchanged.
    for (; o; o = o->Parent()) {
        const Transform& t = o->transform;
        p = t.localRotation * Vector3::Scale(p, t.localScale) + t.localPosition;
    }
    return p;
}

// Each parent's rotation goes on the left, so for the hand the product is root * arm * hand.
// Quaternion multiplication does not commute, and scale plays no part here.
Quaternion ReferenceRotation(const SceneObject* o) {
    Quaternion r;
    for (; o; o = o->Parent()) r = o->transform.localRotation * r;
    return r;
}

void ExpectNear(Vector3 a, Vector3 b, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

// Root > Arm > Hand, turned and scaled unevenly on every level, and a second
// root to move things under.
class TransformChain : public ::testing::Test {
public:
    // Parents are created before their children because CreateObject takes the parent's pointer.
    void SetUp() override {
        Engine& e = world.engine();
        root = e.CreateObject("Root");
        arm = e.CreateObject("Arm", root);
        hand = e.CreateObject("Hand", arm);
        other = e.CreateObject("Other");
        // Uneven scale on a level with turned children skews them, so a shortcut that merely
        // multiplies the scales would give wrong points. The hand's origin, for example, is {0.25,
        // 0, 1}, scaled by the arm to {0.25, 0, 3} before the arm's turn.
        root->transform.localPosition = {1, 2, 3};
        root->transform.localRotation = Quaternion::Euler(0, 30, 0);
        root->transform.localScale = {2, 1, 1};
        arm->transform.localPosition = {0, 1, 0.5f};
        arm->transform.localRotation = Quaternion::Euler(20, 0, 10);
        arm->transform.localScale = {1, 0.5f, 3};
        hand->transform.localPosition = {0.25f, 0, 1};
        other->transform.localPosition = {-4, 0, 0};
        other->transform.localRotation = Quaternion::Euler(0, -90, 0);
    }

    // Asks the hand everything, so that every level has kept its world values.
    void AskHand() {
        (void)hand->transform.Position();
        (void)hand->transform.Rotation();
        (void)hand->transform.LossyScale();
        (void)hand->transform.InverseTransformPoint({});
    }

    // The expected side is recomputed from the local values on each call, so a world value left
    // over from before the change shows up as a difference.
    void ExpectHandFollows(const std::string& after) {
        const Transform& t = hand->transform;
        ExpectNear(t.Position(), ReferencePoint(hand, {}), after + ": position");
        // A point off the origin is needed as well: the hand's own rotation and scale do not
        // affect where its origin lies.
        ExpectNear(t.TransformPoint({1, -2, 0.5f}), ReferencePoint(hand, {1, -2, 0.5f}),
                   after + ": a point");
        ExpectNear(t.LocalToWorldMatrix().MultiplyPoint({1, -2, 0.5f}),
                   ReferencePoint(hand, {1, -2, 0.5f}), after + ": a point, by the matrix");
        // q and -q describe the same turn, so the dot product may come out near 1 or near -1; both
        // count as equal.
        const Quaternion r = t.Rotation(), want = ReferenceRotation(hand);
        EXPECT_NEAR(std::fabs(Quaternion::Dot(r, want)), 1.0f, 1e-4f) << after << ": rotation";
        // The world point comes from the reference, so only the inverse direction is under test.
        // This round trip needs a non-zero scale on every axis along the chain.
        ExpectNear(t.InverseTransformPoint(ReferencePoint(hand, {0.3f, 0.2f, -1})),
                   {0.3f, 0.2f, -1}, after + ": back to local");
    }

    // gtest builds a new fixture for each test, so each one starts with its own world. The
    // pointers below are borrowed from its engine and are not deleted here.
    TestWorld world;
    SceneObject* root = nullptr;
    SceneObject* arm = nullptr;
    SceneObject* hand = nullptr;
    SceneObject* other = nullptr;
};

// The label serves as the failure text and, through the name generator below, as the test's name,
// so no two labels may be alike. The action gets the plain fixture from outside the class, which
// is why the fixture's members are public.
struct Change {
    const char* what;
    std::function<void(TransformChain&)> apply;
};

// gtest finds this by argument lookup, so it has to stay in the same namespace as Change.
void PrintTo(const Change& c, std::ostream* os) {
    *os << c.what;
}

class TransformChange : public TransformChain, public ::testing::WithParamInterface<Change> {};

TEST_P(TransformChange, KeptWorldValuesFollowIt) {
    AskHand();
    GetParam().apply(*this);
    ExpectHandFollows(GetParam().what);
    // The check above does not read LossyScale, so everything is asked again to fill the kept
    // values for the second round.
    AskHand();
    // Another change once the new values are kept in turn.
    root->transform.localPosition = {0, -1, 2};
    // Both roots change because some cases have put the arm under the other one. Where the arm
    // became a root itself, neither change may reach the hand.
    other->transform.localRotation = Quaternion::Euler(10, 0, 0);
    ExpectHandFollows(std::string(GetParam().what) + ", then the roots change");
}

// The cases cover three ways to make a change: assigning local values, calling setters that work
// in world space or angles, and reparenting. They also start at different heights: above the hand,
// at its parent and at the hand itself.
INSTANTIATE_TEST_SUITE_P(
    Cases, TransformChange,
    ::testing::Values(Change{"the root moves",
                             [](TransformChain& f) {
                                 f.root->transform.localPosition = {5, 0, 0};
                             }},
                      Change{"the root turns",
                             [](TransformChain& f) {
                                 f.root->transform.localRotation = Quaternion::Euler(0, 80, 0);
                             }},
                      Change{"the root is scaled",
                             [](TransformChain& f) {
                                 f.root->transform.localScale = {1, 3, 1};
                             }},
                      Change{"the middle moves by world position",
                             [](TransformChain& f) {
                                 f.arm->transform.SetPosition({0, 0, 0});
                             }},
                      Change{"the middle turns about a world axis",
                             [](TransformChain& f) {
                                 f.arm->transform.Rotate({0, 1, 0}, 45);
                             }},
                      Change{"the middle looks at a point",
                             [](TransformChain& f) {
                                 f.arm->transform.LookAt({3, 3, 3});
                             }},
                      Change{"the hand turns by Euler angles",
                             [](TransformChain& f) {
                                 f.hand->transform.SetLocalEulerAngles({0, 0, 90});
                             }},
                      Change{"the middle moves under another root",
                             [](TransformChain& f) { f.arm->SetParent(f.other); }},
                      Change{"the middle moves under another root keeping its place",
                             [](TransformChain& f) { f.arm->SetParent(f.other, true); }},
                      Change{"the middle becomes a root",
                             [](TransformChain& f) { f.arm->SetParent(nullptr); }},
                      Change{"the hand moves straight under the root",
                             [](TransformChain& f) { f.hand->SetParent(f.root); }}),
    [](const ::testing::TestParamInfo<Change>& p) {
        std::string name;
        // gtest allows only letters, digits and underscores in these names, so "the root moves"
        // becomes "the_root_moves". The cast matters because isalnum is undefined for negative
        // char values.
        for (const char* c = p.param.what; *c; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

TEST_F(TransformChain, AReparentKeepingTheWorldPlaceKeepsItForTheKeptValues) {
    AskHand();
    const Vector3 before = arm->transform.Position();
    arm->SetParent(other, true);
    // This check alone would also pass on a stale value kept from before the move; the next one
    // compares with the new local values and so rules that out.
    ExpectNear(arm->transform.Position(), before, "the arm stays where it was");
    ExpectNear(arm->transform.Position(), ReferencePoint(arm, {}), "and its new chain agrees");
}

TEST_F(TransformChain, TheWorldVersionMovesOnlyWhenSomethingAboveChanged) {
    // Versions are compared only for equality; no test here relies on their growing or on their
    // size.
    const uint64_t first = hand->transform.WorldVersion();
    other->transform.localPosition = {9, 9, 9};
    hand->transform.localScale = Vector3::One();  // a write, though of the same value
    const uint64_t second = hand->transform.WorldVersion();
    EXPECT_NE(second, first);
    // Asking for the version must not change it, or whoever compares versions would see a change
    // every time.
    EXPECT_EQ(hand->transform.WorldVersion(), second) << "nothing changed since";
    other->transform.localPosition = {0, 0, 0};
    EXPECT_EQ(hand->transform.WorldVersion(), second) << "another root's move is not ours";
    // The root is two levels up, so the change has to reach the hand through the arm, which was
    // not written to.
    root->transform.localRotation = Quaternion::Euler(0, 1, 0);
    EXPECT_NE(hand->transform.WorldVersion(), second);
}

TEST_F(TransformChain, AZeroScaleGivesZeroOnItsAxisWhenGoingBackToLocal) {
    // With a zero y scale the arm flattens everything below it, and going back would divide by
    // zero on that axis. Such a division would show as an infinity or NaN, hence the isfinite
    // check before the comparison.
    arm->transform.localScale = {1, 0, 1};
    const Vector3 local = hand->transform.InverseTransformPoint(hand->transform.Position());
    EXPECT_TRUE(std::isfinite(local.x) && std::isfinite(local.y) && std::isfinite(local.z));
    ExpectNear(local, {0, 0, 0}, "the hand's own origin");
}

}  // namespace
