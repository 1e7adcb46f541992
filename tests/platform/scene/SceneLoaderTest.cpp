// Scene files: fields, references and event lists read through the
// reflection registry, and the errors that refuse a broken file.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "TestWorld.h"
#include "WasmSkip.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/TypeBuilder.h"

namespace {

// The enumerators count from 0 in this order, and kTestKindNames repeats the numbers by hand, so
// the two have to change together.
enum class TestKind { None, Feeder, Door };
// Maps the text in a scene file to the enumerator's number: "Door" gives 2, which is
// TestKind::Door. The "unknown enum name" case expects the names listed in this order in its
// message, so reordering the table breaks that case.
constexpr EnumName kTestKindNames[] = {{"None", 0}, {"Feeder", 1}, {"Door", 2}};
// The parameter has no name because its type alone matters: it picks this overload for TestKind.
// The span points into a constexpr array with static storage, so it stays valid after the return.
std::span<const EnumName> EnumNames(TestKind) {
    return kTestKindNames;
}

// A plain struct that is not a component. It describes its fields through a FieldTable, without a
// registration, and is reached as the element type of TestAuthored::records.
struct TestRecord {
    std::string name;
    // A record that leaves "seconds" out keeps this 0, as the record "b" shows in the first test.
    int seconds = 0;
    // Written in the file as a path such as "Root/Child" and compared in the tests with the object
    // found there.
    Ref<SceneObject> item;
    static void Reflect(FieldTable<TestRecord>& t) {
        t.Field("name", &TestRecord::name)
            .Field("seconds", &TestRecord::seconds)
            .Field("item", &TestRecord::item);
    }
};

// The receiving end of the event lists. It records what reached it, so a test can tell whether a
// call arrived, how often, and with which argument.
class TestTarget : public Component {
public:
    int hits = 0;
    int lastArg = 0;
    // Counts instead of setting a flag, so that a call made twice, or one that went to an earlier
    // scene's object, shows in the number.
    void Hit() { ++hits; }
    // Leaves hits alone: after one Hit and one HitWith(7) the target holds hits 1 and lastArg 7,
    // and the two calls can be told apart.
    void HitWith(int n) { lastArg = n; }
    static void Reflect(TypeBuilder<TestTarget>& t) {
        // These strings are what "op" in an event list is matched against. HitWith takes an int,
        // so its "arg" has to be an integer; the text "x" is refused.
        t.Op("Hit", &TestTarget::Hit).Op("HitWith", &TestTarget::HitWith);
    }
};
// Makes the name usable as "type" in a scene file. A name without a registration, such as
// "NoSuchType", is refused as an unknown component type.
VELMO_REGISTER_COMPONENT(TestTarget);

// Holds one field for each kind of value these tests write: number, flag, enum, vector, colour,
// list of records, object reference, component reference and event list. A new kind of field needs
// a member here, a line in Reflect and a value in the scenes below.
class TestAuthored : public Component {
public:
    // The defaults here differ from what the first test's scene gives (45, true, "Door"), so a
    // field the loader passed over would fail the test instead of matching by chance.
    float levelTime = 60.0f;
    bool flag = false;
    TestKind kind = TestKind::None;
    Vector3 where;
    Color tint;
    std::vector<TestRecord> records;
    // This and target are both written as the path of an object. Here the object itself is the
    // value, while target takes the TestTarget component on that object and is refused if the
    // object has none.
    Ref<SceneObject> other;
    Ref<TestTarget> target;
    EventList onClick;
    // The strings are the keys allowed under "fields". They are matched whole: "levelTim" is
    // reported as an unknown field and not taken for levelTime.
    static void Reflect(TypeBuilder<TestAuthored>& t) {
        t.Field("levelTime", &TestAuthored::levelTime)
            .Field("flag", &TestAuthored::flag)
            .Field("kind", &TestAuthored::kind)
            .Field("where", &TestAuthored::where)
            .Field("tint", &TestAuthored::tint)
            .Field("records", &TestAuthored::records)
            .Field("other", &TestAuthored::other)
            .Field("target", &TestAuthored::target)
            .Field("onClick", &TestAuthored::onClick);
    }
};
VELMO_REGISTER_COMPONENT(TestAuthored);

TEST(SceneLoader, ReadsFieldsReferencesAndEventLists) {
    TestWorld world;
    // Root's fields refer to "Root/Child" before the text has come to the child, so the paths can
    // be resolved only once the objects of the file exist. The child is inactive on purpose:
    // references and events have to reach it all the same.
    world.WriteScene("S", R"({"objects": [
      {"name": "Root", "tag": "Usable", "layer": 2, "position": [1, 2, 3], "rotation": [0, 90, 0],
       "components": [{"type": "TestAuthored", "fields": {
          "levelTime": 45, "flag": true, "kind": "Door", "where": [4, 5, 6], "tint": "#ff000080",
          "records": [{"name": "a", "seconds": 3, "item": "Root/Child"}, {"name": "b"}],
          "other": "Root/Child", "target": "Root/Child",
          "onClick": [{"target": "Root/Child", "component": "TestTarget", "op": "Hit"},
                      {"target": "Root/Child", "component": "TestTarget", "op": "HitWith", "arg": 7}]}}],
       "children": [{"name": "Child", "active": false, "components": [{"type": "TestTarget"}]}]}]})");
    ASSERT_TRUE(world.LoadScene("S"));
    SceneObject* root = world.engine().Roots().at(0);
    auto* a = root->GetComponent<TestAuthored>();
    // Asserted, not expected: the lines below dereference the pointer, and a null one would bring
    // down the whole test program instead of failing one test.
    ASSERT_NE(a, nullptr);
    SceneObject* child = root->GetChild(0);
    EXPECT_EQ(root->tag, "Usable");
    EXPECT_EQ(root->layer, 2);
    EXPECT_EQ(root->transform.Position(), Vector3(1, 2, 3));
    // The angle is compared with a tolerance, since the rotation may come back with rounding,
    // while the position above has to match exactly.
    EXPECT_NEAR(root->transform.EulerAngles().y, 90.0f, 1e-3);
    EXPECT_FLOAT_EQ(a->levelTime, 45.0f);
    EXPECT_TRUE(a->flag);
    EXPECT_EQ(a->kind, TestKind::Door);
    EXPECT_EQ(a->where, Vector3(4, 5, 6));
    // The last two of the eight hex digits are the alpha: 0x80 is 128, and 128 / 255 is about
    // 0.502.
    EXPECT_NEAR(a->tint.a, 128 / 255.0f, 1e-6);
    // Has to hold before records[0] and records[1] are read, as the index operator of a vector
    // does not check its range.
    ASSERT_EQ(a->records.size(), 2u);
    EXPECT_EQ(a->records[0].item, child);
    // The second record gives a name and nothing else, so its seconds come from the struct's
    // default.
    EXPECT_EQ(a->records[1].seconds, 0);
    EXPECT_EQ(a->other, child);
    // The path in the file names the object, but the reference holds the component found on it.
    EXPECT_EQ(a->target.Get(), child->GetComponent<TestTarget>());
    EXPECT_FALSE(child->ActiveSelf());

    a->onClick.Invoke();  // authored calls reach inactive targets too
    // The list holds two calls. Hit raises the count to 1 and HitWith does not touch it, so a 2
    // here would mean that Hit ran twice.
    EXPECT_EQ(a->target->hits, 1);
    EXPECT_EQ(a->target->lastArg, 7);
}

// A second load of an unchanged file is built from what the first one kept:
// it must give the file's values, not those the first scene's objects came to
// hold, and its references must point at its own objects.
TEST(SceneLoader, ALoadOfTheSameFileAgainGivesTheFilesValuesAndItsOwnObjects) {
    TestWorld world;
    world.WriteScene("S", R"({"objects": [
      {"name": "Root", "tag": "Usable", "position": [1, 2, 3],
       "components": [{"type": "TestAuthored", "enabled": false, "fields": {
          "levelTime": 45, "kind": "Door", "tint": "#ff000080", "where": [4, 5, 6],
          "records": [{"name": "a", "seconds": 3, "item": "Root/Child"}],
          "other": "Root/Child", "target": "Root/Child",
          "onClick": [{"target": "Root/Child", "component": "TestTarget", "op": "Hit"}]}}],
       "children": [{"name": "Child", "active": false, "components": [{"type": "TestTarget"}]}]}]})");
    // Three rounds and not two: the second shows that changes made to the first scene did not
    // reach what was kept, and the third shows the same for a scene that was itself built from it.
    for (int load = 0; load < 3; ++load) {
        SCOPED_TRACE("load " + std::to_string(load));
        ASSERT_TRUE(world.LoadScene("S"));
        SceneObject* root = world.engine().Roots().at(0);
        // Looked up anew in each round. The objects of the round before belong to a scene that
        // this load has replaced, so no pointer may be carried over.
        SceneObject* child = root->GetChild(0);
        ASSERT_NE(child, nullptr);
        auto* a = root->GetComponent<TestAuthored>();
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(root->tag, "Usable");
        EXPECT_EQ(root->transform.Position(), Vector3(1, 2, 3));
        // "enabled" stands beside "type" in the file and not under "fields": it belongs to the
        // component in general and is not a reflected field of TestAuthored.
        EXPECT_FALSE(a->Enabled());
        EXPECT_FALSE(child->ActiveSelf());
        EXPECT_FLOAT_EQ(a->levelTime, 45.0f);
        EXPECT_EQ(a->kind, TestKind::Door);
        EXPECT_EQ(a->where, Vector3(4, 5, 6));
        EXPECT_NEAR(a->tint.r, 1.0f, 1e-6);
        // The round before emptied its own list, so a list shared between loads would have size 0
        // here, and the assert stops before records[0] is read.
        ASSERT_EQ(a->records.size(), 1u);
        EXPECT_EQ(a->records[0].seconds, 3);
        // Compared with this round's child. A reference kept from an earlier load would still
        // point at that load's object and fail here.
        EXPECT_EQ(a->records[0].item, child);
        EXPECT_EQ(a->other, child);
        EXPECT_EQ(a->target.Get(), child->GetComponent<TestTarget>());
        a->onClick.Invoke();
        // A fresh child starts at 0, so one call gives 1 in each round. A target shared between
        // loads would show 2 in the second round, and a call sent to the former child would leave
        // 0.
        EXPECT_EQ(child->GetComponent<TestTarget>()->hits, 1);
        // What play changes stays with this scene.
        root->tag = "Untagged";
        // Root has no parent, so its local position is also the position checked at the top of the
        // loop; a leak would read (9, 9, 9) there.
        root->transform.localPosition = Vector3(9, 9, 9);
        a->levelTime = 1;
        a->where = Vector3(0, 0, 0);
        a->tint = Color::White();
        // From here to the end of the loop the list, the enabled state and the active state are
        // turned into the opposite of what the file says, so that each would fail its check in the
        // next round if it were kept.
        a->records.clear();
        a->SetEnabled(true);
        child->SetActive(true);
    }
}

// One broken scene and the error it has to give. The pointers are to string literals, so the cases
// can be copied about by the test framework without anyone owning the text.
struct ErrorCase {
    // Also becomes the test's name, with other characters than letters and digits turned into "_".
    // Two cases must therefore still differ after that change.
    const char* what;
    const char* scene;
    // A JSON pointer, compared as a whole: list entries count from 0, and "" stands for the whole
    // document. Inside a key "~" is written "~0" and "/" is written "~1", so the key "a/b~"
    // appears as "a~1b~0".
    const char* expectedPath;
    // Looked for as a part of the full error text, so the wording around it may change without
    // breaking the case.
    const char* expectedText;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << c.what;
}

// Has no state of its own. It exists to carry the parameter, and each case builds a new TestWorld
// in the test body.
class SceneLoaderErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(SceneLoaderErrors, NameTheFileThePathAndWhatWasExpectedAndRefuseTheScene) {
    const ErrorCase& c = GetParam();
    TestWorld world;
    // A good scene has to be in place first; without it the test could not tell a refused load
    // that keeps the current scene from one that clears it.
    world.WriteScene("Good", R"({"objects": [{"name": "Kept"}]})");
    ASSERT_TRUE(world.LoadScene("Good"));
    world.WriteScene("Bad", c.scene);
    std::vector<ContentError> errors;
    EXPECT_FALSE(world.LoadScene("Bad", &errors));
    ASSERT_FALSE(errors.empty());
    // Taken from the first error, so when a scene gives several, the one the case describes has to
    // come first.
    const std::string text = errors[0].ToString();
    EXPECT_NE(text.find("Bad.json"), std::string::npos) << text;
    EXPECT_EQ(errors[0].jsonPath, c.expectedPath) << text;
    EXPECT_NE(text.find(c.expectedText), std::string::npos) << text;
    // The scene that was there stays, and nothing of the broken file is left.
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Good");
    // A root object left over from the broken file would make this 2. It is asserted because the
    // next line reads entry 0.
    ASSERT_EQ(world.engine().Roots().size(), 1u);
    EXPECT_EQ(world.engine().Roots()[0]->name, "Kept");
    // Nothing is checked after these frames. They run the scene that stayed, so that an object
    // half built by the refused load and still known to the engine could show itself by a crash.
    world.Frames(2);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SceneLoaderErrors,
    ::testing::Values(
        ErrorCase{"unknown type",
                  R"({"objects": [{"name": "A", "components": [{"type": "NoSuchType"}]}]})",
                  "/objects/0/components/0/type", "unknown component type 'NoSuchType'"},
        ErrorCase{
            "unknown field",
            R"({"objects": [{"name": "A", "components": [{"type": "TestAuthored", "fields": {"levelTim": 3}}]}]})",
            "/objects/0/components/0/fields/levelTim", "unknown field 'levelTim'"},
        ErrorCase{
            "wrong value type",
            R"({"objects": [{"name": "A", "components": [{"type": "TestAuthored", "fields": {"levelTime": "sixty"}}]}]})",
            "/objects/0/components/0/fields/levelTime", "expected a number, got a string"},
        ErrorCase{
            "dangling reference",
            R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "TestAuthored", "fields": {"records": [{"item": "A/Nope"}]}}]}]}]})",
            "/objects/0/children/0/components/0/fields/records/0/item",
            "no object at path 'A/Nope'"},
        ErrorCase{
            "reference to an object without the component",
            R"({"objects": [{"name": "A", "components": [{"type": "TestAuthored", "fields": {"target": "A"}}]}]})",
            "/objects/0/components/0/fields/target", "has no component"},
        ErrorCase{
            "unknown enum name",
            R"({"objects": [{"name": "A", "components": [{"type": "TestAuthored", "fields": {"kind": "Fridge"}}]}]})",
            "/objects/0/components/0/fields/kind", "known: None, Feeder, Door"},
        ErrorCase{
            "event list naming a missing operation",
            R"({"objects": [{"name": "A", "components": [{"type": "TestTarget"}, {"type": "TestAuthored", "fields": {"onClick": [{"target": "A", "component": "TestTarget", "op": "Miss"}]}}]}]})",
            "/objects/0/components/1/fields/onClick/0/op", "has no operation 'Miss'"},
        ErrorCase{
            "event argument of the wrong kind",
            R"({"objects": [{"name": "A", "components": [{"type": "TestTarget"}, {"type": "TestAuthored", "fields": {"onClick": [{"target": "A", "component": "TestTarget", "op": "HitWith", "arg": "x"}]}}]}]})",
            "/objects/0/components/1/fields/onClick/0/arg", "expected an integer"},
        ErrorCase{
            "colour of the wrong length",
            R"({"objects": [{"name": "A", "components": [{"type": "TestAuthored", "fields": {"tint": "#ff000"}}]}]})",
            "/objects/0/components/0/fields/tint", "expected a colour \"#rrggbb\""},
        ErrorCase{
            "colour with a letter that is not hex",
            R"({"objects": [{"name": "A", "components": [{"type": "TestAuthored", "fields": {"tint": "#ff00g0"}}]}]})",
            "/objects/0/components/0/fields/tint", "expected a colour \"#rrggbb\""},
        ErrorCase{"integer out of range", R"({"objects": [{"name": "A", "layer": 99999999999}]})",
                  "/objects/0/layer", "32-bit"},
        ErrorCase{"unknown object key", R"({"objects": [{"name": "A", "colour": 1}]})",
                  "/objects/0/colour", "unknown key in an object"},
        ErrorCase{"not JSON", "{\"objects\": [\n  {\"name\": }", "/objects/0/name",
                  "not valid JSON at line 2"},
        // Numbers beyond a double: the parser gives up on them, which must be a
        // content error at their place, not an exception out of the load.
        ErrorCase{"a number too large as the whole file", "9e309", "", "9e309 is too large"},
        ErrorCase{"a number too large in a position",
                  R"({"objects": [{"name": "A", "position": [1e309, 0, 0]}]})",
                  "/objects/0/position/0", "1e309 is too large"},
        ErrorCase{
            "a number too large under a key with a slash",
            R"({"objects": [{"name": "A", "components": [{"type": "TestAuthored", "fields": {"a/b~": -1e999}}]}]})",
            "/objects/0/components/0/fields/a~1b~0", "-1e999 is too large"}),
    [](const ::testing::TestParamInfo<ErrorCase>& p) {
        // The framework accepts letters, digits and underscores in these names and needs them to
        // be unique: "unknown type" becomes "unknown_type".
        std::string n = p.param.what;
        // The cast in the test below matters: isalnum is undefined for negative values, which a
        // plain char may hold outside ASCII.
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST(SceneLoader, AFileThatCannotBeReadIsAnErrorThatSaysWhy) {
    TestWorld world;
    // The folder where WriteScene puts its files. The test needs the path itself, to place things
    // there that are not ordinary files.
    const std::filesystem::path scenes = world.Dir() / "content" / "scenes";
    // Loads a scene that has to fail and checks that the one error gives both the file and the
    // reason, for instance "Nowhere.json: cannot read the file: no such file".
    auto expectRefused = [&](const std::string& scene, const std::string& why) {
        std::vector<ContentError> errors;
        EXPECT_FALSE(world.LoadScene(scene, &errors)) << scene;
        // Inside a lambda an ASSERT leaves the lambda and not the test, so after a failure here
        // the remaining cases still run.
        ASSERT_EQ(errors.size(), 1u) << scene;
        EXPECT_NE(errors[0].ToString().find(scene + ".json: cannot read the file: " + why),
                  std::string::npos)
            << errors[0].ToString();
    };
    // The folder carries the very name the loader would look for, so the name is found and the
    // refusal has to come from what kind of thing it is.
    std::filesystem::create_directories(scenes / "Folder.json");
    expectRefused("Nowhere", "no such file");
    expectRefused("Folder", "is a folder");
    if (::geteuid() != 0) {  // root reads a file whatever its mode
        world.WriteScene("Locked", R"({"objects": []})");
        // The file is written first and closed to reading afterwards. Its content is a valid
        // scene, so the mode is the one reason left for the refusal.
        std::filesystem::permissions(scenes / "Locked.json", std::filesystem::perms::none);
        expectRefused("Locked", "permission denied");
    }
    // A FIFO would block an ordinary open until something writes to it.
    VELMO_SKIP_IN_WASM(kWasmNoFifos);
    // The mode 0600 lets the test's own user read the pipe, so that its kind and not a missing
    // permission is what gets reported. The step comes last so that a platform without FIFOs still
    // runs the cases above.
    ASSERT_EQ(::mkfifo((scenes / "Pipe.json").c_str(), 0600), 0);
    expectRefused("Pipe", "not a regular file (a FIFO)");
}

// Nesting so deep that a reader recursing over it would run out of stack.
TEST(SceneLoader, NestingBeyondTheLimitsIsRefusedWithItsPlace) {
    // Builds a chain of objects, each the single child of the one before; the innermost has an
    // empty list of children. A level adds two levels of JSON, an object and a list, on top of the
    // two that open the file, so nested(100) is 202 levels deep.
    auto nested = [](int levels) {
        std::string text = R"({"objects": [)";
        for (int i = 0; i < levels; ++i) text += R"({"name": "N", "children": [)";
        for (int i = 0; i < levels; ++i) text += "]}";
        return text + "]}";
    };
    std::string deepPath = "/objects/0";
    // One "/children/0" is added for each step below the first object, so 100 steps lead to the
    // 101st object, which is the first one too deep in nested(101).
    for (int i = 0; i < 100; ++i) deepPath += "/children/0";
    std::string deepList = "[";
    // With the one it starts from this makes 20001 opening brackets and not one closing. The
    // refusal has to come at the depth limit, before the reader meets the missing end of the text.
    for (int i = 0; i < 20000; ++i) deepList += "[";
    // An empty path means that the place is not checked, not that it has to be empty. The scenes
    // are std::string because they are put together at run time.
    struct Case {
        std::string scene;
        std::string path;
        const char* text;
    } cases[] = {
        {nested(10000), "", "nested deeper than 256 levels"},
        {nested(101), deepPath, "objects nest deeper than 100 levels of children"},
        {R"({"objects": [{"name": "A", "position": )" + deepList, "", "nested deeper than 256"},
    };
    TestWorld world;
    // The same scene name is written over for each case, so a load must go by the text now in the
    // file and not by the one before.
    for (const Case& c : cases) {
        world.WriteScene("Deep", c.scene);
        std::vector<ContentError> errors;
        EXPECT_FALSE(world.LoadScene("Deep", &errors));
        ASSERT_FALSE(errors.empty());
        if (!c.path.empty()) {
            EXPECT_EQ(errors[0].jsonPath, c.path);
        }
        EXPECT_NE(errors[0].message.find(c.text), std::string::npos) << errors[0].ToString();
    }
    // The largest depth still allowed, one less than the refused nested(101). This pins the limit
    // from both sides.
    world.WriteScene("Deep", nested(100));
    EXPECT_TRUE(world.LoadScene("Deep"));
}

}  // namespace

namespace {

// Puts a prefab where the loader looks it up by its file name, replacing one already there. The
// stream is a temporary and closes at the end of its statement, so the text is on disk before a
// load can follow.
void WritePrefab(TestWorld& world, const std::string& name, const std::string& json) {
    std::filesystem::create_directories(world.Dir() / "content" / "prefabs");
    std::ofstream(world.Dir() / "content" / "prefabs" / (name + ".json")) << json;
}

TEST(SceneLoaderPrefabs, BuildTheObjectWithOverridesAndAddedParts) {
    TestWorld world;
    WritePrefab(world, "Door", R"({"name": "Door", "tag": "Usable", "position": [1, 0, 0],
        "components": [{"type": "TestTarget"}], "children": [{"name": "Handle"}]})");
    // A prefab built on another prefab: it takes over Door's tag, component and Handle, gives its
    // own name and adds a child.
    WritePrefab(world, "DoubleDoor",
                R"({"prefab": "Door", "name": "DoubleDoor", "children": [{"name": "Second"}]})");
    // The reference says "FridgeDoor" although the prefab calls the object "Door": paths are
    // resolved against the names after overriding.
    world.WriteScene("S", R"({"objects": [
        {"prefab": "Door", "name": "FridgeDoor", "position": [0, 2, 0],
         "components": [{"type": "TestAuthored", "fields": {"target": "FridgeDoor"}}]},
        {"prefab": "DoubleDoor", "children": [{"name": "Third"}]}]})");
    ASSERT_TRUE(world.LoadScene("S"));
    SceneObject* door = world.engine().Find("FridgeDoor");
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(door->tag, "Usable");
    // The override replaces the position as a whole. The prefab's x of 1 is gone and not mixed in
    // with the new y of 2.
    EXPECT_EQ(door->transform.Position(), Vector3(0, 2, 0));
    // TestTarget comes from the prefab and TestAuthored from the scene. That both sit on one
    // object shows that a list of components is added to, not replaced.
    EXPECT_EQ(door->GetComponent<TestAuthored>()->target.Get(), door->GetComponent<TestTarget>());
    EXPECT_NE(world.engine().Find("FridgeDoor/Handle"), nullptr);
    SceneObject* twin = world.engine().Find("DoubleDoor");
    ASSERT_NE(twin, nullptr);
    // One child from each layer, innermost first: Handle from Door, Second from DoubleDoor and
    // Third from the scene.
    ASSERT_EQ(twin->ChildCount(), 3);
    EXPECT_EQ(twin->GetChild(2)->name, "Third");
}

// The parsed prefab is kept between uses and between loads: what one use adds
// or overrides must not show up in another use, in a later load, or stay
// after the prefab file was edited.
TEST(SceneLoaderPrefabs, EachUseAndEachLoadStartsFromThePrefabFile) {
    TestWorld world;
    WritePrefab(world, "Door", R"({"name": "Door", "tag": "Usable",
        "components": [{"type": "TestTarget"}], "children": [{"name": "Handle"}]})");
    // A adds and overrides, while B takes the prefab as it is. B comes after A, so anything A's
    // use wrote into the kept prefab would show in B.
    world.WriteScene("S", R"({"objects": [
        {"prefab": "Door", "name": "A", "tag": "Untagged",
         "components": [{"type": "TestAuthored"}], "children": [{"name": "Knob"}]},
        {"prefab": "Door", "name": "B"}]})");
    for (int load = 0; load < 2; ++load) {
        SCOPED_TRACE("load " + std::to_string(load));
        ASSERT_TRUE(world.LoadScene("S"));
        SceneObject* a = world.engine().Find("A");
        SceneObject* b = world.engine().Find("B");
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(a->tag, "Untagged");
        EXPECT_NE(a->GetComponent<TestAuthored>(), nullptr);
        // Handle from the prefab comes before Knob from the scene. Had the first load left Knob in
        // the kept prefab, the second would count 3 here.
        ASSERT_EQ(a->ChildCount(), 2);
        EXPECT_EQ(a->GetChild(0)->name, "Handle");
        EXPECT_EQ(a->GetChild(1)->name, "Knob");
        EXPECT_EQ(b->tag, "Usable");
        EXPECT_NE(b->GetComponent<TestTarget>(), nullptr);
        EXPECT_EQ(b->GetComponent<TestAuthored>(), nullptr);
        ASSERT_EQ(b->ChildCount(), 1);
        EXPECT_EQ(b->GetChild(0)->name, "Handle");
    }
    // The new text has neither components nor children, so the next load also has to drop what the
    // old one gave. The scene file is left as it was: the edit of the prefab alone must be
    // noticed.
    WritePrefab(world, "Door", R"({"name": "Door", "tag": "Edited"})");
    ASSERT_TRUE(world.LoadScene("S"));
    // B is the one to look at, since A sets its own tag and would read "Untagged" with the old
    // prefab as with the new.
    SceneObject* b = world.engine().Find("B");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->tag, "Edited");
    EXPECT_EQ(b->ChildCount(), 0);
    EXPECT_EQ(b->GetComponent<TestTarget>(), nullptr);
}

// A prefab that goes after a load is reported by the next load of the scene
// with its place, as if that load were the first.
TEST(SceneLoaderPrefabs, APrefabRemovedSinceTheLastLoadIsReported) {
    TestWorld world;
    WritePrefab(world, "Door", R"({"name": "Door", "tag": "Usable"})");
    // Hall comes first so that the prefab is entry 1, and the index in the expected path is not 0
    // by accident.
    world.WriteScene("S", R"({"objects": [{"name": "Hall"}, {"prefab": "Door"}]})");
    ASSERT_TRUE(world.LoadScene("S"));
    // The second load has the kept data to build from, which is the state in which a missing file
    // could go unnoticed.
    ASSERT_TRUE(world.LoadScene("S"));
    std::filesystem::remove(world.Dir() / "content" / "prefabs" / "Door.json");
    std::vector<ContentError> errors;
    EXPECT_FALSE(world.LoadScene("S", &errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].jsonPath, "/objects/1/prefab");
    EXPECT_NE(errors[0].message.find("no such file"), std::string::npos) << errors[0].ToString();
    ASSERT_NE(world.engine().Find("Door"), nullptr);  // the scene before stays
}

// A file that had been left alone when it was read is trusted by its stamp on
// later loads; a write changes the stamp, so the edit is still read.
TEST(SceneLoaderPrefabs, AnEditAfterTheFileSettledIsRead) {
    // Sets the loader's clock for the length of the test. The destructor puts it back even when an
    // ASSERT leaves the test early; the setting is static and would otherwise carry over into
    // later tests.
    struct LaterClock {
        LaterClock() {
            // A clock 60 seconds ahead makes files written a moment ago look as if they had been
            // left alone for a minute, without the test having to wait.
            SceneLoader::SetWallClock([] { return std::time(nullptr) + 60; });
        }
        ~LaterClock() { SceneLoader::SetWallClock(nullptr); }
    } later;
    TestWorld world;
    WritePrefab(world, "Door", R"({"name": "Door", "tag": "Usable"})");
    world.WriteScene("S", R"({"objects": [{"prefab": "Door"}]})");
    ASSERT_TRUE(world.LoadScene("S"));
    ASSERT_TRUE(world.LoadScene("S"));  // from the kept parse
    // "Edited!" has 7 characters and "Usable" 6, so the size of the file changes too, even if both
    // writes fell on the same time stamp.
    WritePrefab(world, "Door", R"({"name": "Door", "tag": "Edited!"})");
    ASSERT_TRUE(world.LoadScene("S"));
    SceneObject* door = world.engine().Find("Door");
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(door->tag, "Edited!");
}

// Files parsed ahead on other threads load as if read by the load itself, and
// a broken one is still reported by the load that needs it, with its place.
TEST(SceneLoaderPrefabs, FilesReadAheadLoadAndReportAsEver) {
    TestWorld world;
    WritePrefab(world, "Door", R"({"name": "Door", "tag": "Usable"})");
    // The value after "tag" is missing, so the text fails to parse when read ahead, before a scene
    // has asked for it.
    WritePrefab(world, "Bent", R"({"name": "Bent", "tag": })");
    world.WriteScene("S", R"({"objects": [{"prefab": "Door"}, {"prefab": "Door", "name": "B"}]})");
    world.WriteScene("Bad", R"({"objects": [{"prefab": "Bent"}]})");
    // The second round starts after reading ahead has been stopped once, which shows that it can
    // be started again.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // The load follows at once, with no wait between, so it has to give the same result
        // however far the reading has come.
        SceneLoader::ReadAhead(world.Dir() / "content");
        ASSERT_TRUE(world.LoadScene("S"));
        ASSERT_NE(world.engine().Find("B"), nullptr);
        EXPECT_EQ(world.engine().Find("Door")->tag, "Usable");
        std::vector<ContentError> errors;
        EXPECT_FALSE(world.LoadScene("Bad", &errors));
        ASSERT_FALSE(errors.empty());
        // The error belongs to the entry that uses the prefab, as the path leads into the scene
        // "Bad" and not into Bent's own text.
        EXPECT_EQ(errors[0].jsonPath, "/objects/0/prefab");
        EXPECT_NE(errors[0].message.find("not valid JSON"), std::string::npos)
            << errors[0].ToString();
        SceneLoader::StopReadingAhead();
    }
}

TEST(SceneLoaderPrefabs, ProblemsNameTheEntryThePrefabAndTheCycle) {
    TestWorld world;
    WritePrefab(
        world, "Broken",
        R"({"name": "B", "components": [{"type": "TestAuthored", "fields": {"levelTime": "x"}}]})");
    WritePrefab(world, "Loop", R"({"prefab": "Loop", "name": "L"})");
    WritePrefab(world, "Huge", R"({"name": "H", "position": [1e400, 0, 0]})");
    // A prefab that holds itself as a child: the nesting counts through children.
    WritePrefab(world, "Nest", R"({"name": "N", "children": [{"prefab": "Nest"}]})");
    // Its components are not a list, so the ones of the prefab below cannot be added to.
    WritePrefab(world, "Cover",
                R"({"prefab": "Broken", "name": "C", "components": {"type": "TestTarget"}})");
    // In a path "<Name>" marks the step into a prefab, and what follows is a place in that prefab.
    // Loop and Nest pass through eight such steps, and the ninth use is refused at its "prefab"
    // key. Huge fails while its file is parsed, so the path stops at the entry using it and the
    // place inside the file stands in the message instead.
    struct Case {
        const char* scene;
        const char* path;
        const char* text;
    } cases[] = {
        {R"({"objects": [{"prefab": "Broken"}]})",
         "/objects/0/<Broken>/components/0/fields/levelTime", "expected a number"},
        {R"({"objects": [{"prefab": "Missing"}]})", "/objects/0/prefab", "cannot read the file"},
        {R"({"objects": [{"prefab": "../scenes/S"}]})", "/objects/0/prefab",
         "expected a prefab name"},
        {R"({"objects": [{"prefab": "Loop"}]})",
         "/objects/0/<Loop>/<Loop>/<Loop>/<Loop>/<Loop>/<Loop>/<Loop>/<Loop>/prefab",
         "nest deeper"},
        {R"({"objects": [{"prefab": "Nest"}]})",
         "/objects/0/<Nest>/children/0/<Nest>/children/0/<Nest>/children/0/<Nest>/children/0/"
         "<Nest>/children/0/<Nest>/children/0/<Nest>/children/0/<Nest>/children/0/prefab",
         "nest deeper"},
        {R"({"objects": [{"prefab": "Cover"}]})", "/objects/0/<Cover>/<Broken>/components",
         "expected a list, got an object"},
        {R"({"objects": [{"prefab": "Huge"}]})", "/objects/0/prefab",
         "Huge.json at /position/0: the number 1e400 is too large"},
    };
    // The path has to match exactly, while the text may be any part of the message.
    for (const Case& c : cases) {
        world.WriteScene("Bad", c.scene);
        std::vector<ContentError> errors;
        EXPECT_FALSE(world.LoadScene("Bad", &errors)) << c.scene;
        ASSERT_FALSE(errors.empty()) << c.scene;
        EXPECT_EQ(errors[0].jsonPath, c.path);
        EXPECT_NE(errors[0].message.find(c.text), std::string::npos) << errors[0].ToString();
    }
}

// Prefabs of prefabs multiply: 8 levels of 10 children each, within the nesting limit, would
// make 11 million objects, and one level more 100 million problems. The load stops at the
// object cap, and tells the first problems and how many more there were.
TEST(SceneLoaderPrefabs, WhatPrefabsMultiplyIntoIsCapped) {
    TestWorld world;
    // Returns an object with ten copies of the given entry as children. The separator is left out
    // before the first copy, since JSON allows no leading comma.
    auto tenOf = [](const std::string& inner) {
        std::string children;
        for (int i = 0; i < 10; ++i) children += (i ? ", " : "") + inner;
        return R"({"name": "P", "children": [)" + children + "]}";
    };
    for (int level = 1; level <= 8; ++level) {
        // Level 8 ends the chain in a plain object and not a ninth prefab, so the nesting limit
        // holds and the number of objects is what stops the load. P1 is used once, P2 ten times
        // and P8 ten million times.
        const std::string below = level == 8
                                      ? R"({"name": "Leaf"})"
                                      : R"({"prefab": "P)" + std::to_string(level + 1) + R"("})";
        WritePrefab(world, "P" + std::to_string(level), tenOf(below));
    }
    // The same, whose leaves are each one prefab past the nesting limit.
    for (int level = 1; level <= 8; ++level) {
        // Here level 8 goes back to Q1, which would be the ninth prefab in the chain, so the
        // nesting limit is broken at each leaf that is reached.
        const std::string below = level == 8
                                      ? R"({"prefab": "Q1"})"
                                      : R"({"prefab": "Q)" + std::to_string(level + 1) + R"("})";
        WritePrefab(world, "Q" + std::to_string(level), tenOf(below));
    }
    world.WriteScene("Many", R"({"objects": [{"prefab": "P1"}]})");
    std::vector<ContentError> errors;
    EXPECT_FALSE(world.LoadScene("Many", &errors));
    // Exactly one: the cap is reported once and not again for the objects that would have
    // followed.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].message.find("more than 100000 objects"), std::string::npos)
        << errors[0].ToString();

    world.WriteScene("TooDeep", R"({"objects": [{"prefab": "Q1"}]})");
    // The same vector is used again, and the count below must not include the error of the first
    // load.
    errors.clear();
    EXPECT_FALSE(world.LoadScene("TooDeep", &errors));
    // The extra entry is the closing one, which tells how many more problems there were; it comes
    // after the listed ones and does not count towards the limit.
    ASSERT_EQ(errors.size(), LoadContext::kMaxErrors + 1);
    EXPECT_NE(errors[0].message.find("prefabs nest deeper than 8"), std::string::npos)
        << errors[0].ToString();
    EXPECT_NE(errors.back().message.find("more problem"), std::string::npos)
        << errors.back().ToString();
    // The number is spelled out here, so this text has to change along with the limit.
    EXPECT_NE(errors.back().message.find("only the first 100 are listed"), std::string::npos)
        << errors.back().ToString();
}

}  // namespace
