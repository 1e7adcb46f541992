// The baby: one mood bool at a time with its voice, the voice restarting and
// the stored volume, the baby's items and diaper texture, short tables, the
// content checks, and a whole feeding level played through the sequencer.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "TestWorld.h"
#include "gameplay/Velmo_GameManager.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/PreferenceStore.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Engine.h"
#include "progress/Velmo_LevelsManager.h"
#include "tasks/Velmo_BabyController.h"
#include "tasks/Velmo_LevelHandler.h"
#include "tasks/Velmo_PlayerController.h"
#include "tasks/Velmo_ReferenceManager.h"

namespace {

using nlohmann::json;

// Eight bools serve the nine moods tested below, because DrinkMilk and Feeding both use
// "isDrinkingMilk". BabyObject() declares the parameters in this order, and the content test
// removes "isHappy" by its index 2, so a reordering here has to be matched there.
const std::vector<std::string> kMoodBools = {"isIdl",          "isCrying",  "isHappy",
                                             "isDrinkingMilk", "isAngry",   "isClapping",
                                             "isLaughing",     "isSleeping"};

json Obj(const std::string& name, json components = json::array(), json children = json::array()) {
    return {{"name", name}, {"components", components}, {"children", children}};
}

// The baby's voices, 5 s each at 100 frames a second.
void AddVoices() {
    // Scenes refer to clips by these names, so every test registers them before it loads its
    // scene.
    for (const char* name : {"baby_coo", "baby_cry", "baby_laugh"})
        AudioSystem::Get().AddClip(
            std::make_shared<AudioClip>(name, 100, 1, std::vector<float>(500, 0.1f)));
}

// A voice has two names. `name` is the one the controller looks up and keeps in
// currentBabySoundPlay ("Cry"), while `clip` is the registered audio that Sounding() reports
// ("baby_cry"). Tests that compare one with the other will fail.
json Voice(const std::string& name, const std::string& clip, bool loop) {
    return {{"clipName", name}, {"clip", clip}, {"isLoop", loop}};
}

// The baby with its animator (the eight mood bools and a trigger), its voice
// source and its items; `babyFields` replaces fields of the controller.
json BabyObject(const json& babyFields = json::object()) {
    json parameters = json::array();
    for (const std::string& b : kMoodBools) parameters.push_back({{"name", b}, {"kind", "Bool"}});
    // A parameter that is not a Bool, so that the mood test can raise it and see that it does not
    // count as a mood.
    parameters.push_back({{"name", "wave"}, {"kind", "Trigger"}});
    json fields = {{"babyItem", {"Baby/Feeder", "Baby/CleanPampers"}},
                   {"babyItems",
                    {{"Baby_Clean_Pampers", "Baby/CleanPampers"}, {"Baby_Feader", "Baby/Feeder"}}},
                   {"audioClipsList",
                    {Voice("Idle", "baby_coo", true), Voice("Cry", "baby_cry", true),
                     Voice("Happy", "baby_laugh", false)}}};
    // update() replaces whole top-level fields and does not merge lists: passing an
    // "audioClipsList" with one voice leaves only that voice, not the three defaults.
    fields.update(babyFields);
    json diaper =
        Obj("Diaper", {{{"type", "MeshRenderer"},
                        {"fields", {{"materials", {{{"mainTexture", "diaperClean"}}}}}}}});
    // The component order matters to the content test, which edits the animator as component 0 and
    // the controller as component 2. With playOnAwake off, a sounding voice was started by the
    // controller. Feeder and CleanPampers begin hidden, so a test that finds one shown knows that
    // something switched it on.
    return Obj("Baby",
               {{{"type", "Animator"},
                 {"fields", {{"parameters", parameters}, {"states", {{{"name", "Idle"}}}}}}},
                {{"type", "AudioSource"}, {"fields", {{"playOnAwake", false}}}},
                {{"type", "Velmo_BabyController"}, {"fields", fields}}},
               {{{"name", "Feeder"}, {"active", false}},
                {{"name", "CleanPampers"}, {"active", false}},
                diaper});
}

// The paths point into BabyObject(), so the two have to be loaded in the same scene and the names
// "Baby" and "Diaper" must agree. The clean texture is also the one the diaper starts with.
json References() {
    return Obj("References", {{{"type", "Velmo_ReferenceManager"},
                               {"fields",
                                {{"diaper", "Baby/Diaper"},
                                 {"babyBoy", "Baby"},
                                 {"cleanDaiper", "diaperClean"},
                                 {"dirtyDiaper", "diaperDirty"}}}}});
}

// Drives a loaded baby by hand, with no sequencer running: a test adds an entry to a table of the
// bare level object, points arrayIndex at it and calls the controller, which reads the entry back
// through Velmo_LevelHandler::Instance.
class BabyTest : public ::testing::Test {
protected:
    void SetUp() override {
        AddVoices();
        world.WriteScene("Nursery", json{{"objects", {References(), BabyObject()}}}.dump());
        ASSERT_TRUE(world.LoadScene("Nursery"));
        baby = Velmo_BabyController::Instance.Get();
        ASSERT_NE(baby, nullptr);
        SceneObject* levelObject = world.engine().CreateObject("Level");
        levelObject->SetActive(false);  // never started: only its tables are read
        level = levelObject->AddComponent<Velmo_LevelHandler>();
        // Set by hand, since the inactive level object does not start and the controller's calls
        // take no level argument.
        Velmo_LevelHandler::Instance = level;
        world.Frames(1);
    }
    // Appends the mood and moves the index to it, so the third mood of a test is applied as task
    // point 2. The earlier entries stay in the table but are not read again.
    void Mood(BabyState mood) {
        level->babyStae.push_back(mood);
        level->arrayIndex = static_cast<int>(level->babyStae.size()) - 1;
        baby->CheckBabyState();
    }
    // The mood and item tables grow separately but share arrayIndex. Each helper therefore sets
    // the index from its own table just before its call: after three moods, the first item state
    // still goes to index 0.
    void Items(BabyItemState state) {
        level->babyItemState.push_back(state);
        level->arrayIndex = static_cast<int>(level->babyItemState.size()) - 1;
        baby->BabyInteractionWithItem();
    }
    // Returns every Bool that is on, so comparing with a list of one name proves both that the
    // mood's bool is set and that the previous one was cleared.
    std::vector<std::string> SetBools() {
        std::vector<std::string> out;
        for (const Animator::Parameter& p : animator().parameters)
            if (p.kind == Animator::ParameterKind::Bool && p.value) out.push_back(p.name);
        return out;
    }
    Animator& animator() { return *baby->Owner().GetComponent<Animator>(); }
    AudioSource& voice() { return *baby->Owner().GetComponent<AudioSource>(); }
    // Gives an empty string when there is no main voice, so a comparison with a clip name fails
    // cleanly instead of dereferencing null.
    std::string Sounding() {
        return voice().MainVoice() ? voice().MainVoice()->clip->Name() : std::string();
    }
    SceneObject* Child(const std::string& name) { return baby->Owner().FindChild(name); }
    const std::string& DiaperTexture() {
        return Child("Diaper")->GetComponent<MeshRenderer>()->materials.at(0).mainTexture;
    }

    TestWorld world;
    Velmo_BabyController* baby = nullptr;
    Velmo_LevelHandler* level = nullptr;
};

TEST_F(BabyTest, EachMoodSetsOneAnimationBoolAndItsVoice) {
    struct Case {
        BabyState mood;
        std::string bool_;
        std::string voiceAfter;  // what sounds after the mood, with "Cry" sounding before
        bool loops;
    };
    // Only Idle, Cry, Happy and Feeding choose a voice; for the other five the expected clip is
    // the "baby_cry" that was already sounding. Feeding pairs the drinking animation with the
    // "Happy" voice, whereas DrinkMilk has the same animation and leaves the voice alone.
    const std::vector<Case> cases = {
        {BabyState::Idle, "isIdl", "baby_coo", true},
        {BabyState::Cry, "isCrying", "baby_cry", true},
        {BabyState::Happy, "isHappy", "baby_laugh", false},
        {BabyState::DrinkMilk, "isDrinkingMilk", "baby_cry", true},
        {BabyState::Angry, "isAngry", "baby_cry", true},
        {BabyState::Clapping, "isClapping", "baby_cry", true},
        {BabyState::Laughing, "isLaughing", "baby_cry", true},
        {BabyState::Sleeping, "isSleeping", "baby_cry", true},
        {BabyState::Feeding, "isDrinkingMilk", "baby_laugh", false},
    };
    for (const Case& c : cases) {
        // Each case starts again from crying, so the result does not depend on the case before it,
        // and a mood without a voice of its own has something to leave running.
        Mood(BabyState::Cry);
        animator().SetTrigger("wave");
        world.Frames(3);
        // The id tells one playback from another. The clip name alone could not show whether the
        // crying went on or was started afresh.
        const uint64_t cryVoice = voice().MainVoice()->id;
        Mood(c.mood);
        EXPECT_EQ(SetBools(), std::vector<std::string>{c.bool_}) << c.bool_;
        EXPECT_EQ(Sounding(), c.voiceAfter) << c.bool_;
        EXPECT_EQ(voice().Loop(), c.loops) << c.bool_;
        // Cry itself is left out because applying it again restarts the clip under a new id, as
        // the next test shows.
        if (c.voiceAfter == "baby_cry" && c.mood != BabyState::Cry) {
            EXPECT_EQ(voice().MainVoice()->id, cryVoice) << "the crying goes on unbroken";
        }
    }
    // The last case is Feeding, which plays the voice named "Happy"; the field holds that name and
    // not the clip's "baby_laugh".
    EXPECT_EQ(baby->currentBabySoundPlay, "Happy");
}

TEST_F(BabyTest, ASecondCryPointRestartsTheCryingClip) {
    Mood(BabyState::Cry);
    world.Frames(20);
    ASSERT_TRUE(voice().MainVoice());
    const uint64_t first = voice().MainVoice()->id;
    // The first crying has to have moved on from the start, or the position of 0 checked below
    // would prove nothing about a restart.
    EXPECT_GT(voice().MainVoice()->position, 0.2);
    Mood(BabyState::Cry);
    ASSERT_TRUE(voice().MainVoice());
    EXPECT_NE(voice().MainVoice()->id, first);
    // Exactly 0 can be expected because no frame runs between the second mood and this check.
    EXPECT_EQ(voice().MainVoice()->position, 0.0);
    EXPECT_EQ(Sounding(), "baby_cry");
}

TEST_F(BabyTest, WithTheSoundVolumeAtZeroTheVoiceIsSetButSilent) {
    // Stored before the mood is applied, because the preference is consulted when a voice is asked
    // to play.
    Prefs().SetFloat("SOUND_VOLUME", 0.0f);
    Mood(BabyState::Happy);
    EXPECT_FALSE(voice().IsPlaying());
    // The clip and the loop flag are still updated while silent, so the source already matches the
    // mood if the sound is turned on later.
    ASSERT_TRUE(voice().Clip());
    EXPECT_EQ(voice().Clip()->Name(), "baby_laugh");
    EXPECT_FALSE(voice().Loop());
    // Resuming from the pause replays the last voice, which stays silent too.
    baby->PlayBabySound(baby->currentBabySoundPlay);
    EXPECT_FALSE(voice().IsPlaying());
    // No reload or new mood is needed: the stored volume is read again at each request to play, so
    // the same call that was silent above now sounds.
    Prefs().SetFloat("SOUND_VOLUME", 0.3f);
    baby->PlayBabySound(baby->currentBabySoundPlay);
    EXPECT_TRUE(voice().IsPlaying());
    EXPECT_FLOAT_EQ(voice().Volume(), 1.0f) << "the stored volume only gates the voice";
}

TEST_F(BabyTest, StopAndReplayByName) {
    Mood(BabyState::Idle);
    // Stopping keeps currentBabySoundPlay, which is what lets the next line bring the same voice
    // back.
    baby->StopBabySound();
    EXPECT_FALSE(voice().IsPlaying());
    baby->PlayBabySound(baby->currentBabySoundPlay);
    EXPECT_EQ(Sounding(), "baby_coo");

    baby->PlayBabySound("cry");  // names are case-sensitive
    // The requested name is recorded even when no clip matches it, so a later replay would ask for
    // "cry" again and not for "Idle".
    EXPECT_EQ(baby->currentBabySoundPlay, "cry");
    EXPECT_EQ(Sounding(), "baby_coo") << "an unknown voice leaves the clip as it was";
    EXPECT_TRUE(world.LogContains("no clip for the voice \"cry\""));
}

// Goes through the item states in turn. Objects listed in babyItem are hidden at each point before
// the state shows what it needs, while the worn diaper is not in that list and changes only
// through its own states.
TEST_F(BabyTest, ItemStatesShowTheFeederAndChangeTheDiaper) {
    SceneObject* feeder = Child("Feeder");
    SceneObject* clean = Child("CleanPampers");
    SceneObject* diaper = Child("Diaper");

    Items(BabyItemState::BabyFeaderPick);
    EXPECT_TRUE(feeder->ActiveSelf());
    Items(BabyItemState::BabyFeaderPick);
    EXPECT_TRUE(feeder->ActiveSelf()) << "hidden and shown again at the next point";
    // Null shows nothing itself; the feeder disappears because it is in the babyItem list.
    Items(BabyItemState::Null);
    EXPECT_FALSE(feeder->ActiveSelf());

    // The dirty diaper only changes the texture: shown or hidden, it stays so.
    Items(BabyItemState::BabyDrityPamperPick);
    EXPECT_EQ(DiaperTexture(), "diaperDirty");
    EXPECT_TRUE(diaper->ActiveSelf());
    diaper->SetActive(false);
    Items(BabyItemState::BabyDrityPamperPick);
    EXPECT_FALSE(diaper->ActiveSelf());
    diaper->SetActive(true);

    // Dropping the dirty diaper hides it without touching its texture, so the change back to clean
    // is left to the next state.
    Items(BabyItemState::BabyDirtyPamperDrop);
    EXPECT_FALSE(diaper->ActiveSelf());
    EXPECT_EQ(DiaperTexture(), "diaperDirty");
    // Picking the clean diaper acts on the worn "Diaper" object, giving it the clean texture and
    // showing it; "CleanPampers" is the separate item that the drop state below hides.
    Items(BabyItemState::BabyCleanPamperPick);
    EXPECT_TRUE(diaper->ActiveSelf());
    EXPECT_EQ(DiaperTexture(), "diaperClean");

    clean->SetActive(true);
    baby->babyItem.clear();  // only the drop state itself hides it now
    Items(BabyItemState::BabyCleanPamperDrop);
    EXPECT_FALSE(clean->ActiveSelf());
    feeder->SetActive(true);
    Items(BabyItemState::BabyFeaderDrop);
    EXPECT_FALSE(feeder->ActiveSelf());
}

TEST_F(BabyTest, ShortTablesUnknownValuesAndMissingItemsAreSkippedAndLogged) {
    Mood(BabyState::Cry);
    // The mood table has one entry and the item table none, so index 5 is past the end of both.
    // Each call logs its own message and leaves the baby crying.
    level->arrayIndex = 5;
    baby->CheckBabyState();
    baby->BabyInteractionWithItem();
    EXPECT_TRUE(world.LogContains("no mood for task point 5"));
    EXPECT_TRUE(world.LogContains("no baby-item state for task point 5"));
    EXPECT_EQ(SetBools(), std::vector<std::string>{"isCrying"});

    // The index is valid here and the value is not. The mood has to be rejected before any bool is
    // cleared, or the baby would be left with no animation bool at all.
    Mood(static_cast<BabyState>(9));
    EXPECT_TRUE(world.LogContains("unknown mood 9"));
    EXPECT_EQ(SetBools(), std::vector<std::string>{"isCrying"});
    Items(static_cast<BabyItemState>(-3));
    EXPECT_TRUE(world.LogContains("unknown baby-item state -3"));

    // Here the state is known but its object reference is empty, which is a third way to fail: it
    // is logged with the field's name and skipped.
    baby->babyItems.Baby_Feader.Reset();
    Items(BabyItemState::BabyFeaderPick);
    EXPECT_TRUE(world.LogContains("no object for babyItems.Baby_Feader"));
}

// The sequencer applies the first point from its own first frame, which may
// run before the baby's: the mood must not be lost to that order.
TEST(BabyOrder, TheFirstPointAppliesBeforeTheBabysFirstFrame) {
    TestWorld world;
    AddVoices();
    world.WriteScene("Nursery", json{{"objects", {References(), BabyObject()}}}.dump());
    ASSERT_TRUE(world.LoadScene("Nursery"));
    SceneObject* levelObject = world.engine().CreateObject("Level");
    levelObject->SetActive(false);
    Velmo_LevelHandler* level = levelObject->AddComponent<Velmo_LevelHandler>();
    Velmo_LevelHandler::Instance = level;
    // With a single entry, the mood can only come from index 0, where arrayIndex starts without
    // being set here.
    level->babyStae = {BabyState::Cry};
    Velmo_BabyController* baby = Velmo_BabyController::Instance.Get();
    // No frame has run since the load, so the controller must be able to reach its animator and
    // audio source without relying on its own first frame.
    baby->CheckBabyState();
    EXPECT_TRUE(baby->Owner().GetComponent<Animator>()->GetBool("isCrying"));
    EXPECT_TRUE(baby->Owner().GetComponent<AudioSource>()->IsPlaying());
}

TEST(BabyContent, MissingVoicesClipsAndMoodBoolsAreRefused) {
    TestWorld world;
    AddVoices();
    json baby = BabyObject({{"audioClipsList", {Voice("Idle", "baby_coo", true)}}});
    // Leaves three faults in one scene: "Cry" at list index 1 has no clip, "Happy" has no entry,
    // and the animator lacks "isHappy". Component 2 is the controller and component 0 the
    // animator, as BabyObject() orders them.
    baby["components"][2]["fields"]["audioClipsList"].push_back(
        {{"clipName", "Cry"}, {"clip", nullptr}});
    baby["components"][0]["fields"]["parameters"].erase(2);  // "isHappy"
    world.WriteScene("Nursery", json{{"objects", {References(), baby}}}.dump());
    std::vector<ContentError> errors;
    EXPECT_FALSE(world.LoadScene("Nursery", &errors));
    // The errors are joined into one text so that the checks do not depend on their order; one
    // load has to report all three faults.
    std::string all;
    for (const ContentError& e : errors) all += e.ToString() + "\n";
    EXPECT_NE(all.find("audioClipsList/1/clip"), std::string::npos) << all;
    EXPECT_NE(all.find("voice \"Happy\""), std::string::npos) << all;
    // The intact voice must not be reported, which guards against a check that complains about
    // every name.
    EXPECT_EQ(all.find("voice \"Idle\", which"), std::string::npos) << all;
    EXPECT_NE(all.find("\"isHappy\""), std::string::npos) << all;
}

// A selected level of 60 s, so that the gameplay manager's countdown runs instead of failing at
// once.
void SelectLevel(Engine& engine) {
    // Called before the scene is loaded, so that a level is already selected when the scene's game
    // manager starts.
    auto* levels = engine.CreateObject("Levels")->AddComponent<Velmo_LevelsManager>();
    Velmo_Level l;
    l.type = LevelType::EASY;
    l.levelTime = 60.0f;
    levels->easyLevels.Add(l);
    levels->currentSelectedLevel = levels->easyLevels.At(0);
}

// Two points: take the feeder, give it to the baby; the last entries (index 2)
// empty the hands and let the baby hold the feeder and drink, then the level is won.
TEST(BabyFeedingLevel, UsingTheFeederThenTheBabyFeedsIt) {
    TestWorld world;
    AddVoices();
    SelectLevel(world.engine());
    json hands = {{"type", "Velmo_PlayerController"},
                  {"fields",
                   {{"itemList", {"Player/HandFeeder"}},
                    {"playerHandItems", {{"Hand_Feader", "Player/HandFeeder"}}}}}};
    // Two points need three entries in each state table: index 0 is applied at the start, index 1
    // once the feeder is taken and index 2 on the way to the win. The item and instruction lists
    // have just one entry per point.
    json level = {{"type", "Velmo_LevelHandler"},
                  {"fields",
                   {{"interactable_ItemsList", {"Level/Feeder", "Baby"}},
                    {"instructionText", {"Take the feeder", "Feed the baby"}},
                    {"totalPointNumber", 2},
                    {"playerItemState", {"Null", "PlayerFeaderPick", "PlayerFeaderDrop"}},
                    {"babyItemState", {"Null", "Null", "BabyFeaderPick"}},
                    {"babyStae", {"Cry", "Cry", "Feeding"}}}}};
    json baby = BabyObject();
    // The baby is the second target of the sequence, and a target has to carry a
    // Velmo_PickableItem.
    baby["components"].push_back(
        {{"type", "Velmo_PickableItem"}, {"fields", {{"currentItem", "Baby"}}}});
    json objects = {
        References(),
        baby,
        Obj("Player", {{{"type", "FirstPersonInput"}}, hands},
            {{{"name", "HandFeeder"}, {"active", false}}}),
        // json::array: a braced list of one json value is that value itself under clang.
        Obj("Level", json::array({level}),
            json::array({Obj("Feeder", {{{"type", "Velmo_PickableItem"},
                                         {"fields", {{"currentItem", "Feader"}}}}})})),
        Obj("Game", {{{"type", "Velmo_GameManager"}}}),
    };
    world.WriteScene("GamePlay", json{{"objects", objects}}.dump());
    std::vector<ContentError> errors;
    ASSERT_TRUE(world.LoadScene("GamePlay", &errors))
        << (errors.empty() ? "" : errors.front().ToString());
    // The first frame starts the sequencer, which applies index 0: empty hands and a crying baby.
    world.Frames(1);
    Velmo_BabyController* b = Velmo_BabyController::Instance.Get();
    Animator* animator = b->Owner().GetComponent<Animator>();
    AudioSource* voice = b->Owner().GetComponent<AudioSource>();
    SceneObject* handFeeder = world.engine().Find("Player")->FindChild("HandFeeder");
    EXPECT_TRUE(animator->GetBool("isCrying"));
    EXPECT_EQ(voice->Clip()->Name(), "baby_cry");

    // The message goes straight to the item, so no camera aim is involved. It advances to index 1,
    // where the hand feeder appears and the mood is "Cry" once more.
    world.engine().Find("Level/Feeder")->SendMessage("PickUpItem");
    EXPECT_TRUE(handFeeder->ActiveSelf());
    EXPECT_TRUE(animator->GetBool("isCrying"));

    // No frame runs before the checks below, so the hands, the baby's item, the mood and the win
    // must all be settled within this one call.
    b->Owner().SendMessage("PickUpItem");
    EXPECT_FALSE(handFeeder->ActiveSelf());
    EXPECT_TRUE(b->Owner().FindChild("Feeder")->ActiveSelf());
    EXPECT_TRUE(animator->GetBool("isDrinkingMilk"));
    EXPECT_FALSE(animator->GetBool("isCrying"));
    EXPECT_EQ(voice->Clip()->Name(), "baby_laugh");
    EXPECT_TRUE(voice->IsPlaying());
    EXPECT_TRUE(Velmo_GameManager::Instance->isLevelComplete);
}

}  // namespace
