// Animators: parameters, transitions, tracks on pluggable properties, events, enable/disable.
#include <gtest/gtest.h>

#include "TestWorld.h"
#include "platform/animation/Animator.h"
#include "platform/scene/TypeBuilder.h"

namespace {

// Stands in for a UI image: a float the "probeAlpha" property writes, and an
// animation event handler that counts its calls.
class AnimatorTestProbe : public Component {
public:
    // The names given here are what an animation event's "operation" field is matched against. One
    // operation takes a string, which receives the event's "argument", and the other takes
    // nothing.
    static void Reflect(TypeBuilder<AnimatorTestProbe>& t) {
        t.Op("OnDone", &AnimatorTestProbe::OnDone).Op("Count", &AnimatorTestProbe::Count);
    }
    void OnDone(std::string argument) {
        ++done;
        lastArgument = argument;
    }
    void Count() { ++counted; }
    // Starts at a value none of the tracks in these tests produce, so reading -1 means no animator
    // has written here yet.
    float alpha = -1.0f;
    int done = 0;
    int counted = 0;
    std::string lastArgument;
};

// The initialiser registers the property as a side effect, so scenes can name "probeAlpha" in
// their tracks. The 1 is the number of values per key after its time, which is why the callback
// reads only v[0]. An object without the probe is left alone. The result is kept so that a test
// can check that the registration succeeded.
const bool probeAlphaAdded =
    Animator::AddPropertyTarget("probeAlpha", 1, [](SceneObject& o, std::span<const float> v) {
        if (auto* p = o.GetComponent<AnimatorTestProbe>()) p->alpha = v[0];
    });

// On an animation event: stops B, stops and starts C again, starts D (by name, under the root).
class AnimatorTestSwitch : public Component {
public:
    static void Reflect(TypeBuilder<AnimatorTestSwitch>& t) {
        t.Op("Switch", &AnimatorTestSwitch::Switch);
    }
    // Called through A's event, so it runs while the animators are being stepped. The four
    // outcomes differ by design: B goes off, C goes off and on within one call, and D goes on from
    // a disabled start. A scene using this must contain objects named B, C and D, each with an
    // Animator, because the lookups are dereferenced unchecked.
    void Switch() {
        const auto animatorOf = [](const char* name) {
            return Engine::Current().Find(name)->GetComponent<Animator>();
        };
        animatorOf("B")->SetEnabled(false);
        animatorOf("C")->SetEnabled(false);
        animatorOf("C")->SetEnabled(true);
        animatorOf("D")->SetEnabled(true);
    }
};

}  // namespace

// Scenes refer to both components by these names in their "type" fields.
VELMO_REGISTER_COMPONENT(AnimatorTestProbe);
VELMO_REGISTER_COMPONENT(AnimatorTestSwitch);

namespace {

// A printf template: the first %s takes true or false for "enabled", the second the update mode,
// so a literal percent sign added here would have to be doubled. Shown is the entry state because
// it comes first and no defaultState is given. Hide lasts 1 s, up to its last key, and then moves
// to Hidden by "next" without a transition. Hidden has no tracks, so alpha stays where Hide left
// it.
constexpr const char* kFader = R"({"objects": [{"name": "Fader", "components": [
  {"type": "AnimatorTestProbe"},
  {"type": "Animator", "enabled": %s, "fields": {
    "updateMode": "%s",
    "parameters": [{"name": "start", "kind": "Trigger"}],
    "states": [
      {"name": "Shown", "tracks": [{"property": "probeAlpha", "keys": [[0, 1], [0.5, 0]]}]},
      {"name": "Hide", "tracks": [{"property": "probeAlpha", "keys": [[0, 0], [1, 1]]}],
       "events": [{"operation": "OnDone", "argument": "hidden"}], "next": "Hidden"},
      {"name": "Hidden"}],
    "transitions": [{"from": "Shown", "to": "Hide", "when": "start"}]}}]}]})";

class AnimatorTest : public ::testing::Test {
protected:
    // Each frame is 0.1 s. An animator's first step enters its state at time 0, so after n frames
    // it stands at (n - 1) * 0.1 s; the expected numbers below all count this way.
    AnimatorTest() : world(TestWorld::Options{false, 0.1}) {}
    // Fills the template, loads it as a scene and points probe and animator into it. Both pointers
    // belong to that scene, so a second call replaces them and older copies must not be used.
    void LoadFader(bool enabled = true, const char* mode = "Normal") {
        char json[2048];
        // The filled template has to fit in the buffer: snprintf cuts longer text off, and the
        // scene would then be broken JSON.
        std::snprintf(json, sizeof json, kFader, enabled ? "true" : "false", mode);
        world.WriteScene("Fader", json);
        std::vector<ContentError> errors;
        ASSERT_TRUE(world.LoadScene("Fader", &errors))
            << (errors.empty() ? "" : errors[0].ToString());
        SceneObject* o = world.engine().Find("Fader");
        probe = o->GetComponent<AnimatorTestProbe>();
        animator = o->GetComponent<Animator>();
    }
    // Loads a scene that is expected to fail and hands back what was reported. The probe is
    // component 0 and the Animator component 1, so every path found under "fields" begins with
    // /objects/0/components/1/fields. The children are passed in so that a track can name an
    // object that does or does not exist.
    std::vector<ContentError> Errors(const std::string& fields, const char* children = "[]") {
        world.WriteScene("Bad", R"({"objects": [{"name": "A", "children": )" +
                                    std::string(children) +
                                    R"(, "components": [{"type": "AnimatorTestProbe"},
                                    {"type": "Animator", "fields": )" +
                                    fields + "}]}]}");
        std::vector<ContentError> errors;
        EXPECT_FALSE(world.LoadScene("Bad", &errors));
        return errors;
    }
    TestWorld world;
    AnimatorTestProbe* probe = nullptr;
    Animator* animator = nullptr;
};

}  // namespace

TEST_F(AnimatorTest, TriggerRunsTheTransitionTrackEventAndNextState) {
    ASSERT_TRUE(probeAlphaAdded);
    LoadFader();
    EXPECT_EQ(probe->alpha, -1.0f);  // nothing is written before the first step
    world.Frames(1);
    EXPECT_EQ(animator->CurrentState(), "Shown");
    EXPECT_FLOAT_EQ(probe->alpha, 1.0f);
    // Shown is now at 0.2 s of its 0.5 s fade from 1 to 0: 1 - 0.2 / 0.5 = 0.6.
    world.Frames(2);
    EXPECT_NEAR(probe->alpha, 0.6f, 1e-5);
    world.Frames(5);
    EXPECT_FLOAT_EQ(probe->alpha, 0.0f);  // held at the last key

    animator->SetTrigger("start");
    // The transition is taken and Hide is entered at its time 0 in the same frame, so alpha is the
    // first key's 0.
    world.Frames(1);
    EXPECT_EQ(animator->CurrentState(), "Hide");
    EXPECT_FLOAT_EQ(probe->alpha, 0.0f);
    world.Frames(5);
    EXPECT_NEAR(probe->alpha, 0.5f, 1e-5);
    EXPECT_EQ(probe->done, 0);
    // This brings Hide to 1.0 s, its end: the last key is written, the event fires and "next" is
    // followed, all in one frame.
    world.Frames(5);
    EXPECT_EQ(probe->done, 1);  // at the state's end, with its argument
    EXPECT_EQ(probe->lastArgument, "hidden");
    EXPECT_FLOAT_EQ(probe->alpha, 1.0f);
    EXPECT_EQ(animator->CurrentState(), "Hidden");
    // Two more seconds in Hidden show that the event belongs to the single pass through Hide and
    // does not repeat.
    world.Frames(20);
    EXPECT_EQ(probe->done, 1);
}

TEST_F(AnimatorTest, ATriggerIsUsedUpOnceAndKeptUntilATransitionTakesIt) {
    LoadFader();
    // A trigger is a flag, not a counter: setting it twice before a step leaves one request, which
    // a single transition uses up.
    animator->SetTrigger("start");
    animator->SetTrigger("start");
    world.Frames(1);
    EXPECT_EQ(animator->CurrentState(), "Hide");
    EXPECT_FALSE(animator->parameters[0].value);
    // Play goes back to Shown without a transition. Had a second request been waiting, one of the
    // next three frames would have moved on to Hide again.
    animator->Play("Shown");
    world.Frames(3);
    EXPECT_EQ(animator->CurrentState(), "Shown");  // the second set did not wait for it

    animator->SetTrigger("start");
    animator->ResetTrigger("start");
    world.Frames(1);
    EXPECT_EQ(animator->CurrentState(), "Shown");
    animator->SetTrigger("nope");  // unknown: a warning, no change
    EXPECT_TRUE(world.LogContains("no trigger parameter 'nope'"));
}

TEST_F(AnimatorTest, ADisabledAnimatorWritesNothingAndRestartsWhenEnabled) {
    LoadFader(false);
    // Setting a trigger works while the animator is disabled and is remembered, though no state
    // has been entered and CurrentState is still empty.
    animator->SetTrigger("start");
    world.Frames(10);
    EXPECT_EQ(probe->alpha, -1.0f);
    EXPECT_EQ(animator->CurrentState(), "");

    animator->SetEnabled(true);  // from the entry state, with the trigger still set
    world.Frames(1);
    EXPECT_EQ(animator->CurrentState(), "Hide");
    // Hide is now at 0.3 s with alpha 0.3, so a restart in Shown at alpha 1 cannot be mistaken for
    // carrying on. The trigger was used up by the first transition, so this time Shown is not left
    // at once.
    world.Frames(3);
    animator->SetEnabled(false);
    animator->SetEnabled(true);
    world.Frames(1);
    EXPECT_EQ(animator->CurrentState(), "Shown");
    EXPECT_FLOAT_EQ(probe->alpha, 1.0f);
}

// What an event enables or disables while the animators step: a disabled one is passed
// over at once, one disabled and enabled again steps in its place from its entry, and a
// newly enabled one steps from the next frame; each steps once a frame.
TEST_F(AnimatorTest, AnimatorsSwitchedByAnEventStepAsTheyStoodWhenTheFrameBegan) {
    // The track's value equals its time in seconds (0 at 0 s, 10 at 10 s), so each object's alpha
    // reads as that animator's own clock. The first %s is the enabled flag, the second an optional
    // events list.
    const char* kClock = R"({"type": "Animator", "enabled": %s, "fields": {"states": [
      {"name": "Run", "tracks": [{"property": "probeAlpha", "keys": [[0, 0], [10, 10]]}]%s}]}})";
    std::string objects;
    for (const char* name : {"A", "B", "C", "D"}) {
        // Only A carries the event and the component that handles it, and only D starts disabled.
        // A is listed first, so it steps before the others. The event's 0.15 s lies between the
        // steps at 0.1 s and 0.2 s, which keeps rounding from deciding the frame it fires in.
        const bool a = name[0] == 'A';
        char part[512];
        std::snprintf(part, sizeof part, kClock, name[0] == 'D' ? "false" : "true",
                      a ? R"(, "events": [{"time": 0.15, "operation": "Switch"}])" : "");
        objects += std::string(objects.empty() ? "" : ",") + R"({"name": ")" + name +
                   R"(", "components": [{"type": "AnimatorTestProbe"}, )" +
                   (a ? R"({"type": "AnimatorTestSwitch"}, )" : "") + part + "]}";
    }
    world.WriteScene("Clocks", R"({"objects": [)" + objects + "]}");
    std::vector<ContentError> errors;
    ASSERT_TRUE(world.LoadScene("Clocks", &errors)) << (errors.empty() ? "" : errors[0].ToString());
    const auto alpha = [&](const char* name) {
        return world.engine().Find(name)->GetComponent<AnimatorTestProbe>()->alpha;
    };
    const auto expect = [&](float a, float b, float c, float d, const char* when) {
        EXPECT_NEAR(alpha("A"), a, 1e-5) << when;
        EXPECT_NEAR(alpha("B"), b, 1e-5) << when;
        EXPECT_NEAR(alpha("C"), c, 1e-5) << when;
        EXPECT_NEAR(alpha("D"), d, 1e-5) << when;
    };
    world.Frames(2);
    expect(0.1f, 0.1f, 0.1f, -1.0f, "before the event");
    world.Frames(1);  // A's event, between its step and the others'
    // A reaches 0.2 and passes 0.15. B keeps 0.1 as it is switched off before its turn, C steps
    // from its entry and writes 0, and D is still untouched at -1.
    expect(0.2f, 0.1f, 0.0f, -1.0f, "the event's frame");
    world.Frames(1);
    // D takes its first step here and writes 0, one frame behind C, which had already restarted in
    // the event's frame.
    expect(0.3f, 0.1f, 0.1f, 0.0f, "the frame after");
    world.Frames(1);
    expect(0.4f, 0.1f, 0.2f, 0.1f, "then");
}

TEST_F(AnimatorTest, UnscaledAnimatorsRunAtTimeScaleZero) {
    for (const char* mode : {"Normal", "UnscaledTime"}) {
        SCOPED_TRACE(mode);
        LoadFader(true, mode);
        // Set after loading and before the first step. Four frames put the unscaled animator at
        // 0.3 s, so 1 - 0.3 / 0.5 = 0.4, while the normal one enters Shown and stays at time 0
        // with alpha 1.
        Time::SetTimeScale(0.0f);
        world.Frames(4);
        const bool unscaled = std::string(mode) == "UnscaledTime";
        EXPECT_NEAR(probe->alpha, unscaled ? 0.4f : 1.0f, 1e-5);
        // The scale is shared by the whole program, so it is put back for the next mode and for
        // later tests.
        Time::SetTimeScale(1.0f);
    }
}

// Transitions without "from" apply in whatever state the animator is. Each tests the same bool for
// an opposite value, so the flag alone decides the state. Keys hold the time followed by three
// values, and "object" names a child relative to the animator's own object.
TEST_F(AnimatorTest, BoolsDriveADoorOnAChildFromAnyState) {
    world.WriteScene(
        "Door", R"({"objects": [{"name": "Fridge", "children": [{"name": "Hinge"}], "components": [
      {"type": "AnimatorTestProbe"},
      {"type": "Animator", "fields": {
        "parameters": [{"name": "open", "kind": "Bool"}],
        "states": [
          {"name": "Closed", "tracks": [{"object": "Hinge", "property": "localRotation", "keys": [[0, 0, 0, 0]]}]},
          {"name": "Opening", "tracks": [
            {"object": "Hinge", "property": "localRotation", "keys": [[0, 0, 0, 0], [0.5, 0, 90, 0]]},
            {"object": "Hinge", "property": "localPosition", "keys": [[0, 0, 0, 0], [0.5, 0, 0, 1]]}]}],
        "transitions": [{"to": "Opening", "when": "open"}, {"to": "Closed", "when": "open", "value": false}]}}]}]})");
    ASSERT_TRUE(world.LoadScene("Door"));
    SceneObject* fridge = world.engine().Find("Fridge");
    Animator* a = fridge->GetComponent<Animator>();
    Transform& hinge = fridge->GetChild(0)->transform;
    world.Frames(1);
    a->SetBool("open", true);
    EXPECT_TRUE(a->GetBool("open"));
    world.Frames(1);
    EXPECT_EQ(a->CurrentState(), "Opening");
    // Opening stands at 0.3 s of 0.5 s, which is 0.6 of the way: 90 * 0.6 = 54 degrees and 0.6
    // along z. Restarting every frame would keep both at 0.
    world.Frames(3);  // still true: the any-state transition does not restart it
    EXPECT_NEAR(hinge.LocalEulerAngles().y, 54.0f, 0.1f);
    EXPECT_NEAR(hinge.localPosition.Get().z, 0.6f, 1e-5);
    world.Frames(5);
    EXPECT_NEAR(hinge.LocalEulerAngles().y, 90.0f, 0.1f);
    a->SetBool("open", false);
    // Closed has a single key at time 0, so the hinge snaps shut within one frame. Only the
    // rotation is checked, since Closed has no position track.
    world.Frames(1);
    EXPECT_EQ(a->CurrentState(), "Closed");
    EXPECT_NEAR(Quaternion::Angle(hinge.localRotation, Quaternion::Identity()), 0.0f, 0.01f);
}

// The objects a track writes are looked up once, not every frame: what it finds
// must still be what a lookup by path would find after objects move or go.
TEST_F(AnimatorTest, ATrackFindsItsObjectAgainAfterTheHierarchyChanges) {
    // Both keys hold z = 1 and the state loops, so any frame in which an object is written leaves
    // it at exactly 1, whatever the time.
    world.WriteScene("Arm", R"({"objects": [{"name": "Body", "children": [
        {"name": "Arm", "children": [{"name": "Hand"}]}, {"name": "Pocket"}], "components": [
      {"type": "AnimatorTestProbe"},
      {"type": "Animator", "fields": {"states": [{"name": "Wave", "loop": true,
        "tracks": [{"object": "Arm/Hand", "property": "localPosition",
                    "keys": [[0, 0, 0, 1], [1, 0, 0, 1]]}]}]}}]}]})");
    ASSERT_TRUE(world.LoadScene("Arm"));
    Engine& engine = world.engine();
    SceneObject* arm = engine.Find("Body/Arm");
    SceneObject* pocket = engine.Find("Body/Pocket");
    SceneObject* first = arm->GetChild(0);
    world.Frames(1);
    EXPECT_FLOAT_EQ(first->transform.localPosition.Get().z, 1.0f);

    // Moved away, with another of its name in its place: the new one is written.
    first->SetParent(pocket);
    // Cleared by hand so that a write through a remembered pointer would show as 1 again.
    first->transform.localPosition = Vector3{0, 0, 0};
    SceneObject* second = engine.CreateObject("Hand", arm);
    world.Frames(1);
    EXPECT_FLOAT_EQ(first->transform.localPosition.Get().z, 0.0f);
    EXPECT_FLOAT_EQ(second->transform.localPosition.Get().z, 1.0f);

    // Gone, and a third made later: the track waits for it, then writes it.
    engine.Destroy(second);
    // These frames run with nothing at Arm/Hand: the track must neither touch the destroyed object
    // nor fall back to the one now under Pocket.
    world.Frames(2);
    SceneObject* third = engine.CreateObject("Hand", arm);
    world.Frames(1);
    EXPECT_FLOAT_EQ(third->transform.localPosition.Get().z, 1.0f);
    EXPECT_FLOAT_EQ(first->transform.localPosition.Get().z, 0.0f);
}

// The pass lasts 0.4 s, up to the last key, and the event at time 0 fires at the start of each
// pass.
TEST_F(AnimatorTest, LoopingStatesFireTheirEventsEachPass) {
    world.WriteScene("Bob", R"({"objects": [{"name": "Baby", "components": [
      {"type": "AnimatorTestProbe"},
      {"type": "Animator", "fields": {"states": [{"name": "Bob", "loop": true,
        "tracks": [{"property": "localScale", "keys": [[0, 1, 1, 1], [0.4, 1, 2, 1]]}],
        "events": [{"time": 0, "operation": "Count"}]}]}}]}]})");
    ASSERT_TRUE(world.LoadScene("Bob"));
    AnimatorTestProbe* p = world.engine().Find("Baby")->GetComponent<AnimatorTestProbe>();
    world.Frames(1);
    EXPECT_EQ(p->counted, 1);  // at entry
    world.Frames(5);           // 0.5 s: the second pass has started
    EXPECT_EQ(p->counted, 2);
    // At 0.5 s the second pass is 0.1 s in, a quarter of the way from 1 to 2, hence 1.25. Four
    // more frames reach 0.9 s, past the third pass's start at 0.8 s.
    EXPECT_NEAR(world.engine().Find("Baby")->transform.localScale.Get().y, 1.25f, 1e-4);
    world.Frames(4);
    EXPECT_EQ(p->counted, 3);
}

TEST_F(AnimatorTest, ContentMistakesAreReportedWhenTheSceneLoads) {
    // Each case holds one mistake. The path is relative to the Animator's fields and leads to the
    // offending value itself, down to the time inside a key ("keys/1/0"); the message is a
    // fragment to be found in the full text.
    struct Case {
        const char* fields;
        const char* path;
        const char* message;
    } cases[] = {
        {R"({"states": [{"name": "S", "tracks": [{"property": "colour", "keys": [[0, 1]]}]}]})",
         "/states/0/tracks/0/property", "unknown property 'colour'"},
        {R"({"states": [{"name": "S", "tracks": [{"property": "localScale", "keys": [[0, 1]]}]}]})",
         "/states/0/tracks/0/keys/0", "expected [time, 3 values]"},
        {R"({"states": [{"name": "S", "tracks": [{"property": "probeAlpha", "keys": [[1, 1], [0.5, 0]]}]}]})",
         "/states/0/tracks/0/keys/1/0", "must not go back"},
        {R"({"states": [{"name": "S", "tracks": [{"property": "probeAlpha", "keys": []}]}]})",
         "/states/0/tracks/0/keys", "at least one key"},
        {R"({"states": [{"name": "S", "tracks": [{"object": "Lid", "property": "probeAlpha", "keys": [[0, 1]]}]}]})",
         "/states/0/tracks/0/object", "no object 'Lid'"},
        {R"({"states": [{"name": "S", "events": [{"operation": "Explode"}]}]})",
         "/states/0/events/0/operation", "has an operation 'Explode'"},
        {R"({"states": [{"name": "S"}, {"name": "S"}]})", "/states/1/name", "declared twice"},
        {R"({"states": [{"name": "S", "next": "T"}]})", "/states/0/next", "no state 'T'"},
        {R"({"states": [{"name": "S"}], "defaultState": "T"})", "/defaultState", "no state 'T'"},
        {R"({"parameters": [{"name": "go", "kind": "Trigger"}], "states": [{"name": "S"}],
            "transitions": [{"to": "T", "when": "go"}]})",
         "/transitions/0/to", "no state 'T'"},
        {R"({"states": [{"name": "S"}], "transitions": [{"to": "S", "when": "go"}]})",
         "/transitions/0/when", "no parameter 'go'"},
        {R"({"parameters": [{"name": "go", "kind": "Float"}]})", "/parameters/0/kind",
         "unknown name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        // The object has a child, Hinge, so the track naming 'Lid' fails because of the name and
        // not for want of children.
        const std::vector<ContentError> errors = Errors(c.fields, R"([{"name": "Hinge"}])");
        // One mistake must yield one error, with no follow-on reports. Stopping here also protects
        // the reads of errors[0] below.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].jsonPath, std::string("/objects/0/components/1/fields") + c.path);
        EXPECT_NE(errors[0].message.find(c.message), std::string::npos) << errors[0].message;
    }
}
