// Hook order and rules of the object model: active and inactive objects,
// enable/disable, deferred destruction, weak handles and scene loads.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestWorld.h"
#include "platform/core/PreferenceStore.h"
#include "platform/scene/Engine.h"
#include "platform/scene/TypeBuilder.h"

namespace {

std::vector<std::string> events;

class TestHookRecorder : public Component {
public:
    // Shows up in events when the component joins an active object, since Awake and OnEnable then
    // run before the caller can set a label.
    std::string label = "?";
    void Awake() override { events.push_back(label + ":Awake"); }
    void OnEnable() override { events.push_back(label + ":OnEnable"); }
    void Start() override { events.push_back(label + ":Start"); }
    void Update() override { events.push_back(label + ":Update"); }
    void OnDisable() override { events.push_back(label + ":OnDisable"); }
    void OnDestroy() override { events.push_back(label + ":OnDestroy"); }
    static void Reflect(TypeBuilder<TestHookRecorder>& t) {
        // Scene files set the label by this name, and it is in place before Awake: a load records
        // "keeper:Awake", not "?:Awake".
        t.Field("label", &TestHookRecorder::label);
    }
};
VELMO_REGISTER_COMPONENT(TestHookRecorder);

// Takes the singleton when it is free, else removes its own object.
class TestSingleton : public Component {
public:
    // Static, so it outlives each TestWorld. It reads empty once its object is gone, which is what
    // lets a later Awake claim it again.
    static Ref<TestSingleton> Instance;
    bool survive = false;
    void Awake() override {
        if (!Instance)
            Instance = this;
        else if (Instance.Get() != this)
            Destroy(&Owner());
        // A rejected copy gets here too, because Destroy is deferred and does not leave Awake. The
        // Keeper of "Second" has survive set and must still be removed.
        if (survive) DontDestroyOnLoad(Owner());
    }
    static void Reflect(TypeBuilder<TestSingleton>& t) {
        t.Field("survive", &TestSingleton::survive);
    }
};
Ref<TestSingleton> TestSingleton::Instance;
VELMO_REGISTER_COMPONENT(TestSingleton);

// The label is written after AddComponent returns: in time for Awake on an inactive object, too
// late on an active one, where the first two events carry "?".
TestHookRecorder* AddRecorder(SceneObject* o, const std::string& label) {
    auto* r = o->AddComponent<TestHookRecorder>();
    r->label = label;
    return r;
}

class EngineLifecycle : public ::testing::Test {
protected:
    // The world is built anew for each test, but the vector and the singleton are globals that
    // would carry over from the test before.
    void SetUp() override {
        events.clear();
        TestSingleton::Instance.Reset();
    }
    TestWorld world;
};

TEST_F(EngineLifecycle, ActiveObjectRunsHooksInOrderAndStartsBeforeFirstUpdate) {
    SceneObject* o = world.engine().CreateObject("A");
    auto* r = o->AddComponent<TestHookRecorder>();  // Awake and OnEnable run at once
    r->label = "A";
    EXPECT_EQ(events, (std::vector<std::string>{"?:Awake", "?:OnEnable"}));
    events.clear();
    world.Frames(2);
    // Two frames give two Updates but a single Start.
    EXPECT_EQ(events, (std::vector<std::string>{"A:Start", "A:Update", "A:Update"}));
}

TEST_F(EngineLifecycle, InactiveObjectWaitsForActivationAndDisabledComponentForEnable) {
    SceneObject* parent = world.engine().CreateObject("P");
    // Switched off before the children exist, so adding their components runs no hooks. The
    // children are never switched off themselves; the parent alone holds them back.
    parent->SetActive(false);
    SceneObject* child = world.engine().CreateObject("C", parent);
    AddRecorder(child, "C");
    auto* off = AddRecorder(world.engine().CreateObject("D", parent), "D");
    off->SetEnabled(false);
    world.Frames(1);
    EXPECT_TRUE(events.empty());

    parent->SetActive(true);
    // Awake runs for a disabled component too; OnEnable and Start only for the enabled one.
    EXPECT_EQ(events, (std::vector<std::string>{"C:Awake", "C:OnEnable", "D:Awake"}));
    events.clear();
    world.Frames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"C:Start", "C:Update"}));

    events.clear();
    // D is already awake, so OnEnable runs inside this call, while Start needs a frame. The parent
    // goes inactive before one comes, which leaves D's Start pending until the last part of the
    // test.
    off->SetEnabled(true);
    parent->SetActive(false);
    EXPECT_EQ(events, (std::vector<std::string>{"D:OnEnable", "C:OnDisable", "D:OnDisable"}));
    events.clear();
    world.Frames(2);
    EXPECT_TRUE(events.empty()) << "nothing steps while inactive";
    parent->SetActive(true);
    world.Frames(1);
    // Awake never runs twice; D starts now, C only resumes its steps.
    EXPECT_EQ(events, (std::vector<std::string>{"C:OnEnable", "D:OnEnable", "D:Start", "C:Update",
                                                "D:Update"}));
}

TEST_F(EngineLifecycle, DestructionIsDeferredToTheEndOfTheFrameAndEmptiesRefs) {
    SceneObject* o = world.engine().CreateObject("A");
    AddRecorder(o, "A");
    SceneObject* child = world.engine().CreateObject("B", o);
    auto* childRec = AddRecorder(child, "B");
    world.Frames(1);
    events.clear();

    Ref<SceneObject> ref(o);
    Ref<TestHookRecorder> childRef(childRec);
    Destroy(o);
    EXPECT_TRUE(ref) << "still there until the end of the frame";
    EXPECT_TRUE(events.empty());
    world.Frames(1);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(childRef);
    // Both objects still step in the frame that ends them. The whole subtree is then disabled,
    // parent first, before the first OnDestroy runs.
    EXPECT_EQ(events, (std::vector<std::string>{"A:Update", "B:Update", "A:OnDisable",
                                                "B:OnDisable", "A:OnDestroy", "B:OnDestroy"}));
    EXPECT_EQ(world.engine().Roots().size(), 0u);
}

TEST_F(EngineLifecycle, DestroyingOneComponentLeavesItsObject) {
    SceneObject* o = world.engine().CreateObject("A");
    auto* r = AddRecorder(o, "A");
    world.Frames(1);
    events.clear();
    Destroy(r);
    world.Frames(1);
    // Destroying a component is deferred like destroying an object, so it gets one more Update
    // first.
    EXPECT_EQ(events, (std::vector<std::string>{"A:Update", "A:OnDisable", "A:OnDestroy"}));
    EXPECT_EQ(o->GetComponent<TestHookRecorder>(), nullptr);
    events.clear();
    world.Frames(1);
    EXPECT_TRUE(events.empty());
}

TEST_F(EngineLifecycle, TimedDestroyUsesGameTime) {
    SceneObject* o = world.engine().CreateObject("A");
    Ref<SceneObject> ref(o);
    Destroy(o, 2.0f);
    // 1.9 s stays short of the 2 s delay and 1.9 + 0.2 = 2.1 s is past it, so the result does not
    // hang on the exact frame in which the time runs out.
    world.RunFor(1.9);
    EXPECT_TRUE(ref);
    world.RunFor(0.2);
    EXPECT_FALSE(ref);
}

TEST_F(EngineLifecycle, FindsComponentsByTypeInactiveIncluded) {
    SceneObject* a = world.engine().CreateObject("A");
    SceneObject* b = world.engine().CreateObject("B", a);
    AddRecorder(a, "a");
    AddRecorder(b, "b");
    b->SetActive(false);
    EXPECT_EQ(FindObjectsOfType<TestHookRecorder>().size(), 1u);
    EXPECT_EQ(FindObjectsOfType<TestHookRecorder>(true).size(), 2u);
    EXPECT_EQ(world.engine().Find("B"), nullptr) << "Find sees active objects only";
    EXPECT_EQ(world.engine().Find("A"), a);
    EXPECT_EQ(a->GetChild(0), b);
    // An index past either end gives null: A has one child, so 1 and -1 both miss.
    EXPECT_EQ(a->GetChild(1), nullptr);
    EXPECT_EQ(a->GetChild(-1), nullptr);
}

// A base with two registered kinds, one of which puts another base class
// first (its Component part does not start at the object's address), and a
// kind that is not registered at all.
class TestShape : public Component {
public:
    int sides = 0;
};
// The virtual destructor and the tag take up room ahead of the TestShape part of a class that
// lists this base first.
struct TestTagged {
    virtual ~TestTagged() = default;
    int tag = 7;
};
class TestSquare : public TestShape {
public:
    TestSquare() { sides = 4; }
};
class TestTaggedTriangle : public TestTagged, public TestShape {
public:
    TestTaggedTriangle() { sides = 3; }
};
class TestUnlisted : public TestShape {};
VELMO_REGISTER_COMPONENT(TestSquare);
VELMO_REGISTER_COMPONENT(TestTaggedTriangle);

TEST_F(EngineLifecycle, LookupsByTypeFindDerivedKindsEveryTimeTheyAreAsked) {
    SceneObject* a = world.engine().CreateObject("A");
    SceneObject* b = world.engine().CreateObject("B", a);
    a->AddComponent<TestSquare>();
    auto* triangle = b->AddComponent<TestTaggedTriangle>();
    b->AddComponent<TestUnlisted>();
    for (int round = 0; round < 2; ++round) {  // the second round asks what the first learnt
        EXPECT_EQ(a->GetComponent<TestShape>()->sides, 4);
        // The comparison converts triangle to its TestShape part, so a lookup that returned the
        // unadjusted object address would fail here.
        EXPECT_EQ(b->GetComponent<TestShape>(), triangle);
        EXPECT_EQ(b->GetComponent<TestTaggedTriangle>()->tag, 7);
        EXPECT_EQ(b->GetComponent<TestTaggedTriangle>()->sides, 3);
        EXPECT_EQ(a->GetComponent<TestTaggedTriangle>(), nullptr);
        EXPECT_EQ(b->GetComponents<TestShape>().size(), 2u) << "the unlisted kind too";
        // The object asked counts as well: the square on A, plus the triangle and the unlisted
        // kind on B, make 3.
        EXPECT_EQ(a->GetComponentsInChildren<TestShape>().size(), 3u);
        EXPECT_EQ(a->GetComponent<TestHookRecorder>(), nullptr);
    }
}

TEST_F(EngineLifecycle, SceneLoadRunsHooksInFileOrderAndKeepsSurvivors) {
    world.WriteScene("First", R"({"objects": [
        {"name": "Keeper", "components": [{"type": "TestSingleton", "fields": {"survive": true}},
                                          {"type": "TestHookRecorder", "fields": {"label": "keeper"}}]},
        {"name": "Local", "components": [{"type": "TestHookRecorder", "fields": {"label": "local"}}],
         "children": [{"name": "Off", "active": false,
                       "components": [{"type": "TestHookRecorder", "fields": {"label": "off"}}]}]}]})");
    world.WriteScene("Second", R"({"objects": [
        {"name": "Keeper", "components": [{"type": "TestSingleton", "fields": {"survive": true}}]},
        {"name": "Next", "components": [{"type": "TestHookRecorder", "fields": {"label": "next"}}]}]})");
    ASSERT_TRUE(world.LoadScene("First"));
    // Each object finishes Awake and OnEnable before the next one wakes.
    EXPECT_EQ(events, (std::vector<std::string>{"keeper:Awake", "keeper:OnEnable", "local:Awake",
                                                "local:OnEnable"}));
    Ref<TestSingleton> first = TestSingleton::Instance;
    ASSERT_TRUE(first);
    // Uses up the pending Start hooks, so they do not appear in the list checked after the second
    // load.
    world.Frames(1);

    events.clear();
    // Only asks for the load, unlike world.LoadScene, whose hooks have already run when it
    // returns.
    SceneManager::LoadScene("Second");
    EXPECT_EQ(SceneManager::ActiveSceneName(), "First")
        << "a load takes effect at the end of the frame";
    world.Frames(1);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Second");
    // The old scene's objects go (the inactive one never woke, so no hooks), the new ones wake.
    EXPECT_EQ(events, (std::vector<std::string>{"keeper:Update", "local:Update", "local:OnDisable",
                                                "local:OnDestroy", "next:Awake", "next:OnEnable"}));
    world.Frames(1);
    EXPECT_EQ(TestSingleton::Instance, first) << "the surviving instance stays in charge";
    EXPECT_EQ(FindObjectsOfType<TestSingleton>(true).size(), 1u)
        << "the second copy removed itself";
}

TEST_F(EngineLifecycle, InstanceOfAnUnloadedSceneReadsEmpty) {
    world.WriteScene("Level",
                     R"({"objects": [{"name": "M", "components": [{"type": "TestSingleton"}]}]})");
    world.WriteScene("Other", R"({"objects": []})");
    ASSERT_TRUE(world.LoadScene("Level"));
    ASSERT_TRUE(TestSingleton::Instance);
    SceneManager::LoadScene("Other");
    world.Frames(1);
    // Nothing resets the static here. M did not ask to survive, so it went with its scene and the
    // handle reads empty.
    EXPECT_FALSE(TestSingleton::Instance);
    // A fresh load installs a fresh singleton, because the old one counts as empty.
    ASSERT_TRUE(world.LoadScene("Level"));
    EXPECT_TRUE(TestSingleton::Instance);
}

TEST_F(EngineLifecycle, HookThatDeactivatesItsOwnObjectStopsTheWalk) {
    class SelfHider : public Component {
    public:
        void Awake() override { Owner().SetActive(false); }
    };
    SceneObject* o = world.engine().CreateObject("A");
    // Both components must be in place before anything wakes. On an active object the hider would
    // act inside AddComponent, and the recorder would never be part of the walk.
    o->SetActive(false);
    o->AddComponent<SelfHider>();
    AddRecorder(o, "later");
    o->SetActive(true);
    EXPECT_FALSE(o->ActiveInHierarchy());
    EXPECT_TRUE(events.empty()) << "the component after the hider saw no hooks";
    world.Frames(1);
    EXPECT_TRUE(events.empty());
}

}  // namespace

namespace {

TEST(EngineSceneLoad, ACopyThatDestroysItselfWhileWakingNeverStarts) {
    // No fixture here, so the globals are reset by hand before the scene loads.
    events.clear();
    TestSingleton::Instance.Reset();
    TestWorld world;
    world.WriteScene("Twice", R"({"objects": [
        {"name": "First", "components": [{"type": "TestSingleton", "fields": {"survive": true}}]},
        {"name": "Copy", "components": [{"type": "TestSingleton"},
                                        {"type": "TestHookRecorder", "fields": {"label": "copy"}}]}]})");
    ASSERT_TRUE(world.LoadScene("Twice"));
    EXPECT_EQ(world.engine().Find("Copy"), nullptr) << "gone with the end of the loading frame";
    world.Frames(1);
    // The doomed copy still wakes and is enabled, recorder included, because its destruction waits
    // for the end of the frame. That comes before any Start.
    EXPECT_EQ(events, (std::vector<std::string>{"copy:Awake", "copy:OnEnable", "copy:OnDisable",
                                                "copy:OnDestroy"}));
}

}  // namespace

// A store that writes once per frame gets its changes on disk when the frame ends.
TEST(EngineFrame, TheEndOfAFrameWritesTheChangesOfTheFrame) {
    TestWorld world;
    PreferenceStore& prefs = world.engine().Prefs();
    prefs.SetDurability(PreferenceStore::Durability::UnsyncedOncePerFrame);
    prefs.SetInt("COINS", 7);
    // A second store opened on the same file sees only what has reached the disk, not the value
    // still held by prefs.
    PreferenceStore before;
    before.Open(world.PrefsPath());
    EXPECT_FALSE(before.HasKey("COINS"));
    world.Frames(1);
    PreferenceStore after;
    after.Open(world.PrefsPath());
    EXPECT_EQ(after.GetInt("COINS"), 7);
}

// The hooks of a phase run in the order they were added; one added or removed
// while its phase runs is in (or out of) that phase from the next frame on,
// however often the list changes in between.
TEST(EngineFrame, FrameHooksAddedOrRemovedWhileTheirPhaseRunsCountFromTheNextFrame) {
    TestWorld world;
    Engine& e = world.engine();
    std::vector<std::string> ran;
    // Zero means not added yet. It keeps the adder from adding another hook in each frame, and
    // relies on AddFrameHook not returning 0.
    int late = 0;
    const int first = e.AddFrameHook(FramePhase::Animation, [&] { ran.push_back("first"); });
    e.AddFrameHook(FramePhase::Animation, [&] {
        ran.push_back("adder");
        if (late == 0) late = e.AddFrameHook(FramePhase::Animation, [&] { ran.push_back("late"); });
    });
    e.AddFrameHook(FramePhase::Render, [&] { ran.push_back("render"); });
    world.Frames(1);
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "adder", "render"}));
    ran.clear();
    world.Frames(1);
    // The late hook was added after render yet runs before it: the phase decides first, the order
    // of adding only within a phase.
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "adder", "late", "render"}));
    // Removed from outside a frame, then from inside its own phase.
    e.RemoveFrameHook(first);
    ran.clear();
    world.Frames(1);
    EXPECT_EQ(ran, (std::vector<std::string>{"adder", "late", "render"}));
    // This runs in Render, when late has already had its Animation turn, so the list is cleared
    // after that frame. In the next two frames it asks to remove an id that is already gone, and
    // the other hooks run on undisturbed.
    const int remover = e.AddFrameHook(FramePhase::Render, [&] { e.RemoveFrameHook(late); });
    world.Frames(1);
    ran.clear();
    world.Frames(2);
    EXPECT_EQ(ran, (std::vector<std::string>{"adder", "render", "adder", "render"}));
    e.RemoveFrameHook(remover);
}
