// The task sequence, played through the first-person use action: the feeder
// example from start to win, what the start leaves alone, footstep markers,
// the reset of stale targets, and the tables the load refuses.

#include "TaskLevelRig.h"
#include "VelmoRun.h"
#include "WasmSkip.h"
#include "platform/animation/Animator.h"
#include "progress/Velmo_AppDataManager.h"
#include "tasks/Velmo_BabyController.h"

namespace {

// Tests of the sequencer build a level from JSON through the rig, use items as the player would,
// and then compare its index, tags, highlight and instruction with the table they wrote. Cases
// that expect a refusal write the level and call LoadScene themselves, so that they can read the
// error list.
class LevelHandlerTest : public TaskLevelRig {
protected:
    // A highlighted item shows up as a second material on its MeshRenderer, so 2 means highlighted
    // and 1 means plain. The renderer is dereferenced unchecked, so the item named must have one.
    size_t Materials(const std::string& item) {
        return ItemObj(item).GetComponent<MeshRenderer>()->materials.size();
    }
};

TEST_F(LevelHandlerTest, FeederExampleEndsInAWinWithTheBabyHoldingTheFeeder) {
    // Two points need three entries in each state table. Entry 0 belongs to the start, entry 1 to
    // the use of the feeder and entry 2 to the use that wins. So PlayerFeaderPick fills the hand
    // after the first use, and PlayerFeaderDrop empties it at the win while BabyFeaderPick gives
    // the baby the feeder.
    Load(json::array({Item("Feeder", "Feader", {2, 1.2f, 2})}),
         Sequence({"Feeder", "/Baby"},
                  {{"playerItemState", {"Null", "PlayerFeaderPick", "PlayerFeaderDrop"}},
                   {"babyItemState", {"Null", "Null", "BabyFeaderPick"}},
                   {"babyStae", {"Idle", "Idle", "Feeding"}}}));
    EXPECT_EQ(Usable(), std::vector<std::string>{"Feeder"});
    EXPECT_EQ(Instruction(), "Use the Feeder");
    EXPECT_EQ(Materials("Feeder"), 2u) << "the first target is highlighted from the start";
    // The index runs one ahead of the target: the start has already taken point 0, so 1 means that
    // the feeder is waiting to be used.
    EXPECT_EQ(Sequencer().arrayIndex, 1);

    // Aimed at the baby, which is not the target yet: nothing happens.
    UseItem(Obj("Baby"));
    EXPECT_EQ(Sequencer().arrayIndex, 1);

    // The item that was just used must be hidden and untagged in the same step that tags the next
    // one, otherwise two objects would answer as usable.
    Use("Feeder");
    EXPECT_FALSE(ItemObj("Feeder").ActiveSelf()) << "the room's feeder goes into the hand";
    EXPECT_TRUE(Obj("Player/Camera/Hands/HandFeeder").ActiveSelf());
    EXPECT_EQ(Usable(), std::vector<std::string>{"Baby"}) << "the hidden feeder is untagged too";
    EXPECT_EQ(Instruction(), "Use the Baby");
    EXPECT_EQ(Sequencer().arrayIndex, 2);

    UseItem(Obj("Baby"));
    // The last entry (index N) is applied on the way to the win.
    EXPECT_FALSE(Obj("Player/Camera/Hands/HandFeeder").ActiveSelf());
    EXPECT_TRUE(Obj("Baby/BabyFeeder").ActiveSelf());
    EXPECT_TRUE(Obj("Baby").GetComponent<Animator>()->GetBool("isDrinkingMilk"));
    EXPECT_TRUE(Manager().isLevelComplete);
    // With both points taken the index stays at 2 and the sequencer closes itself through
    // canGotoNext, so a further advance cannot run beyond the tables.
    EXPECT_FALSE(Sequencer().canGotoNext);
    EXPECT_TRUE(Usable().empty()) << "no further item is tagged";
    EXPECT_EQ(Obj("Baby").layer, 2);
    EXPECT_EQ(Sequencer().arrayIndex, 2);
}

TEST_F(LevelHandlerTest, DoorTableAndEatFoodAreNotSetUpAsTheFirstTargetButAreLater) {
    // Each item hangs from a hinge, as a door's must.
    auto hinged = [](json item) {
        // The Animator sits on the parent because a Door item drives its hinge, not itself. The
        // load refuses a Door whose parent lacks the DoorOpen bool.
        return json{{"name", "Hinge"},
                    {"components", json::array({AnimatorOf({"DoorOpen"})})},
                    {"children", json::array({item})}};
    };
    for (const char* kind : {"Door", "DiningTable", "EatFood", "Feader"}) {
        SCOPED_TRACE(kind);
        // Feader is the control case: it shows what a full set-up of the first target looks like,
        // against three kinds that the start passes over.
        const bool setUp = std::string(kind) == "Feader";
        json first = Item("First", kind, {2, 1.2f, 2}, json::array({{{"name", "Plate"}}}));
        // Loaded inactive, so that being active afterwards can only come from the start. For
        // Feader the start shows the item, tags it and adds the second material; for the other
        // three it stays hidden, untagged and with one material.
        first["active"] = false;
        Load(json::array({hinged(first), Item("Feeder", "Feader", {-2, 1.2f, 2})}),
             Sequence({"Hinge/First", "Feeder"}));
        EXPECT_EQ(ItemObj("Hinge/First").CompareTag("Usable"), setUp);
        EXPECT_EQ(ItemObj("Hinge/First").ActiveSelf(), setUp);
        EXPECT_EQ(Materials("Hinge/First"), setUp ? 2u : 1u);
        EXPECT_EQ(Sequencer().arrayIndex, 1) << "the first point is taken either way";

        // The same kind now stands at point 1 and is reached by an advance instead of the start.
        // Here the exception no longer holds: each kind gets its tag and its highlight.
        Load(json::array(
                 {Item("Feeder", "Feader", {-2, 1.2f, 2}),
                  hinged(Item("Later", kind, {2, 1.2f, 2}, json::array({{{"name", "Plate"}}})))}),
             Sequence({"Feeder", "Hinge/Later"}));
        Use("Feeder");
        EXPECT_EQ(Usable(), std::vector<std::string>{"Later"});
        EXPECT_EQ(Materials("Hinge/Later"), 2u);
    }
}

TEST_F(LevelHandlerTest, FootstepMarkersFollowThePreferenceAndTheList) {
    // A marker is shown only when the preference is 1 and the table lists markers. Either one
    // missing leaves the three steps hidden, which is why two of the rows expect nothing at all.
    struct Case {
        int preference;
        bool markers;
        bool shown;
    } cases[] = {{1, true, true}, {0, true, false}, {1, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("preference " + std::to_string(c.preference) +
                     (c.markers ? ", markers" : ", no markers"));
        // Set before the load, because the marker of the first point is already checked before any
        // item has been used.
        Velmo_AppDataManager::SHOW_FOOTSTEP(c.preference);
        json items = json::array();
        json steps = json::array();
        for (int i = 0; i < 3; ++i) {
            // The items stand at x = -2, 0 and 2, apart from each other, so that aiming at one
            // does not meet its neighbour.
            items.push_back(Item("Item" + std::to_string(i), "Feader", {2.0f * i - 2, 1.2f, 2}));
            // Markers are loaded inactive, so one that is active was switched on by the sequencer.
            items.push_back({{"name", "Step" + std::to_string(i)}, {"active", false}});
            // Marker paths are spelled out from the scene root, while the points passed to
            // Sequence are named relative to the level's content.
            steps.push_back("Content/L0/Step" + std::to_string(i));
        }
        Load(items, Sequence({"Item0", "Item1", "Item2"},
                             {{"footSteps", c.markers ? steps : json::array()}}));
        for (int point = 0; point < 3; ++point) {
            // Looks at the three markers at each point, so that one left on from the previous
            // point fails as surely as one that never came on.
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(ItemObj("Step" + std::to_string(k)).ActiveSelf(), c.shown && k == point)
                    << "marker " << k << " at point " << point;
            // Only two uses for three points: the third would win the level, and there is no
            // marker after it to look at.
            if (point < 2) Use("Item" + std::to_string(point));
        }
        EXPECT_FALSE(world.LogContains("footstep")) << "an empty list is not a fault";
    }
}

TEST_F(LevelHandlerTest, EveryAdvanceResetsStaleTargets) {
    Load(json::array({Item("A", "Feader", {-2, 1.2f, 2}), Item("B", "Feader", {0.5f, 1.2f, 2}),
                      Item("C", "Feader", {3, 1.2f, 2})}),
         Sequence({"A", "B", "C"}));
    // Set after the load, when the start has already tagged A. Using A must clear this tag as well
    // as A's own, or C would be listed beside B.
    ItemObj("C").tag = "Usable";  // left over, as a stray scene binding might leave it
    Use("A");
    EXPECT_EQ(Usable(), std::vector<std::string>{"B"});
    EXPECT_EQ(Instruction(), "Use the B");
}

// Bad tables are refused by the load with the file and the place; the game never starts them.
TEST_F(LevelHandlerTest, LoadRefusesTablesOfTheWrongSize) {
    // The level below has N = 2 points. Items and instructions need N entries, the state tables N
    // + 1 = 3, since the last entry is applied at the win, and footsteps either N or none. The
    // start index may run from 0 to N - 1 = 1. Each row breaks one of these rules and leaves the
    // other fields as Sequence made them.
    struct Case {
        const char* what;
        json fields;
        const char* path;
        const char* message;
    } cases[] = {
        {"instructions short",
         {{"instructionText", {"only one"}}},
         "fields/instructionText",
         "at least 2 entries"},
        {"hand table N long",
         {{"playerItemState", {"Null", "Null"}}},
         "fields/playerItemState",
         "at least 3 entries"},
        {"item table short", {{"babyItemState", {"Null"}}}, "fields/babyItemState", "at least 3"},
        {"mood table short", {{"babyStae", json::array()}}, "fields/babyStae", "at least 3"},
        {"footsteps neither N nor none",
         {{"footSteps", {"Floor"}}},
         "fields/footSteps",
         "2 footstep markers"},
        {"first item not an item",
         {{"interactable_ItemsList", {"Floor", "Content/L0/B"}}},
         "fields/interactable_ItemsList/0",
         "has no Velmo_PickableItem"},
        {"items short",
         {{"interactable_ItemsList", {"Content/L0/A"}}},
         "fields/interactable_ItemsList",
         "at least 2 entries"},
        {"no points", {{"totalPointNumber", 0}}, "fields/totalPointNumber", "at least 1"},
        {"start past the end", {{"arrayIndex", 2}}, "fields/arrayIndex", "from 0 to 1"},
        {"unknown mood",
         {{"babyStae", {"Idle", 42, "Idle"}}},
         "fields/babyStae/1",
         "unknown state 42"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // WriteLevel leaves the loading to the test, so that the refusal can be read from
        // LoadScene's result and its errors.
        WriteLevel(
            json::array({Item("A", "Feader", {-2, 1.2f, 2}), Item("B", "Feader", {2, 1.2f, 2})}),
            Sequence({"A", "B"}, c.fields));
        std::vector<ContentError> errors;
        EXPECT_FALSE(world.LoadScene("GamePlay", &errors));
        // One broken field must give one error, not a trail of follow-on faults. The assertion
        // also guards the errors[0] reads below, which would run off an empty list.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].file.find("GamePlay.json"), std::string::npos);
        EXPECT_NE(errors[0].jsonPath.find(c.path), std::string::npos) << errors[0].ToString();
        EXPECT_NE(errors[0].message.find(c.message), std::string::npos) << errors[0].ToString();
    }
}

// Every point has something that moves the level on, and every footstep
// marker stands on the waypoint nearest its own item.
TEST_F(LevelHandlerTest, LoadRefusesPointsNothingMovesOnAndMarkersAwayFromTheirItems) {
    // A trigger collider without a Velmo_PickableItem: it cannot be used, only walked into. That
    // is accepted as a target, but only at the last point, because walking into it wins the level.
    const json trigger = {
        {"name", "T"},
        {"position", {0, 0.1, 4}},
        {"components",
         json::array({{{"type", "BoxCollider"}, {"fields", {{"isTrigger", true}}}}})}};
    // Markers share z = 1 with the waypoints, so x alone decides which waypoint one stands on:
    // Near at -2 is on W1, Far at 2 is on W2.
    auto marker = [](const char* name, float x) {
        return json{{"name", name}, {"active", false}, {"position", {x, 0.01, 1}}};
    };
    // Item A at (-2, 2) is 1 away from W1 and about 4.1 from W2, and B is the mirror image.
    // Nearest is therefore clear for both items.
    const json waypoints = {
        {"name", "Waypoints"},
        {"children", json::array({{{"name", "W1"},
                                   {"position", {-2, 0, 1}},
                                   {"components", json::array({{{"type", "NavWaypoint"}}})}},
                                  {{"name", "W2"},
                                   {"position", {2, 0, 1}},
                                   {"components", json::array({{{"type", "NavWaypoint"}}})}}})}};
    const json items =
        json::array({Item("A", "Feader", {-2, 1.2f, 2}), Item("B", "Feader", {2, 1.2f, 2}), trigger,
                     marker("Near", -2), marker("Far", 2)});
    // In the case with a marker away from its item, both entries name Near. Entry 0 is right for
    // A, but entry 1 belongs to B, whose nearest waypoint is W2, so the error must point at index
    // 1 and name the place expected.
    struct Case {
        const char* what;
        std::vector<std::string> points;
        std::vector<std::string> markers;
        const char* path;  // empty: the level loads
        const char* message;
    } cases[] = {
        {"a later item without a kind",
         {"A", "/Floor"},
         {},
         "fields/interactable_ItemsList/1",
         "'Floor' has no Velmo_PickableItem and is no trigger to walk into"},
        {"a walk-in trigger before the last point",
         {"A", "T", "B"},
         {},
         "fields/interactable_ItemsList/1",
         "can only be the last task point (2), not point 1"},
        {"a walk-in trigger last", {"A", "T"}, {}, "", ""},
        {"a marker away from its item",
         {"A", "B"},
         {"Content/L0/Near", "Content/L0/Near"},
         "fields/footSteps/1",
         "stands at (-2.00, 1.00), away from its item 'Content/L0/B': expected it on "
         "Waypoints/W2 (2.00, 1.00)"},
        {"markers by their items", {"A", "B"}, {"Content/L0/Near", "Content/L0/Far"}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        json extra = json::object();
        // An empty list adds no footSteps field, so the cases about points are judged without
        // markers.
        if (!c.markers.empty()) extra["footSteps"] = c.markers;
        // The waypoints are passed apart from the items and land at the scene root, which is why
        // the message calls one Waypoints/W2 without the Content/L0 prefix.
        WriteLevel(items, Sequence(c.points, extra), json::object(), json::array({waypoints}));
        std::vector<ContentError> errors;
        const bool loaded = world.LoadScene("GamePlay", &errors);
        if (std::string(c.path).empty()) {
            EXPECT_TRUE(loaded) << (errors.empty() ? "" : errors[0].ToString());
            continue;
        }
        EXPECT_FALSE(loaded);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].jsonPath.find(c.path), std::string::npos) << errors[0].ToString();
        EXPECT_NE(errors[0].message.find(c.message), std::string::npos) << errors[0].ToString();
    }
}

TEST_F(LevelHandlerTest, CheckContentReportsABadTable) {
    VELMO_SKIP_IN_WASM(kWasmNoProcesses);
    // The mood table has two entries where two points need three, the same kind of fault as in the
    // load test, now seen through the command line.
    WriteLevel(json::array({Item("A", "Feader", {-2, 1.2f, 2}), Item("B", "Feader", {2, 1.2f, 2})}),
               Sequence({"A", "B"}, {{"babyStae", {"Idle", "Idle"}}}));
    const VelmoRun run =
        RunVelmo("--check-content --content " + (world.Dir() / "content").string());
    const std::string& out = run.out;
    // A bad table must reach the exit status as well as the text, so that a script calling the
    // check can stop on it.
    EXPECT_EQ(run.status, 1) << out;
    EXPECT_NE(out.find("FAIL"), std::string::npos) << out;
    EXPECT_NE(out.find("GamePlay.json"), std::string::npos) << out;
    EXPECT_NE(out.find("/components/0/fields/babyStae"), std::string::npos) << out;
}

// A sequencer made in code skips the load's checks: short tables are skipped and logged.
TEST(LevelHandlerRunTime, ShortTablesAreSkippedAndLoggedNotReadPastTheirEnd) {
    TestWorld world;
    SceneObject* item = world.engine().CreateObject("Item");
    item->AddComponent<Velmo_PickableItem>();
    auto* sequence = world.engine().CreateObject("Level")->AddComponent<Velmo_LevelHandler>();
    // Three points, but the item list ends after two with a null second entry, and only one marker
    // is given. Point 1 thus meets a null item and point 2 lies beyond the list.
    sequence->totalPointNumber = 3;
    sequence->interactable_ItemsList = {item, nullptr};
    sequence->footSteps = {world.engine().CreateObject("Step")};
    // One frame lets the sequencer start and take point 0, which has a real item and marker.
    world.Frames(1);
    EXPECT_TRUE(item->CompareTag("Usable"));
    // Two points are left after the start, so the first two calls bring the index from 1 to 3. The
    // other two find nothing to take and must leave it there.
    for (int i = 0; i < 4; ++i) sequence->GotoNextPoint();
    EXPECT_TRUE(world.LogContains("no item for task point 1"));
    EXPECT_TRUE(world.LogContains("no footstep marker for task point 1"));
    EXPECT_EQ(sequence->arrayIndex, 3);
    EXPECT_FALSE(sequence->canGotoNext);
}

}  // namespace
