/*
 * Builds a playable level as scene JSON, loads it, and then drives it through simulated input one
 * frame at a time. SetUp prepares what must exist before the scene: the selected level, the sound
 * player and the voice clip. A test describes its content with Item and Sequence and hands both to
 * Load, which writes the scene, loads it and fills the player and camera pointers. After that Use
 * or UseItem act on items, and the small accessors read back the result. The input and view
 * helpers dereference those two pointers, so Load has to come first.
 */
#pragma once
// A small furnished gameplay scene for the task tests: the gameplay manager
// with its progress bar and instruction text, the mother with the whole
// first-person kit and her hands, the baby, the shared references, and one
// level content object whose sequencer fields and items each test supplies.
// Items are used the way a player uses them: the mother is placed in front of
// the item, the view is turned onto it with mouse motion, and E is pressed.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "TestWorld.h"
#include "gameplay/Velmo_GameManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/firstperson/FirstPersonInput.h"
#include "platform/firstperson/FirstPersonLook.h"
#include "platform/input/Input.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Engine.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIText.h"
#include "progress/Velmo_LevelsManager.h"
#include "services/KQSoundManager.h"
#include "tasks/Velmo_LevelHandler.h"
#include "tasks/Velmo_PickableItem.h"

class TaskLevelRig : public ::testing::Test {
public:  // read by the case tables of the tests
    using json = nlohmann::ordered_json;

    TestWorld world;

    void SetUp() override {
        auto* levels = world.engine().CreateObject("Levels")->AddComponent<Velmo_LevelsManager>();
        Velmo_Level level;
        level.levelTime = 600.0f;  // never runs out within a test
        levels->easyLevels.Add(level);
        // The selection is taken from the list after the level was added, so it refers to the
        // list's own entry.
        levels->currentSelectedLevel = levels->easyLevels.At(0);

        // The door sounds, so a test can hear which door moved.
        SceneObject* sounds = world.engine().CreateObject("Sounds");
        // The sound player is built in code and not in the scene JSON. The first sound manager
        // survives scene loads, so it is still there to play once Load has brought in the gameplay
        // scene.
        sounds->AddComponent<AudioSource>()->playOnAwake = false;
        auto* soundPlayer = sounds->AddComponent<KQSoundManager>();
        // Each kind gets one clip with its own name, so the history tells the kinds apart. A kind
        // missing here makes no sound at all, and a test that listens for another effect has to
        // add an entry for it.
        for (auto [kind, clip] : {std::pair{kSoundFridgeDoor, "fridge"},
                                  std::pair{kSoundOvenDoor, "oven"}, std::pair{2, "coins"}}) {
            KQSound s;
            s.type = static_cast<SoundType>(kind);
            s.clips.push_back(
                std::make_shared<AudioClip>(clip, 100, 1, std::vector<float>(50, 0.1f)));
            soundPlayer->sounds.push_back(s);
        }
        // The baby's voice entries in WriteLevel name the clip "voice", so its file has to be on
        // disk before the scene is loaded.
        std::filesystem::create_directories(world.Dir() / "content" / "sounds");
        std::ofstream(world.Dir() / "content" / "sounds" / "voice.json")
            << R"({"layers": [{"kind": "tone", "frequency": 440, "duration": 0.2}]})";
    }

    // An item of `kind` standing at `position`, solid, highlighted when it is the target.
    static json Item(const std::string& name, const std::string& kind, std::vector<float> position,
                     json children = json::array(), json moreComponents = json::array()) {
        // The box is 0.3 on each side and centred on the item, so a view aimed at its centre hits
        // it. The single paint material carries the item's name, which lets a test tell it from an
        // added highlight.
        json components =
            json::array({{{"type", "BoxCollider"}, {"fields", {{"size", {0.3, 0.3, 0.3}}}}},
                         {{"type", "MeshRenderer"},
                          {"fields", {{"materials", json::array({{{"name", name + "Paint"}}})}}}},
                         {{"type", "Velmo_GlowMaterial"}},
                         {{"type", "Velmo_PickableItem"}, {"fields", {{"currentItem", kind}}}}});
        // Extra components go behind the standard ones, so the positions of the standard ones in
        // the list do not change.
        for (const auto& c : moreComponents) components.push_back(c);
        return {{"name", name},
                {"position", position},
                {"components", components},
                {"children", children}};
    }

    // The level's sequencer over `items`: names under Content/L0, or "/Path" from the
    // scene root. The state tables default to N + 1 neutral entries.
    static json Sequence(const std::vector<std::string>& items, json extra = json::object()) {
        const size_t n = items.size();
        json paths = json::array(), texts = json::array();
        // "Feeder" becomes the path "Content/L0/Feeder" and the text "Use the Feeder", while
        // "/Baby" becomes "Baby" and "Use the Baby". The emptiness test comes first because it
        // guards the look at the first character.
        for (const std::string& i : items) {
            const bool fromRoot = !i.empty() && i[0] == '/';
            paths.push_back(fromRoot ? i.substr(1) : "Content/L0/" + i);
            texts.push_back("Use the " + (fromRoot ? i.substr(1) : i));
        }
        // The item and text lists have one entry per step, the state tables one more. Two items
        // therefore give two paths and two texts but three entries in each state table.
        json fields = {{"interactable_ItemsList", paths},
                       {"instructionText", texts},
                       {"totalPointNumber", n},
                       {"playerItemState", json(std::vector<std::string>(n + 1, "Null"))},
                       {"babyItemState", json(std::vector<std::string>(n + 1, "Null"))},
                       {"babyStae", json(std::vector<std::string>(n + 1, "Idle"))}};
        // A key in `extra` replaces the default value as a whole. A test that changes one state
        // must therefore pass the complete table of N + 1 entries.
        fields.update(extra);
        return fields;
    }

    // Describes an Animator whose parameters are all of kind Bool. Without states of its own it
    // gets a single "Still" state, so the controller is never empty.
    static json AnimatorOf(const json& bools, json states = json::array(),
                           json transitions = json::array()) {
        json parameters = json::array();
        for (const auto& b : bools) parameters.push_back({{"name", b}, {"kind", "Bool"}});
        if (states.empty()) states.push_back({{"name", "Still"}});
        return {{"type", "Animator"},
                {"fields",
                 {{"parameters", parameters}, {"states", states}, {"transitions", transitions}}}};
    }

    // Writes and loads the gameplay scene with `items` under the level and
    // `sequence` as its sequencer's fields; `manager` adds to the gameplay
    // manager's fields and `more` adds root objects. Runs the first frames.
    void Load(const json& items, const json& sequence, const json& manager = json::object(),
              const json& more = json::array()) {
        WriteLevel(items, sequence, manager, more);
        // The content errors are reported one by one before the assertion, because ASSERT_TRUE
        // returns from Load at once and would otherwise hide why the scene was refused.
        std::vector<ContentError> errors;
        const bool loaded = world.LoadScene("GamePlay", &errors);
        for (const ContentError& e : errors) ADD_FAILURE() << e.ToString();
        ASSERT_TRUE(loaded);
        world.Frames(2);
        // Looked up again on each Load, since a new scene brings new objects and pointers into the
        // previous one would no longer hold.
        player = &Obj("Player");
        camera = &Obj("Player/Camera");
    }

    void WriteLevel(const json& items, const json& sequence, const json& manager = json::object(),
                    const json& more = json::array()) {
        // The three moods share one clip, so Sounds can leave out the baby's voice by comparing
        // with a single name.
        json voices = json::array();
        for (const char* v : {"Idle", "Cry", "Happy"})
            voices.push_back({{"clipName", v}, {"clip", "voice"}});
        // These names become the Bool parameters of the baby's Animator. They are matched as text,
        // so their spelling must be kept as it is.
        json moods = json::array({"isIdl", "isCrying", "isHappy", "isDrinkingMilk", "isAngry",
                                  "isClapping", "isLaughing", "isSleeping"});
        json gameFields = {
            {"levelPrefabs", {"Content/L0"}},
            {"instructionText", "Canvas/Instruction"},
            {"progressPanel", "Canvas/Panel"},
            {"progressBar", "Canvas/Panel/Bar"},
            {"progressText", "Canvas/Panel/Text"},
            {"glowMaterial",
             {{"name", "Glow"}, {"color", {1, 0.9, 0.2, 0.6}}, {"mode", "Transparent"}}}};
        // Applied after the defaults, so a test can replace a field such as the level list as well
        // as add new ones.
        gameFields.update(manager);
        // Objects refer to each other by path from the scene root, so renaming or moving one means
        // changing each path that names it. The floor is 0.1 thick and centred at -0.05, which
        // puts its top at y = 0; the player's capsule, 1.8 high around 0.9, stands exactly on it.
        // L0 is inactive in the file and is handed to the gameplay manager as its level.
        json objects = json::array({
            {{"name", "Floor"},
             {"position", {0, -0.05, 0}},
             {"components",
              json::array({{{"type", "BoxCollider"}, {"fields", {{"size", {30, 0.1, 30}}}}}})}},
            {{"name", "Player"},
             {"components",
              json::array(
                  {{{"type", "CapsuleCollider"},
                    {"fields", {{"center", {0, 0.9, 0}}, {"radius", 0.3}, {"height", 1.8}}}},
                   {{"type", "FirstPersonInput"}},
                   {{"type", "FirstPersonMovement"}, {"fields", {{"view", "Player/Camera"}}}},
                   {{"type", "FirstPersonUse"}, {"fields", {{"view", "Player/Camera"}}}},
                   {{"type", "Velmo_PlayerController"},
                    {"fields",
                     {{"itemList", {"Player/Camera/Hands/HandFeeder"}},
                      {"playerHandItems", {{"Hand_Feader", "Player/Camera/Hands/HandFeeder"}}},
                      {"motherHandPosition", {{0, -0.3, 0.4}}},
                      {"fpsCamera", "Player/Camera"},
                      {"sinkPlayerPosition", "SinkSpot"},
                      {"playerHandBody", "Player/Camera/Hands/Arms"},
                      {"motherHandParent", "Player/Camera/Hands"}}}}})},
             {"children",
              json::array({{{"name", "Camera"},
                            {"position", {0, 1.6, 0}},
                            {"components", json::array({{{"type", "FirstPersonLook"}}})},
                            {"children",
                             json::array({{{"name", "Hands"},
                                           {"position", {0, -0.4, 0.3}},
                                           {"components", json::array({AnimatorOf({"isWashing"})})},
                                           {"children", json::array({{{"name", "HandFeeder"},
                                                                      {"active", false}},
                                                                     {{"name", "Arms"}}})}}})}}})}},
            {{"name", "SinkSpot"}, {"position", {-6, 0, 0}}},
            {{"name", "SinkWater"}, {"active", false}},
            {{"name", "Baby"},
             {"position", {0, 0, 5}},
             {"components",
              json::array(
                  {{{"type", "Velmo_BabyController"},
                    {"fields",
                     {{"babyItem", {"Baby/BabyFeeder"}},
                      {"audioClipsList", voices},
                      {"babyItems", {{"Baby_Feader", "Baby/BabyFeeder"}}}}}},
                   AnimatorOf(moods),
                   {{"type", "AudioSource"}, {"fields", {{"playOnAwake", false}}}},
                   {{"type", "BoxCollider"},
                    {"fields", {{"center", {0, 0.8, 0}}, {"size", {0.5, 0.5, 0.5}}}}},
                   {{"type", "Velmo_PickableItem"}, {"fields", {{"currentItem", "Baby"}}}}})},
             {"children", json::array({{{"name", "BabyFeeder"}, {"active", false}}})}},
            {{"name", "References"},
             {"components", json::array({{{"type", "Velmo_ReferenceManager"},
                                          {"fields",
                                           {{"player", "Player"},
                                            {"sinkWaterParticle", "SinkWater"},
                                            {"babyBoy", "Baby"}}}}})}},
            {{"name", "Canvas"},
             {"children",
              json::array(
                  {{{"name", "Instruction"}, {"components", json::array({{{"type", "UIText"}}})}},
                   {{"name", "Panel"},
                    {"active", false},
                    {"components", json::array({{{"type", "UIImage"}}})},
                    {"children",
                     json::array(
                         {{{"name", "Bar"},
                           {"components",
                            json::array({{{"type", "UIImage"},
                                          {"fields", {{"type", "Filled"}, {"fillAmount", 0}}}}})}},
                          {{"name", "Text"},
                           {"components", json::array({{{"type", "UIText"}}})}}})}}})}},
            {{"name", "Content"},
             {"children", json::array({{{"name", "L0"},
                                        {"active", false},
                                        {"components", json::array({{{"type", "Velmo_LevelHandler"},
                                                                     {"fields", sequence}}})},
                                        {"children", items}}})}},
            {{"name", "Game"},
             {"components",
              json::array({{{"type", "Velmo_GameManager"}, {"fields", gameFields}}})}},
        });
        // Extra objects are added as further roots, so a test reaches them by their bare name and
        // not under Content/L0.
        for (const auto& o : more) objects.push_back(o);
        world.WriteScene("GamePlay", json{{"objects", objects}}.dump());
    }

    SceneObject& Obj(const std::string& path) {
        // A reference cannot express "not found", so a wrong path is reported by name and the run
        // is aborted instead of carrying on with a null pointer.
        SceneObject* found = world.FindPath(path);
        if (!found) {
            ADD_FAILURE() << "no object " << path;
            std::abort();
        }
        return *found;
    }
    SceneObject& ItemObj(const std::string& name) { return Obj("Content/L0/" + name); }
    Velmo_LevelHandler& Sequencer() {
        return *Obj("Content/L0").GetComponent<Velmo_LevelHandler>();
    }
    Velmo_GameManager& Manager() { return *Velmo_GameManager::Instance.Get(); }
    std::string Instruction() { return Obj("Canvas/Instruction").GetComponent<UIText>()->text; }
    bool InputOn() { return player->GetComponent<FirstPersonInput>()->Enabled(); }
    bool LookOn() { return camera->GetComponent<FirstPersonLook>()->Enabled(); }

    // The names of the objects tagged "Usable" now.
    std::vector<std::string> Usable() {
        // Gives bare names, not paths, in the order in which the engine visits the objects. Items
        // with equal names cannot be told apart here.
        std::vector<std::string> out;
        world.engine().ForEachObject([&](SceneObject& o) {
            if (o.CompareTag("Usable")) out.push_back(o.name);
        });
        return out;
    }

    // Turns the view onto `target` with mouse motion, as the player would.
    void AimAt(Vector3 target) {
        FirstPersonLook& look = *camera->GetComponent<FirstPersonLook>();
        // Pixels of mouse motion for one degree of turn, derived from the live settings so that
        // the aim survives a change to them. A sensitivity of 2 with 0.05 per pixel, for example,
        // would give 10 pixels a degree.
        const float perDegree = 1.0f / (look.sensitivity * Input::Current().mouseAxisPerPixel);
        // Each pass measures the camera afresh, so the second one corrects whatever error the
        // first has left.
        for (int pass = 0; pass < 2; ++pass) {
            const Vector3 forward = camera->transform.Forward();
            const Vector3 to = target - camera->transform.Position();
            // Yaw is measured from +z towards +x, hence x before z: a view straight along +x gives
            // 90 degrees. The wanted yaw is computed the same way, so the two can be subtracted.
            const float yaw = std::atan2(forward.x, forward.z) * Mathf::Rad2Deg;
            // Rounding can push the y of a unit vector slightly past 1, where asin would return
            // NaN; the clamp prevents that.
            const float pitch = std::asin(Mathf::Clamp(forward.y, -1.0f, 1.0f)) * Mathf::Rad2Deg;
            const float wantYaw = std::atan2(to.x, to.z) * Mathf::Rad2Deg;
            const float wantPitch =
                std::atan2(to.y, std::sqrt(to.x * to.x + to.z * to.z)) * Mathf::Rad2Deg;
            // Brings the turn into -180 to 180, so the view goes the short way round. From 170 to
            // -170 the difference is -340; adding 540 gives 200, and taking 180 off leaves 20
            // degrees. The added 540 also keeps the fmod argument positive.
            float turn = std::fmod(wantYaw - yaw + 540.0f, 360.0f) - 180.0f;
            Input::Current().FeedMouseMotion({0, 0},
                                             {turn * perDegree, (wantPitch - pitch) * perDegree});
            world.Frames(1);
        }
    }
    void PressUse() {
        // Press and release are both fed before the frame runs, so one call is one tap and the key
        // is not left held for the next use.
        Input::Current().FeedKeyDown(KeyCode::E);
        Input::Current().FeedKeyUp(KeyCode::E);
        world.Frames(1);
    }
    // Stands the mother 1.2 m in front of the item (on its -z side), aims at it and uses it.
    void UseItem(SceneObject& item) {
        // The box centre is preferred because it can lie away from the object's origin. The baby's
        // box, for instance, is centred 0.8 above its feet, and aiming at the origin would point
        // at the floor.
        const BoxCollider* box = item.GetComponent<BoxCollider>();
        const Vector3 target = box ? box->WorldCenter() : item.transform.Position();
        // An item at z = 2 puts the mother at z = 0.8, facing it along +z. One frame runs at the
        // new place before the aim is measured from the camera there.
        player->transform.SetPosition({target.x, 0.0f, target.z - 1.2f});
        world.Frames(1);
        AimAt(target);
        PressUse();
    }
    // Takes a name directly under Content/L0. An object elsewhere, such as the baby, goes through
    // UseItem with Obj.
    void Use(const std::string& item) { UseItem(ItemObj(item)); }

    // The effects that sounded since the last call (the baby's voice left out).
    static std::vector<std::string> Sounds() {
        // The history is cleared in full, voices included, so a call made for its side effect
        // gives the next check a clean start.
        std::vector<std::string> out;
        for (const auto& r : AudioSystem::Get().History())
            if (r.clip != "voice") out.push_back(r.clip);
        AudioSystem::Get().ClearHistory();
        return out;
    }

    // Both stay null until Load has succeeded, and the scene owns the objects they point to.
    SceneObject* player = nullptr;
    SceneObject* camera = nullptr;
};
