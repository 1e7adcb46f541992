// The first-person controller kit in a small room: walking steered by the
// view and stopped by walls, the look limits, the input switch, and the use
// action's ray (reach, the "Usable" tag, layer 2).

#include <gtest/gtest.h>

#include "TestWorld.h"
#include "platform/firstperson/FirstPersonInput.h"
#include "platform/firstperson/FirstPersonLook.h"
#include "platform/firstperson/FirstPersonMovement.h"
#include "platform/firstperson/FirstPersonUse.h"
#include "platform/input/Input.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/scene/PlayerSettings.h"
#include "platform/scene/TypeBuilder.h"

namespace {

class TestUsableItem : public Component {
public:
    int uses = 0;
    void PickUpItem() { ++uses; }
    static void Reflect(TypeBuilder<TestUsableItem>& t) {
        t.Op("PickUpItem", &TestUsableItem::PickUpItem);
    }
};
VELMO_REGISTER_COMPONENT(TestUsableItem);

// A 4 m x 4 m room around the origin; the player stands in the middle facing +z.
class FirstPersonKit : public ::testing::Test {
protected:
    void SetUp() override {
        world.WriteScene("Room", R"({"objects": [
          {"name": "Floor", "position": [0, -0.05, 0], "components": [{"type": "BoxCollider", "fields": {"size": [4, 0.1, 4]}}]},
          {"name": "NorthWall", "position": [0, 1.25, 2.05], "components": [{"type": "BoxCollider", "fields": {"size": [4, 2.5, 0.1]}}]},
          {"name": "Feeder", "tag": "Usable", "position": [0, 1.6, 1.2],
           "components": [{"type": "BoxCollider", "fields": {"size": [0.2, 0.2, 0.2], "isTrigger": true}}, {"type": "TestUsableItem"}]},
          {"name": "Player", "components": [
              {"type": "CapsuleCollider", "fields": {"center": [0, 0.9, 0], "radius": 0.3, "height": 1.8}},
              {"type": "FirstPersonInput"},
              {"type": "FirstPersonMovement", "fields": {"view": "Player/Camera"}},
              {"type": "FirstPersonUse", "fields": {"view": "Player/Camera"}}],
           "children": [{"name": "Camera", "position": [0, 1.6, 0], "components": [{"type": "FirstPersonLook"}]}]}]})");
        ASSERT_TRUE(world.LoadScene("Room"));
        player = world.engine().Find("Player");
        camera = world.engine().Find("Player/Camera");
        item = world.engine().Find("Feeder")->GetComponent<TestUsableItem>();
        world.Frames(1);
    }
    void Use() {
        Input::Current().FeedKeyDown(KeyCode::E);
        Input::Current().FeedKeyUp(KeyCode::E);
        world.Frames(1);
    }
    TestWorld world;
    SceneObject* player = nullptr;
    SceneObject* camera = nullptr;
    TestUsableItem* item = nullptr;
};

TEST_F(FirstPersonKit, UsesTheAimedUsableItemWithinReach) {
    Use();
    EXPECT_EQ(item->uses, 1);
    item->Owner().tag = "Untagged";
    Use();
    EXPECT_EQ(item->uses, 1) << "only an item tagged Usable takes the message";
    item->Owner().tag = "Usable";
    item->Owner().layer = 2;
    Use();
    EXPECT_EQ(item->uses, 1) << "rays pass through layer 2";
    item->Owner().layer = 0;
    item->Owner().transform.SetPosition({0, 1.6f, 3.5f});  // behind the wall, beyond reach
    Use();
    EXPECT_EQ(item->uses, 1);
}

// Aim help: the feeder (a 0.2 m box 1.2 m ahead) moved off the crosshair's axis.
TEST_F(FirstPersonKit, AimHelpUsesTheUsableItemNearestTheCrosshairWithinItsCone) {
    FirstPersonUse* use = player->GetComponent<FirstPersonUse>();
    auto place = [&](SceneObject& o, float x) {
        o.transform.SetPosition({x, 1.6f, 1.2f});
        world.Frames(1);
    };
    struct Case {
        float x;
        bool used;
    } cases[] = {
        {0.2f, true},   // its near edge 5 degrees off
        {-0.2f, true},  // either side
        {0.3f, false},  // 10 degrees off: the press reaches nothing
        {0.05f, true},  // the ray itself meets it
    };
    for (const Case& c : cases) {
        place(item->Owner(), c.x);
        const int before = item->uses;
        const int missesBefore = use->MissedUses();
        Use();
        EXPECT_EQ(item->uses - before, c.used ? 1 : 0) << c.x;
        EXPECT_EQ(use->MissedUses() - missesBefore, c.used ? 0 : 1) << c.x;
        EXPECT_EQ(use->Target(), c.used ? &item->Owner() : nullptr) << c.x;
    }

    // Of two in the cone the one nearer the axis; an untagged one does not count.
    SceneObject* other = world.engine().CreateObject("Bottle");
    other->AddComponent<BoxCollider>()->size = Vector3{0.2f, 0.2f, 0.2f};
    TestUsableItem* otherItem = other->AddComponent<TestUsableItem>();
    other->tag = "Usable";
    place(*other, -0.16f);
    place(item->Owner(), 0.2f);
    Use();
    EXPECT_EQ(otherItem->uses, 1);
    other->tag = "Untagged";
    const int before = item->uses;
    Use();
    EXPECT_EQ(item->uses, before + 1);

    // Not through a solid: a panel between the eye and the item's edge, clear of the axis.
    SceneObject* panel = world.engine().CreateObject("Panel");
    panel->AddComponent<BoxCollider>()->size = Vector3{0.4f, 0.3f, 0.02f};
    panel->transform.SetPosition({0.26f, 1.6f, 0.8f});
    world.Frames(1);
    Use();
    EXPECT_EQ(item->uses, before + 1);
    // ... nor beyond reach, though in the cone.
    panel->SetActive(false);
    world.Frames(1);
    use->reach = 1.05f;
    Use();
    EXPECT_EQ(item->uses, before + 1);
    use->reach = 1.2f;
    Use();
    EXPECT_EQ(item->uses, before + 2);
}

TEST_F(FirstPersonKit, InputSwitchStopsWalkingAndUseButNotLooking) {
    player->GetComponent<FirstPersonInput>()->SetEnabled(false);
    Input::Current().FeedKeyDown(KeyCode::W);
    Input::Current().FeedMouseMotion({0, 0}, {100, 0});
    world.Frames(10);
    EXPECT_EQ(player->transform.Position(), Vector3(0, 0, 0));
    EXPECT_GT(camera->GetComponent<FirstPersonLook>()->Yaw(), 1.0f)
        << "the look is a component of its own";
    Use();
    EXPECT_EQ(item->uses, 0);
}

TEST_F(FirstPersonKit, WalksWhereTheViewFacesAndStopsAtTheWall) {
    // Turn right by 90 degrees: walking forward now goes towards +x.
    auto* look = camera->GetComponent<FirstPersonLook>();
    Input::Current().FeedMouseMotion(
        {0, 0}, {90.0f / (look->sensitivity * Input::Current().mouseAxisPerPixel), 0});
    world.Frames(1);
    EXPECT_NEAR(look->Yaw(), 90.0f, 1e-3);
    Input::Current().FeedKeyDown(KeyCode::W);
    world.Frames(30);  // 0.5 s at 2.5 m/s
    EXPECT_NEAR(player->transform.Position().x, 1.25f, 0.05f);
    EXPECT_NEAR(player->transform.Position().z, 0.0f, 1e-3);
    Input::Current().FeedKeyUp(KeyCode::W);

    // Back to facing the wall and walk into it for a long time: the body stays a radius away.
    Input::Current().FeedMouseMotion(
        {0, 0}, {-90.0f / (look->sensitivity * Input::Current().mouseAxisPerPixel), 0});
    Input::Current().FeedKeyDown(KeyCode::W);
    world.RunFor(5.0);
    const Vector3 p = player->transform.Position();
    EXPECT_NEAR(p.z, 2.0f - 0.3f, 0.02f) << "stopped by the wall, not by the item trigger";
    EXPECT_EQ(p.y, 0.0f) << "the floor under the step height does not push";
}

TEST_F(FirstPersonKit, VerticalLookStaysWithinItsLimits) {
    auto* look = camera->GetComponent<FirstPersonLook>();
    Input::Current().FeedMouseMotion({0, 0}, {0, 10000});
    world.Frames(1);
    EXPECT_FLOAT_EQ(look->Vertical(), 85.0f);
    look->SetVerticalLimits(-30.0f, -30.0f);
    world.Frames(1);
    EXPECT_FLOAT_EQ(look->Vertical(), -30.0f);
    // Held pitched down by 30 degrees: the view's forward points below the horizon.
    EXPECT_NEAR(camera->transform.Forward().y, -0.5f, 1e-3);

    // Code turns the camera while the look is off; the look takes it up from there.
    look->SetEnabled(false);
    camera->transform.SetLocalEulerAngles({0, 90, 0});
    look->SetVerticalLimits(-85.0f, 85.0f);
    look->SetEnabled(true);
    world.Frames(1);
    EXPECT_NEAR(look->Yaw(), 90.0f, 1e-3);
    EXPECT_NEAR(look->Vertical(), 0.0f, 1e-3);
}

}  // namespace

namespace {

TEST_F(FirstPersonKit, ThePlayersSensitivityAndInvertTurnTheViewAsTheyAsk) {
    auto* look = camera->GetComponent<FirstPersonLook>();
    PlayerSettings& settings = world.engine().Service<PlayerSettings>();
    struct Case {
        float sensitivity;
        bool invert;
        float yaw, vertical;  // after 10 pixels right and 10 up
    } cases[] = {
        {1.0f, false, 2.0f, 2.0f},
        {2.0f, false, 4.0f, 4.0f},
        {0.5f, true, 1.0f, -1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sensitivity);
        settings.Set(PlayerSetting::LookSensitivity, c.sensitivity);
        settings.Set(PlayerSetting::InvertLook, c.invert ? 1.0f : 0.0f);
        const float yaw = look->Yaw(), vertical = look->Vertical();
        Input::Current().FeedMouseMotion({0, 0}, {10, 10});
        world.Frames(1);
        EXPECT_NEAR(look->Yaw() - yaw, c.yaw, 1e-4);
        EXPECT_NEAR(look->Vertical() - vertical, c.vertical, 1e-4);
        EXPECT_NEAR(look->DegreesPerLookUnit().y, c.invert ? -c.yaw : c.yaw, 1e-4);
    }
}

}  // namespace
