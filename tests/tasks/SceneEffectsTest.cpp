// The small scene effects: the shared pulsing highlight, coins and the coin
// icon, timed self-destruction, rotators, texture scrolling and the trigger
// that switches another collider on.

#include <gtest/gtest.h>

#include <memory>

#include "TaskLevelRig.h"
#include "TestWorld.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Haptics.h"
#include "services/KQVibrationsManager.h"
#include "tasks/EdgeClimbTriggerActivate.h"
#include "tasks/Velmo_CoinAnimation.h"
#include "tasks/Velmo_CoinsController.h"
#include "tasks/Velmo_GlowMaterial.h"
#include "tasks/Velmo_MaterialTilesRotator.h"
#include "tasks/Velmo_ObjectDestroyer.h"
#include "tasks/Velmo_ObjectRotator.h"

namespace {

// The two parts of one item that the tests watch: the highlight is switched through glow, and its
// effect is read from the renderer's material list.
struct Glowing {
    MeshRenderer* renderer;
    Velmo_GlowMaterial* glow;
};

// Gives the item one material of its own, named after it, so one layer means no highlight and two
// mean highlighted. The items built with the same pointer share a single glow material.
Glowing MakeItem(TestWorld& world, const std::string& name, std::shared_ptr<Material> shared) {
    SceneObject* o = world.engine().CreateObject(name);
    auto* renderer = o->AddComponent<MeshRenderer>();
    Material own;
    own.name = name + "Paint";
    renderer->materials = {own};
    auto* glow = o->AddComponent<Velmo_GlowMaterial>();
    glow->glowMat = std::move(shared);
    return {renderer, glow};
}

TEST(GlowMaterial, HighlightedItemsPulseThroughTheOneSharedMaterial) {
    TestWorld world;
    auto shared = std::make_shared<Material>();
    shared->name = "Glow";
    shared->color = {1, 1, 0, 0.6f};
    Glowing a = MakeItem(world, "A", shared);
    Glowing b = MakeItem(world, "B", shared);
    Glowing never = MakeItem(world, "Never", shared);
    world.Frames(1);

    a.glow->AddGlow();
    ASSERT_EQ(a.renderer->materials.size(), 2u);
    EXPECT_EQ(a.renderer->materials.back().name, "Glow");
    // The alpha starts at 0.6 and must read 0.9 after 0.31 s. It is checked on the shared material
    // and on the item's own layer, because the renderer's list holds Material objects that have to
    // be kept equal to the shared one.
    world.RunFor(0.31);
    EXPECT_FLOAT_EQ(shared->color.a, 0.9f);
    EXPECT_FLOAT_EQ(a.renderer->materials.back().color.a, 0.9f);
    EXPECT_FLOAT_EQ(shared->color.r, 1.0f) << "only the alpha pulses";

    b.glow->AddGlow();
    b.glow->AddGlow();  // a second add does not stack a second layer
    EXPECT_EQ(b.renderer->materials.size(), 2u);
    // B joined while A was already pulsing. Comparing at six moments shows that it takes over the
    // running pulse and does not start one of its own.
    for (int i = 0; i < 6; ++i) {
        world.RunFor(0.1);
        EXPECT_EQ(a.renderer->materials.back().color, shared->color);
        EXPECT_EQ(b.renderer->materials.back().color, shared->color) << "in step";
    }

    // The first is retired: its pulse stops, the second keeps writing the shared alpha.
    a.glow->RemoveGlow();
    EXPECT_EQ(a.renderer->materials.size(), 1u);
    EXPECT_EQ(a.renderer->materials[0].name, "APaint");
    // Eight samples cover 0.8 s of the pulse with A out of it. The search compares floats exactly,
    // so 0.9 and 0.4 must be values the pulse really sets, not ones it merely passes between
    // samples.
    std::vector<float> seen;
    for (int i = 0; i < 8; ++i) {
        world.RunFor(0.1);
        seen.push_back(shared->color.a);
        EXPECT_EQ(b.renderer->materials.back().color, shared->color);
    }
    EXPECT_NE(std::find(seen.begin(), seen.end(), 0.9f), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), 0.4f), seen.end());

    // Taking off a highlight that was never added leaves the item's own material.
    never.glow->RemoveGlow();
    ASSERT_EQ(never.renderer->materials.size(), 1u);
    EXPECT_EQ(never.renderer->materials[0].name, "NeverPaint");
}

TEST(GlowMaterial, AHiddenHighlightedItemKeepsInStepAndADestroyedOneDropsOut) {
    TestWorld world;
    auto shared = std::make_shared<Material>();
    shared->name = "Glow";
    Glowing shown = MakeItem(world, "Shown", shared);
    Glowing hidden = MakeItem(world, "Hidden", shared);
    Glowing doomed = MakeItem(world, "Doomed", shared);
    world.Frames(1);
    shown.glow->AddGlow();
    hidden.glow->AddGlow();
    doomed.glow->AddGlow();
    hidden.glow->Owner().SetActive(false);  // its own pulse stops; the shown one's reaches it
    // After this the components of the doomed item must not be read any more, which is why the
    // loop compares just the other two.
    Destroy(&doomed.glow->Owner());
    for (int i = 0; i < 8; ++i) {
        world.RunFor(0.1);
        EXPECT_EQ(shown.renderer->materials.back().color, shared->color);
        EXPECT_EQ(hidden.renderer->materials.back().color, shared->color);
    }
    // Equal colours alone would also be found if the pulse had stopped for everybody, so the alpha
    // must have moved away from 1.0 as well.
    EXPECT_NE(shown.renderer->materials.back().color.a, 1.0f) << "the pulse went on";
}

// Coins and the coin icon need the gameplay manager, so they use the level rig.
class CoinTest : public TaskLevelRig {
protected:
    // Adds a coin, two bodies that differ in name, tag and side, and an icon with its target. The
    // coin and the bodies share height and depth, so setting x to 0 puts a body into the coin.
    void LoadWithCoins() {
        json coin = {
            {"name", "Coin"},
            {"position", {0, 1, 10}},
            {"components", json::array({{{"type", "SphereCollider"},
                                         {"fields", {{"radius", 0.3}, {"isTrigger", true}}}},
                                        {{"type", "Velmo_CoinsController"}}})}};
        // Dog and Car get the same collider and rigidbody, so the tag is what decides between them
        // when they reach the coin.
        auto body = [](const std::string& name, const std::string& tag, float x) {
            return json{
                {"name", name},
                {"tag", tag},
                {"position", {x, 1, 10}},
                {"components", json::array({{{"type", "BoxCollider"}}, {{"type", "Rigidbody"}}})}};
        };
        json counter = {{"name", "Counter"}, {"active", false}, {"position", {3, 4, 0}}};
        // The icon is inactive in the scene, so its flight begins when a test switches it on and
        // not while the level is still starting. The counter is inactive too, which makes its
        // activation on arrival visible.
        json icon = {
            {"name", "Icon"},
            {"active", false},
            {"components",
             json::array({{{"type", "Velmo_CoinAnimation"},
                           {"fields", {{"target", "Counter"}, {"easeType", "OutBack"}}}}})}};
        json haptics = {{"name", "Haptics"},
                        {"components", json::array({{{"type", "KQVibrationsManager"}}})}};
        Load(json::array({Item("Feeder", "Feader", {2, 1.2f, 2})}), Sequence({"Feeder"}),
             json::object(),
             json::array({coin, body("Dog", "Untagged", -5), body("Car", "Vehicle", 5), counter,
                          icon, haptics}));
    }
};

TEST_F(CoinTest, OnlyAVehicleCollectsACoin) {
    LoadWithCoins();
    SceneObject& coin = Obj("Coin");
    // Throws away sounds left from loading, so the later check covers the dog's visit alone.
    Sounds();
    Obj("Dog").transform.SetPosition({0, 1, 10});
    // Five seconds is longer than the whole flight checked below, so a coin that had wrongly
    // started would have left its place by now.
    world.RunFor(5.0);
    EXPECT_TRUE(coin.ActiveSelf());
    EXPECT_FLOAT_EQ(coin.transform.Position().y, 1.0f);
    EXPECT_EQ(Manager().collectedCoin, 0);
    EXPECT_TRUE(Sounds().empty());

    Obj("Car").transform.SetPosition({0, 1, 10});
    world.Frames(1);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"coins"});
    world.RunFor(2.0);
    // From 1 to 200.5 in 2 s is about 100 units a second, so the tolerance of 5 allows for roughly
    // 0.05 s of frame timing.
    EXPECT_NEAR(coin.transform.Position().y, 200.5f, 5.0f) << "rises at an even speed";
    // Together with the 2 s before, this goes just past 4 s, when the coin must be gone and ten
    // coins counted.
    world.RunFor(2.05);
    EXPECT_FALSE(coin.ActiveSelf());
    EXPECT_EQ(Manager().collectedCoin, 10);
}

TEST_F(CoinTest, IconReachesItsTargetInRealTimeWhileTheGameIsFrozen) {
    LoadWithCoins();
    world.RunFor(0.5);  // past the manager's start-up, which forces the time scale to 1
    Haptics::Get().ClearRequests();
    // With the scale at zero game time stands still, so the icon can arrive only if its tween runs
    // on unscaled time.
    Time::SetTimeScale(0.0f);
    SceneObject& icon = Obj("Icon");
    icon.SetActive(true);
    // The checks at 0.55 s and about 0.65 s enclose the arrival: first the icon is still on its
    // way and the counter hidden, then the two have swapped.
    world.RunFor(0.55);
    EXPECT_TRUE(icon.ActiveSelf());
    EXPECT_FALSE(Obj("Counter").ActiveSelf());
    world.RunFor(0.1);
    EXPECT_FALSE(icon.ActiveSelf());
    EXPECT_TRUE(Obj("Counter").ActiveSelf());
    const Vector3 at = icon.transform.Position();
    // OutBack overshoots its end value before settling, so the resting place is checked and not
    // just that the flight ended.
    EXPECT_NEAR(Vector3::Distance(at, {3, 4, 0}), 0.0f, 1e-3f);
    ASSERT_EQ(Haptics::Get().Requests().size(), 1u);
    EXPECT_EQ(Haptics::Get().Requests()[0].type, HapticType::MediumImpact);
}

TEST(ObjectDestroyer, RemovesItsObjectTwoSecondsAfterTheFirstFrame) {
    TestWorld world;
    // The world is already some frames old when the object appears, so a delay counted from the
    // start of the world would show up as an early removal.
    world.Frames(3);
    SceneObject* o = world.engine().CreateObject("Smoke");
    o->AddComponent<Velmo_ObjectDestroyer>();
    // The Ref turns false once the object is destroyed, whereas the raw pointer would dangle and
    // could not be asked.
    Ref<SceneObject> ref(o);
    world.Frames(1);  // its first frame
    // 1.95 s is just short of the two seconds and the further 0.1 s just past them, which pins the
    // delay down to that gap.
    world.RunFor(1.95);
    EXPECT_TRUE(ref);
    world.RunFor(0.1);
    EXPECT_FALSE(ref);
}

TEST(SceneBehaviours, RotatorTurnsPerFrameAndTilesScrollWithGameTime) {
    TestWorld world;
    SceneObject* toy = world.engine().CreateObject("Toy");
    auto* rotator = toy->AddComponent<Velmo_ObjectRotator>();
    rotator->direction = {0, 1, 0};
    SceneObject* water = world.engine().CreateObject("Water");
    water->AddComponent<MeshRenderer>();
    auto* tiles = water->AddComponent<Velmo_MaterialTilesRotator>();
    tiles->offset_X = 1.0f;
    tiles->offset_Y = -2.0f;
    // Nine frames at 10 degrees give the 90 degrees expected around y.
    world.Frames(9);  // 10 degrees a frame, whatever the frame's length
    EXPECT_NEAR(toy->transform.LocalEulerAngles().y, 90.0f, 1e-3f);
    const Vector2 offset = water->GetComponent<MeshRenderer>()->material().mainTextureOffset;
    const float t = static_cast<float>(Time::GameTime());
    // The offset is game time times 0.5 times the component's factor, so after 2 s the factors 1
    // and -2 would give an offset of (1, -2).
    EXPECT_NEAR(offset.x, t * 0.5f, 1e-5f);
    EXPECT_NEAR(offset.y, t * 0.5f * -2.0f, 1e-5f);
}

TEST(EdgeClimbTrigger, AnyEntrySwitchesTheOtherColliderOn) {
    TestWorld world;
    SceneObject* edge = world.engine().CreateObject("Edge");
    auto* climb = edge->AddComponent<BoxCollider>();
    // The collider starts disabled, and the trigger holds a pointer to it although it belongs to
    // another object.
    climb->SetEnabled(false);
    SceneObject* trigger = world.engine().CreateObject("Trigger");
    trigger->AddComponent<BoxCollider>()->isTrigger = true;
    trigger->AddComponent<EdgeClimbTriggerActivate>()->triggerToActivate = climb;
    SceneObject* body = world.engine().CreateObject("Body");
    body->AddComponent<BoxCollider>();
    body->AddComponent<Rigidbody>();
    // The body starts ten units away, so the first two frames show that the collider stays off
    // until something enters. The body gets no tag, as any visitor will do.
    body->transform.SetPosition({10, 0, 0});
    world.Frames(2);
    EXPECT_FALSE(climb->Enabled());
    body->transform.SetPosition({0, 0, 0});
    world.Frames(1);
    EXPECT_TRUE(climb->Enabled());
}

}  // namespace
