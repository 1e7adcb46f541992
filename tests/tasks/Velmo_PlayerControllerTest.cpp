// The mother's hands in a small authored house: what each hand state shows,
// the pram's held view, the stained hand, the hand wash around the progress
// bar, the scene-bound look and input switches, and the "Usable" trigger win.

#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "TestWorld.h"
#include "gameplay/Velmo_GameManager.h"
#include "platform/animation/Animator.h"
#include "platform/firstperson/FirstPersonInput.h"
#include "platform/firstperson/FirstPersonLook.h"
#include "platform/input/Input.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Engine.h"
#include "platform/scene/PlayerSettings.h"
#include "platform/ui/UIImage.h"
#include "progress/Velmo_LevelsManager.h"
#include "tasks/Velmo_LevelHandler.h"
#include "tasks/Velmo_PlayerController.h"
#include "tasks/Velmo_ReferenceManager.h"

namespace {

using nlohmann::json;
using S = PlayerItemState;

// Shown() walks this list, so expected results must follow this order, not the order of picking.
// Each name is also the object's name, the end of its path under Player/Rig and its key in
// playerHandItems.
const std::vector<std::string> kCopies = {
    "Hand_EmptyPlate", "Hand_FoodSandwichPlate", "Hand_HotFoodSandwichPlate", "Hand_Pram",
    "Hand_Baby",       "Hand_TvRemote",          "Hand_Clean_Pampers",        "Hand_Dirty_Pamper",
    "Hand_Feader"};

// Writes no "active" or "position" key; callers that need one add it to the returned object, as
// HouseScene does for the panel and the camera.
json Obj(const std::string& name, json components = json::array(), json children = json::array()) {
    return {{"name", name}, {"components", components}, {"children", children}};
}

// A selected level of 60 s, so that the gameplay manager's countdown runs instead of failing at
// once.
void SelectLevel(Engine& engine) {
    // Has to run before the scene with the gameplay manager loads, as SetUp does.
    auto* levels = engine.CreateObject("Levels")->AddComponent<Velmo_LevelsManager>();
    Velmo_Level l;
    l.type = LevelType::EASY;
    l.levelTime = 60.0f;
    levels->easyLevels.Add(l);
    levels->currentSelectedLevel = levels->easyLevels.At(0);
}

// The player root carries the kit's input and walking, the hands controller,
// the first-person camera and the hand rig (with the copies, arms and hand mesh).
json HouseScene(const json& handsOverride = json::object()) {
    // The same names go out in three shapes: the objects themselves, the path list for itemList
    // and the name-to-path map for playerHandItems. Adding a name to kCopies therefore feeds all
    // three.
    json copies = json::array(), copyPaths = json::array(), named = json::object();
    for (const std::string& c : kCopies) {
        // Copies start inactive, so anything Shown() returns was switched on by a hand state.
        copies.push_back({{"name", c}, {"active", false}});
        copyPaths.push_back("Player/Rig/" + c);
        named[c] = "Player/Rig/" + c;
    }
    copies.push_back(Obj("Body"));
    copies.push_back(
        Obj("HandMesh", {{{"type", "MeshRenderer"},
                          {"fields", {{"materials", {{{"mainTexture", "handClean"}}}}}}}}));
    // The washing Bool has to be declared here: the refusal test empties this parameter list and
    // expects the load to fail with an error naming "isWashing".
    json rigAnimator = {{"type", "Animator"},
                        {"fields",
                         {{"parameters", {{{"name", "isWashing"}, {"kind", "Bool"}}}},
                          {"states", {{{"name", "Idle"}}}}}}};
    json hands = {{"itemList", copyPaths},
                  {"playerHandItems", named},
                  {"motherHandPosition", {{0.1, -0.2, 0.3}}},
                  {"motherHandRotation", {{0, 0, 0}}},
                  {"fpsCamera", "Player/Camera"},
                  {"sinkPlayerPosition", "SinkSpot"},
                  {"playerHandBody", "Player/Rig/Body"},
                  {"motherCamera", "Player/Camera/HandsCamera"},
                  {"motherHandParent", "Player/Rig"},
                  {"currentPlayerItem", "TV_REMOTE"}};
    // update replaces whole top-level fields and keeps the rest. An override of
    // {"motherHandPosition": []} empties that list while itemList, the camera paths and the others
    // stay as written above.
    hands.update(handsOverride);
    // The resting pose differs from the washing pose in both position and tilt, (0, 1.4, 0.2) at
    // 10 degrees against (0.1, -0.2, 0.3) at 0, so the wash test can tell the two apart.
    json rig = {{"name", "Rig"},
                {"position", {0, 1.4, 0.2}},
                {"rotation", {10, 0, 0}},
                {"components", {rigAnimator}},
                {"children", copies}};
    json camera = Obj(
        "Camera", {{{"type", "FirstPersonLook"}}, {{"type", "Camera"}}},
        // json::array: a braced list of one json value is that value itself under clang.
        json::array(
            {Obj("HandsCamera", {{{"type", "Camera"}, {"fields", {{"nearClipPlane", 0.45}}}}})}));
    camera["position"] = {0, 1.6, 0};
    // The child order matters: the camera is child 0 and the rig child 1, and the refusal test
    // reaches the rig's animator by that index.
    json player = Obj("Player",
                      {{{"type", "CapsuleCollider"},
                        {"fields", {{"center", {0, 0.9, 0}}, {"radius", 0.3}, {"height", 1.8}}}},
                       {{"type", "FirstPersonInput"}},
                       {{"type", "FirstPersonMovement"}, {"fields", {{"view", "Player/Camera"}}}},
                       {{"type", "Velmo_PlayerController"}, {"fields", hands}}},
                      {camera, rig});
    json panel = Obj("Panel", {{{"type", "UIImage"}}});
    panel["active"] = false;
    // The player must stay the last object, because the refusal test finds it with back().
    json objects = {Obj("References", {{{"type", "Velmo_ReferenceManager"},
                                        {"fields",
                                         {{"playerHand", "Player/Rig/HandMesh"},
                                          {"sinkWaterParticle", "SinkWater"},
                                          {"player", "Player"},
                                          {"babyBoy", "Baby"},
                                          {"cleanHand", "handClean"},
                                          {"dirtyHand", "handDirty"}}}}}),
                    Obj("Canvas", json::array(), json::array({panel})),
                    Obj("Game", {{{"type", "Velmo_GameManager"},
                                  {"fields", {{"progressPanel", "Canvas/Panel"}}}}}),
                    Obj("Baby"),
                    {{"name", "SinkWater"}, {"active", false}},
                    {{"name", "SinkSpot"}, {"position", {3, 0, -1}}},
                    player};
    return {{"objects", objects}};
}

// Each test gets its own world with the house loaded. A test writes hand states into level's
// table, has the controller apply the one at arrayIndex, then reads the result off the scene
// objects. The hands and level pointers refer to components living in world and are not owned
// here.
class HandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        SelectLevel(world.engine());
        world.WriteScene("House", HouseScene().dump());
        // A fatal failure in SetUp keeps the test body from running, so tests can use hands
        // without checking it for null.
        ASSERT_TRUE(world.LoadScene("House"));
        hands = Velmo_PlayerController::Instance.Get();
        ASSERT_NE(hands, nullptr);
        // A sequencer whose tables the test writes; never started, so only its tables are read.
        SceneObject* levelObject = world.engine().CreateObject("Level");
        // Switched off before the component is added, so the sequencer is never on an active
        // object.
        levelObject->SetActive(false);
        level = levelObject->AddComponent<Velmo_LevelHandler>();
        Velmo_LevelHandler::Instance = level;
        world.Frames(1);
    }
    SceneObject* Find(const std::string& path) { return world.engine().Find(path); }
    // Compares the bare name, not the path, and the last match wins, so names looked up here must
    // be unique in the scene. The match is exact: "Baby" does not find "Hand_Baby". An unknown
    // name gives null, which the callers dereference unchecked.
    SceneObject* Copy(const std::string& name) {
        SceneObject* o = nullptr;
        world.engine().ForEachObject([&](SceneObject& s) {
            if (s.name == name) o = &s;
        });
        return o;
    }
    // The copies that are showing, in kCopies order.
    std::vector<std::string> Shown() {
        // Reads each copy's own active flag, whatever the state of its parents.
        std::vector<std::string> out;
        for (const std::string& c : kCopies)
            if (Copy(c)->ActiveSelf()) out.push_back(c);
        return out;
    }
    // Runs the hand states of consecutive task points, as the sequencer applies them.
    void Points(std::vector<S> states) {
        // Replaces the table but does not reset the hands, so what one call leaves showing is
        // still there for the next. Afterwards arrayIndex rests on the last entry: two states
        // leave it at 1.
        level->playerItemState = std::move(states);
        for (size_t i = 0; i < level->playerItemState.size(); ++i) {
            level->arrayIndex = static_cast<int>(i);
            hands->PlayerInteractionWithItem();
        }
    }
    FirstPersonLook& Look() { return *Find("Player/Camera")->GetComponent<FirstPersonLook>(); }
    FirstPersonInput& PlayerInput() { return *Find("Player")->GetComponent<FirstPersonInput>(); }
    const std::string& HandTexture() {
        return Copy("HandMesh")->GetComponent<MeshRenderer>()->materials.at(0).mainTexture;
    }

    TestWorld world;
    Velmo_PlayerController* hands = nullptr;
    Velmo_LevelHandler* level = nullptr;
};

TEST_F(HandsTest, EachPointShowsOnlyWhatItsStateHolds) {
    // The points run in order and only the end result is compared. With an empty plate pick
    // followed by a food plate pick, the food plate alone must be left.
    struct Case {
        std::vector<S> points;
        std::vector<std::string> shown;
    };
    const std::vector<Case> cases = {
        {{S::PlayerFeaderPick}, {"Hand_Feader"}},
        {{S::PlayerFeaderPick, S::PlayerFeaderPick}, {"Hand_Feader"}},
        {{S::PlayerFeaderPick, S::Null}, {}},
        {{S::PlayerFeaderPick, S::PlayerFeaderDrop}, {}},
        {{S::PlayerCleanPamperPick, S::PlayerHandWash}, {}},
        {{S::PlayerFeaderPick, S::PlayrFreazerOpen}, {}},
        {{S::PlayerFeaderPick, S::PlayerFreazerClose}, {}},
        {{S::PlayerDrityPamperPick}, {"Hand_Dirty_Pamper"}},
        {{S::PlayerCleanPamperPick}, {"Hand_Clean_Pampers"}},
        {{S::PlayerEmptyPlatePick}, {"Hand_EmptyPlate"}},
        {{S::PlayerEmptyPlatePick, S::PlayerFoodPlatePick}, {"Hand_FoodSandwichPlate"}},
        {{S::PlayerFoodPlatePick, S::PlayerHotFoodPlatePick}, {"Hand_HotFoodSandwichPlate"}},
        {{S::PlayerHotFoodPlatePick, S::PlayerHotFoodPlateDrop}, {}},
        {{S::PlayerFoodPlatePick, S::PlayerFoodPlateDrop}, {}},
        {{S::PlayerBabyPramPick}, {"Hand_Pram"}},
        {{S::PlayerHandBabyPick}, {"Hand_Baby"}},
        {{S::PlayerHandBabyPick, S::PlayerHandBabyDrop}, {}},
        {{S::PlayerTvRemotePick}, {"Hand_TvRemote"}},
        {{S::PlayerTvRemotePick, S::PlayerTvRemoteDrop}, {}},
    };
    // All cases share one world, so each starts with what the one before left in the hands. The
    // baby pick, for instance, follows the pram pick with no drop between them, and the pram copy
    // must still be gone.
    for (size_t i = 0; i < cases.size(); ++i) {
        Points(cases[i].points);
        EXPECT_EQ(Shown(), cases[i].shown) << "case " << i;
    }
}

// A copy left out of itemList is only hidden by its own drop state.
TEST_F(HandsTest, DropStatesHideTheirCopyEvenWhenNotListed) {
    // With nothing listed, a pick no longer clears the other copies, so the two picks below leave
    // both showing.
    hands->itemList.clear();
    Points({S::PlayerFeaderPick, S::PlayerTvRemotePick});
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Hand_TvRemote", "Hand_Feader"}));
    // The dirty pamper was never picked here; its drop must leave an already hidden copy hidden.
    Points({S::PlayerFeaderDrop, S::PlayerTvRemoteDrop, S::PlayerDirtyPamperDrop});
    EXPECT_EQ(Shown(), std::vector<std::string>{});
}

TEST_F(HandsTest, PramHoldsTheViewDownAndHidesArmsAndBabyUntilItsDrop) {
    // Equal lower and upper limits pin the pitch to a single value, -30 degrees.
    Points({S::PlayerBabyPramPick});
    EXPECT_FLOAT_EQ(Look().minimumVertical, -30.0f);
    EXPECT_FLOAT_EQ(Look().maximumVertical, -30.0f);
    EXPECT_FALSE(Copy("Body")->ActiveSelf());
    // This is the baby standing in the scene, not the Hand_Baby copy.
    EXPECT_FALSE(Copy("Baby")->ActiveSelf());

    // Looking up hard does not lift the view.
    Input::Current().FeedMouseMotion({0, 0}, {0, 10000});
    world.Frames(2);
    EXPECT_FLOAT_EQ(Look().Vertical(), -30.0f);

    // The table is written directly because Points would start again from index 0 and repeat the
    // pick. Only the drop is to run here.
    level->playerItemState = {S::PlayerBabyPramPick, S::PlayerBabyPramDrop};
    level->arrayIndex = 1;
    hands->PlayerInteractionWithItem();
    EXPECT_FLOAT_EQ(Look().minimumVertical, -85.0f);
    EXPECT_FLOAT_EQ(Look().maximumVertical, 85.0f);
    EXPECT_TRUE(Copy("Body")->ActiveSelf());
    EXPECT_FALSE(Copy("Hand_Pram")->ActiveSelf());
    EXPECT_FALSE(Copy("Baby")->ActiveSelf()) << "the cot brings the baby back, not the drop";
    // The same motion that could not move the held view now carries it to the upper limit, which
    // shows that the look is free again.
    Input::Current().FeedMouseMotion({0, 0}, {0, 10000});
    world.Frames(1);
    EXPECT_FLOAT_EQ(Look().Vertical(), 85.0f);
}

TEST_F(HandsTest, TheDirtyHandStaysDirtyForTheRestOfTheLevel) {
    EXPECT_EQ(HandTexture(), "handClean");
    Points({S::Null, S::PlayerDrityPamperPick});
    EXPECT_EQ(HandTexture(), "handDirty");
    // Neither the later hand states nor a full wash may bring the clean texture back.
    Points({S::PlayerDirtyPamperDrop, S::PlayerCleanPamperPick, S::PlayerCleanPamperDrop,
            S::PlayerHandWash, S::Null});
    hands->MotherHandWashing();
    hands->ProgressBarCompleted();
    // One second outlasts the half-second delay after the bar, so the delayed part of the wash has
    // also run before the texture is read.
    world.RunFor(1.0);
    EXPECT_EQ(HandTexture(), "handDirty");
}

TEST_F(HandsTest, HandWashGoesToTheSinkAndComesBackHalfASecondOfRealTimeAfterTheBar) {
    SceneObject* rig = Find("Player/Rig");
    SceneObject* camera = Find("Player/Camera");
    Camera* handsCamera = Find("Player/Camera/HandsCamera")->GetComponent<Camera>();
    // Taken by value before the wash moves the rig; references would follow the rig and make the
    // comparisons below meaningless.
    const Vector3 rigHome = rig->transform.localPosition;
    const Quaternion rigTurn = rig->transform.localRotation;
    Animator* rigAnimator = rig->GetComponent<Animator>();
    SceneObject* panel = Find("Canvas")->GetChild(0);

    // What the gameplay manager does as the hand-wash bar starts.
    PlayerInput().SetEnabled(false);
    // The test calls the hands controller directly, so it has to put the input and the panel in
    // their mid-wash state itself.
    panel->SetActive(true);
    hands->MotherHandWashing();
    EXPECT_EQ(rig->transform.localPosition, Vector3(0.1f, -0.2f, 0.3f));
    EXPECT_TRUE(rigAnimator->GetBool("isWashing"));
    EXPECT_FLOAT_EQ(handsCamera->nearClipPlane, 0.1f);
    EXPECT_EQ(Find("Player")->transform.Position(), Vector3(3, 0, -1));
    EXPECT_FALSE(Look().Enabled());
    EXPECT_NEAR(camera->transform.LocalEulerAngles().y, 90.0f, 1e-3);

    // Without this turn, a rotation restored to the wrong value could not be told so clearly from
    // the saved 10 degree tilt.
    rig->transform.localRotation = Quaternion::Euler(0, 0, 30);  // the washing animation turns it
    Copy("SinkWater")->SetActive(true);
    Time::SetTimeScale(0.0f);  // controls come back in real time whatever the time scale
    hands->ProgressBarCompleted();
    // The rig, animator, water and near plane return at once, within the call; only the look, the
    // input and the panel wait for the delay.
    EXPECT_EQ(rig->transform.localPosition, rigHome);
    EXPECT_EQ(rig->transform.localRotation, rigTurn);
    EXPECT_FALSE(rigAnimator->GetBool("isWashing"));
    EXPECT_FALSE(Copy("SinkWater")->ActiveSelf());
    EXPECT_FLOAT_EQ(handsCamera->nearClipPlane, 0.45f);

    // The two runs bracket the half second: at 0.45 s everything is still held, at 0.55 s it has
    // been released.
    world.RunFor(0.45);
    EXPECT_FALSE(Look().Enabled());
    EXPECT_FALSE(PlayerInput().Enabled());
    EXPECT_TRUE(panel->ActiveSelf());
    world.RunFor(0.1);
    EXPECT_TRUE(Look().Enabled());
    EXPECT_TRUE(PlayerInput().Enabled());
    EXPECT_FALSE(panel->ActiveSelf());
    // The look's own yaw has to match the 90 degrees the wash gave the camera, or the view would
    // jump once the look drives it again.
    EXPECT_NEAR(Look().Yaw(), 90.0f, 1e-3) << "the look takes up the view at the sink";
}

TEST_F(HandsTest, WithReducedMotionTheHandWashLeavesTheMotherAndHerViewWhereTheyAre) {
    world.engine().Service<PlayerSettings>().Set(PlayerSetting::ReduceMotion, 1);
    SceneObject* camera = Find("Player/Camera");
    // An ordinary wash turns the camera to 90 degrees, so a starting yaw of 20 shows whether the
    // view was left alone.
    camera->transform.localRotation = Quaternion::Euler(0.0f, 20.0f, 0.0f);
    const Vector3 stood = Find("Player")->transform.Position();
    hands->MotherHandWashing();
    EXPECT_EQ(Find("Player")->transform.Position(), stood);
    EXPECT_NEAR(camera->transform.LocalEulerAngles().y, 20.0f, 1e-3);
    // The hands still wash, and the look still waits for the bar.
    EXPECT_TRUE(Find("Player/Rig")->GetComponent<Animator>()->GetBool("isWashing"));
    EXPECT_FALSE(Look().Enabled());
}

TEST_F(HandsTest, TheViewTakesUpThePlayersFieldOfViewWheneverItChanges) {
    const Camera& view = *Find("Player/Camera")->GetComponent<Camera>();
    EXPECT_FLOAT_EQ(view.fieldOfView, 60.0f);
    world.engine().Service<PlayerSettings>().Set(PlayerSetting::FieldOfView, 80);
    // The new value is expected on the camera after one frame, not straight after Set.
    world.Frames(1);
    EXPECT_FLOAT_EQ(view.fieldOfView, 80.0f);
    // The hands camera keeps its own, so the arms keep their shape.
    EXPECT_FLOAT_EQ(Find("Player/Camera/HandsCamera")->GetComponent<Camera>()->fieldOfView, 60.0f);
}

TEST_F(HandsTest, SceneBoundSwitchesTurnTheLookOffAndTheInputOn) {
    // Starting with the input off makes both messages visible: OvenStaring must leave it off, and
    // MicroOvenRunning must turn it on without giving the look back.
    PlayerInput().SetEnabled(false);
    Find("Player")->SendMessage("OvenStaring");
    EXPECT_FALSE(Look().Enabled());
    EXPECT_FALSE(PlayerInput().Enabled());
    Find("Player")->SendMessage("MicroOvenRunning");
    EXPECT_TRUE(PlayerInput().Enabled());
    EXPECT_FALSE(Look().Enabled());
}

TEST_F(HandsTest, WalkingIntoAUsableTriggerWinsTheLevelAndOtherTriggersDoNot) {
    // Each box is 0.2 deep in z, so its near face lies 0.1 before the given z, and it stands from
    // the floor up to 2 m.
    auto trigger = [&](const std::string& name, const std::string& tag, float z) {
        SceneObject* o = world.engine().CreateObject(name);
        o->tag = tag;
        o->transform.SetPosition({0, 1, z});
        auto* box = o->AddComponent<BoxCollider>();
        box->size = {1, 2, 0.2f};
        box->isTrigger = true;
    };
    trigger("Rug", "Untagged", 0.8f);
    trigger("Feeder", "Usable", 1.8f);
    Velmo_GameManager& manager = *Velmo_GameManager::Instance.Get();
    // No key release is fed, so the walk goes on through both runs. The capsule's radius is 0.3,
    // so it meets the rug at z 0.4 and the feeder at 1.4: 1.25 m stops short of the feeder, and
    // the second half second carries it in.
    Input::Current().FeedKeyDown(KeyCode::W);
    world.RunFor(0.5);  // 1.25 m: through the rug only
    EXPECT_FALSE(manager.isLevelComplete);
    world.RunFor(0.5);
    EXPECT_TRUE(manager.isLevelComplete);
}

TEST_F(HandsTest, ShortTablesUnknownStatesAndMissingCopiesAreSkippedAndLogged) {
    Points({S::PlayerFeaderPick});
    // The table holds one entry, so index 1 is just past its end. The pick before it gives the
    // hands something to be emptied of.
    level->arrayIndex = 1;
    hands->PlayerInteractionWithItem();
    EXPECT_TRUE(world.LogContains("no hand state for task point 1"));
    EXPECT_EQ(Shown(), std::vector<std::string>{}) << "the hands are still emptied";

    level->playerItemState = {static_cast<S>(42)};
    level->arrayIndex = 0;
    hands->PlayerInteractionWithItem();
    EXPECT_TRUE(world.LogContains("unknown hand state 42"));

    // The table still has an entry, so this checks the lower bound by itself.
    level->arrayIndex = -1;
    hands->PlayerInteractionWithItem();
    EXPECT_TRUE(world.LogContains("no hand state for task point -1"));

    // Clears the reference while the object stays in the scene; the log must name the exact field
    // that is unset.
    hands->playerHandItems.Hand_Feader.Reset();
    Points({S::PlayerFeaderPick});
    EXPECT_TRUE(world.LogContains("playerHandItems.Hand_Feader is not set"));
}

// A plain TEST, because the fixture's SetUp would load the valid house first.
TEST(HandsContent, RigWithoutWashingBoolOrSinkPlaceIsRefused) {
    TestWorld world;
    json scene = HouseScene({{"motherHandPosition", json::array()}});
    // The path runs from the player (last object) to the rig (child 1) to its animator (component
    // 0). Indexing a non-const json creates missing keys instead of failing, so a change to
    // HouseScene's layout can make this edit the wrong place without an error here.
    scene["objects"].back()["children"][1]["components"][0]["fields"]["parameters"] = json::array();
    world.WriteScene("House", scene.dump());
    std::vector<ContentError> errors;
    EXPECT_FALSE(world.LoadScene("House", &errors));
    // Both faults are in one scene and both must be reported by a single load, so the errors are
    // joined and searched together, whatever their order.
    std::string all;
    for (const ContentError& e : errors) all += e.ToString() + "\n";
    EXPECT_NE(all.find("fields/motherHandPosition"), std::string::npos) << all;
    EXPECT_NE(all.find("\"isWashing\""), std::string::npos) << all;
    EXPECT_NE(all.find("House"), std::string::npos) << all;
}

}  // namespace
