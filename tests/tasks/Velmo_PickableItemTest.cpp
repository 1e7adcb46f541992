// The items, used through the first-person use action: the microwave and sink
// sequences end to end, what each kind's handler does, the door guards, and
// the scene structure the load asks of the items.

#include <functional>

#include "TaskLevelRig.h"
#include "platform/animation/Animator.h"
#include "platform/physics/Physics.h"
#include "platform/render/VideoPlayer.h"
#include "tasks/Velmo_GlowMaterial.h"
#include "tasks/Velmo_ObjectRotator.h"

namespace {

// The tests place an item of the wanted kind in a short sequence and use it through the rig. They
// then look at three things: the item itself, what the sequencer made the next target, and whether
// the manager's progress bar and the player's controls changed.
class PickableItemTest : public TaskLevelRig {
public:
    // For doors that carry the Animator themselves; where the door is a child of the item used,
    // its own path must be given.
    Animator& DoorOf(const std::string& item) { return *ItemObj(item).GetComponent<Animator>(); }
    // Steps a frame at a time to count them. The limit of 200 ends the loop if the bar never
    // fills, and the exact check for 1.0 then fails instead of the test hanging. It counts from
    // the moment of the call, not from when the bar started.
    int FramesUntilTheBarIsFull() {
        int frames = 0;
        while (Manager().isProgressBarActive && frames < 200) {
            world.Frames(1);
            ++frames;
        }
        EXPECT_EQ(Obj("Canvas/Panel/Bar").GetComponent<UIImage>()->FillAmount(), 1.0f);
        return frames;
    }
    // A retired item has lost its tag, its highlight component and its place on a layer the aim
    // can hit. Being hidden is not part of it, so a hidden item may still count as not retired.
    bool Retired(const std::string& item) {
        SceneObject& o = ItemObj(item);
        return o.CompareTag("Untagged") && o.layer == Physics::kIgnoreRaycastLayer &&
               !o.GetComponent<Velmo_GlowMaterial>();
    }
    // The door of a fridge or microwave: opens and closes on its bools; the
    // close track ends with an event, as the microwave's does.
    static json Door(const std::string& open, const std::string& close,
                     json events = json::array()) {
        // Each swing takes 0.3 s, between 0 and 90 degrees about y. The events passed in belong to
        // the closing state alone, so opening the door sets nothing off.
        json states =
            json::array({{{"name", "Shut"}},
                         {{"name", "Opening"},
                          {"tracks", json::array({{{"property", "localRotation"},
                                                   {"keys", {{0, 0, 0, 0}, {0.3, 0, 90, 0}}}}})},
                          {"next", "Open"}},
                         {{"name", "Open"}},
                         {{"name", "Closing"},
                          {"tracks", json::array({{{"property", "localRotation"},
                                                   {"keys", {{0, 0, 90, 0}, {0.3, 0, 0, 0}}}}})},
                          {"events", events},
                          {"next", "Closed"}},
                         {{"name", "Closed"}}});
        // Closing starts only from Open, so a test has to let the 0.3 s opening finish before the
        // close bool can move the door. Nothing leads out of Closed.
        json transitions = json::array({{{"from", "Shut"}, {"to", "Opening"}, {"when", open}},
                                        {{"from", "Open"}, {"to", "Closing"}, {"when", close}}});
        return AnimatorOf({open, close}, states, transitions);
    }
};

TEST_F(PickableItemTest, MicrowaveSequenceHidesTheNextTargetUntilTheHeatingIsDone) {
    json door = Item("Door", "MicroOven_Close", {0.8f, 0, 0}, json::array(),
                     json::array({Door("OvenOpen", "OvenClose",
                                       json::array({{{"operation", "OvenClose_Event"}}}))}));
    json slot = Item("Slot", "MicroOven_FoodHoter", {-0.8f, 0, 0},
                     json::array({{{"name", "FoodIn"}, {"active", false}}}));
    // Loaded inactive as the heated food, which must stay out of sight until the bar is full even
    // though it becomes the target earlier.
    json hot = Item("WithFood", "HotFood", {0, 0, 0});
    hot["active"] = false;
    // The door has to be the first child: the food slot looks for the Animator on its parent's
    // first child, and the load refuses the slot otherwise.
    json microwave = Item("Microwave", "MicroOven_Open", {2, 1.2f, 2},
                          json::array({door, slot, hot, {{"name", "EmptyFood"}}}));
    // The two manager fields name the pair that the full bar swaps: EmptyFood is hidden and
    // WithFood shown.
    Load(json::array({microwave}),
         Sequence({"Microwave", "Microwave/Slot", "Microwave/Door", "Microwave/WithFood"}),
         {{"microOven_EmptyFood", "Content/L0/Microwave/EmptyFood"},
          {"microOven_WithFood", "Content/L0/Microwave/WithFood"}});
    // Reading the sounds also clears them, so this drops what the load played and the next call
    // returns only what came after.
    Sounds();

    Use("Microwave");
    EXPECT_TRUE(DoorOf("Microwave/Door").GetBool("OvenOpen"));
    EXPECT_TRUE(Retired("Microwave"));
    EXPECT_EQ(Usable(), std::vector<std::string>{"Slot"});
    EXPECT_EQ(Sounds(), std::vector<std::string>{"oven"});
    // Longer than the 0.3 s opening, so that the door stands in Open and can be closed below.
    world.RunFor(0.5);  // the door swings open

    Use("Microwave/Slot");
    EXPECT_TRUE(ItemObj("Microwave/Slot/FoodIn").ActiveSelf());
    EXPECT_EQ(Usable(), std::vector<std::string>{"Door"});

    // Closing clears one bool and sets the other, and the sequence advances at once. The heating
    // does not start here: it hangs on the event at the end of the closing track.
    Use("Microwave/Door");
    EXPECT_FALSE(DoorOf("Microwave/Door").GetBool("OvenOpen"));
    EXPECT_TRUE(DoorOf("Microwave/Door").GetBool("OvenClose"));
    EXPECT_EQ(Sounds(), std::vector<std::string>{"oven"});
    EXPECT_EQ(Usable(), std::vector<std::string>{"WithFood"}) << "tagged while still hidden";
    EXPECT_FALSE(ItemObj("Microwave/WithFood").ActiveSelf());
    // While this flag is off the sequencer tags the next target without showing it. The full bar
    // turns it on again.
    EXPECT_FALSE(Sequencer().canActiveNextObject);
    EXPECT_FALSE(Manager().isProgressBarActive) << "the bar waits for the door to close";

    // 0.25 s is within the 0.3 s closing track, and the 0.1 s that follows carries it past the
    // end, so the bar's start is pinned to the event.
    world.RunFor(0.25);
    EXPECT_FALSE(Manager().isProgressBarActive) << "the door is still closing";
    world.RunFor(0.1);  // the closing track has ended: OvenClose_Event
    EXPECT_TRUE(Manager().isProgressBarActive);
    // The hand wash and the heating share one progress bar, and this flag tells them apart: true
    // for the sink, false for the oven.
    EXPECT_FALSE(Manager().isHandWashed);
    EXPECT_TRUE(Obj("Canvas/Panel").ActiveSelf());
    EXPECT_FALSE(InputOn());
    EXPECT_FALSE(ItemObj("Microwave/WithFood").ActiveSelf());

    // Only an upper limit, because part of the 0.1 s above has already filled some of the bar. A
    // full run at 0.009 a frame needs 112 steps.
    EXPECT_LE(FramesUntilTheBarIsFull(), 112);
    EXPECT_FALSE(Manager().isProgressBarActive);
    EXPECT_TRUE(ItemObj("Microwave/WithFood").ActiveSelf());
    EXPECT_FALSE(ItemObj("Microwave/EmptyFood").ActiveSelf());
    EXPECT_TRUE(Sequencer().canActiveNextObject);
    EXPECT_EQ(ItemObj("Microwave/WithFood").GetComponent<MeshRenderer>()->materials.size(), 2u)
        << "the target shown late still carries its highlight";

    // The controls return 0.5 s after the bar is full; without this wait the next use would not be
    // taken.
    world.RunFor(0.6);  // controls back
    ASSERT_TRUE(InputOn());
    Use("Microwave/WithFood");
    EXPECT_FALSE(ItemObj("Microwave/WithFood").ActiveSelf());
    EXPECT_TRUE(Manager().isLevelComplete);
}

TEST_F(PickableItemTest, SinkStartsTheHandWashAndAdvancesInTheSameUse) {
    // Unlike the microwave's food, the next target is an ordinary visible item, so nothing has to
    // wait for the bar: the sink tags the feeder while the washing still runs.
    Load(json::array({Item("Sink", "Sink", {-2, 1.0f, 2}), Item("Feeder", "Feader", {2, 1.2f, 2})}),
         Sequence({"Sink", "Feeder"}));
    Use("Sink");
    EXPECT_TRUE(Manager().isHandWashed);
    EXPECT_TRUE(Manager().isProgressBarActive);
    EXPECT_TRUE(Retired("Sink"));
    EXPECT_EQ(Usable(), std::vector<std::string>{"Feeder"}) << "the next point is already set up";
    EXPECT_EQ(Instruction(), "Use the Feeder");
    EXPECT_TRUE(Obj("SinkWater").ActiveSelf());
    EXPECT_FALSE(InputOn());
    EXPECT_FALSE(LookOn());

    // 0.009 a frame, counting the frame of the use when the manager steps after the use action.
    const int frames = FramesUntilTheBarIsFull();
    // 1 / 0.009 is 111.1, so the bar is full at the 112th step. The count here is 111 when the
    // frame of the use already made the first step.
    EXPECT_GE(frames, 111);
    EXPECT_LE(frames, 112);
    EXPECT_FALSE(Obj("SinkWater").ActiveSelf());
    // 0.45 s stays below the 0.5 s delay, and the 0.1 s further down makes it 0.55 s, so the two
    // checks enclose the moment from both sides.
    world.RunFor(0.45);
    EXPECT_FALSE(InputOn()) << "controls come back only 0.5 s of real time after the bar is full";
    EXPECT_TRUE(Obj("Canvas/Panel").ActiveSelf());
    world.RunFor(0.1);
    EXPECT_TRUE(InputOn());
    EXPECT_TRUE(LookOn());
    EXPECT_FALSE(Obj("Canvas/Panel").ActiveSelf());

    Use("Feeder");
    EXPECT_TRUE(Manager().isLevelComplete);
}

// Each kind's handler, used as the middle point of Starter -> X -> Next.
TEST_F(PickableItemTest, EachKindHidesRetiresAndAdvancesAsItsHandlerSays) {
    // The three flags are the item's fate after one use: hidden, retired, and whether the sequence
    // moved on. Children and components give a kind the structure its handler needs, and check
    // looks at effects that belong to that kind alone.
    struct Case {
        const char* kind;
        bool hides;
        bool retires;
        bool advances;
        json children = json::array();
        json components = json::array();
        std::function<void(PickableItemTest&)> check = nullptr;
    };
    // The player is disabled although playOnAwake is set, so it can start only when the handler
    // enables it. Standby is the picture that must go once the video plays.
    const json screen =
        json::array({{{"name", "Screen"},
                      {"components", json::array({{{"type", "VideoPlayer"},
                                                   {"enabled", false},
                                                   {"fields", {{"playOnAwake", true}}}}})},
                      {"children", json::array({{{"name", "Standby"}}})}}});
    const json content = json::array({{{"name", "Inside"}}});
    // The first three kinds are hidden but not retired. Hiding and untagging them is enough to
    // take them out of play, so their layer or highlight may remain.
    const Case cases[] = {
        {"Feader", true, false, true},
        {"DirtyPamper", true, false, true},
        {"CleanPamper", true, false, true},
        {"Baby", false, true, true},
        {"DiningTable", false, true, true},
        {"Food", true, true, true},
        {"BabyPrime", true, true, true},
        {"BabyCot", false, true, true},
        {"TvRemote", true, true, true},
        {"EmptyPlate", true, true, true},
        {"Sandwich", true, true, true},
        {"HotFood", true, true, true},
        {"Fridge", false, true, true},
        {"FoodPlate", true, true, true},
        {"Chicken", true, true, true},
        {"Tv", false, true, true, screen, json::array(),
         [](PickableItemTest& t) {
             VideoPlayer& video = *t.ItemObj("X/Screen").GetComponent<VideoPlayer>();
             EXPECT_TRUE(video.Enabled());
             EXPECT_TRUE(video.IsPlaying());
             EXPECT_FALSE(t.ItemObj("X/Screen/Standby").ActiveSelf());
         }},
        {"EatFood", false, true, true, content, json::array(),
         [](PickableItemTest& t) { EXPECT_FALSE(t.ItemObj("X/Inside").ActiveSelf()); }},
        {"PramBabyPick", false, true, true, content, json::array(),
         [](PickableItemTest& t) { EXPECT_FALSE(t.ItemObj("X/Inside").ActiveSelf()); }},
        {"BabyPick", false, true, true, json::array(), json::array(),
         [](PickableItemTest& t) { EXPECT_FALSE(t.Obj("Baby").ActiveSelf()); }},
        {"CotBabyDroper", false, true, true, json::array(), json::array(),
         [](PickableItemTest& t) { EXPECT_TRUE(t.Obj("Baby").ActiveSelf()); }},
        {"SleepingToy", false, true, true, json::array(),
         json::array({{{"type", "Velmo_ObjectRotator"},
                       {"enabled", false},
                       {"fields", {{"direction", {0, 1, 0}}, {"speed", 2}}}}}),
         [](PickableItemTest& t) {
             // The rotator is loaded disabled, so only the handler can have switched it on. The
             // angle is then read a frame later to show that the toy really turns, about y as its
             // direction says.
             EXPECT_TRUE(t.ItemObj("X").GetComponent<Velmo_ObjectRotator>()->Enabled());
             t.world.Frames(1);
             EXPECT_GT(std::fabs(t.ItemObj("X").transform.LocalEulerAngles().y), 1.0f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // X stands in the middle on purpose. As the first target some kinds, such as DiningTable
        // and EatFood, are not set up at all, and as the last one its use would win instead of
        // tagging Next.
        Load(json::array({Item("Starter", "Feader", {-2, 1.2f, 2}),
                          Item("X", c.kind, {0.5f, 1.2f, 2}, c.children, c.components),
                          Item("Next", "Feader", {3, 1.2f, 2})}),
             Sequence({"Starter", "X", "Next"}));
        // Hidden by hand first, otherwise the check that this kind shows the baby would pass
        // without the handler doing anything.
        if (std::string(c.kind) == "CotBabyDroper") Obj("Baby").SetActive(false);
        Use("Starter");
        Use("X");
        world.Frames(1);  // a retired item's highlight goes at the end of the frame
        EXPECT_EQ(!ItemObj("X").ActiveSelf(), c.hides);
        EXPECT_EQ(Retired("X"), c.retires);
        // The start leaves the index at 1, Starter makes it 2 and X makes it 3. An item that did
        // not advance would leave 2 and remain the target itself.
        EXPECT_EQ(Sequencer().arrayIndex, c.advances ? 3 : 2);
        EXPECT_EQ(Usable(), std::vector<std::string>{c.advances ? "Next" : "X"});
        if (c.retires) {
            // Back from two materials to one: losing the component must also undo what it added to
            // the renderer.
            EXPECT_EQ(ItemObj("X").GetComponent<MeshRenderer>()->materials.size(), 1u)
                << "the highlight is taken off";
        }
        // Runs after the extra frame, so a check sees the scene once the handler's effects have
        // settled.
        if (c.check) c.check(*this);
    }
}

TEST_F(PickableItemTest, DustbinAdvancesFirstAndIsRetiredAfter) {
    // The bin holds points 0 and 1, so the advance made by its own use tags it again. Retiring it
    // has to come after that advance; in the other order the bin would end up tagged and
    // highlighted.
    Load(json::array({Item("Bin", "Dustbin", {0.5f, 1.2f, 2},
                           json::array({{{"name", "Bag"}, {"active", false}}})),
                      Item("Next", "Feader", {3, 1.2f, 2})}),
         Sequence({"Bin", "Bin", "Next"}));
    Use("Bin");
    world.Frames(1);
    EXPECT_TRUE(ItemObj("Bin/Bag").ActiveSelf());
    EXPECT_FALSE(ItemObj("Bin").GetComponent<BoxCollider>()->Enabled());
    EXPECT_EQ(Sequencer().arrayIndex, 2) << "advanced onto the bin's own second point";
    EXPECT_TRUE(Retired("Bin")) << "retired after the advance tagged it again";
    EXPECT_TRUE(Usable().empty());
    EXPECT_EQ(ItemObj("Bin").GetComponent<MeshRenderer>()->materials.size(), 1u);
}

// The front door swings open on its hinge, and the threshold inside it is the
// next target: walking into it wins the level.
TEST_F(PickableItemTest, TheDoorSwingsOpenAndWalkingOntoTheThresholdWinsTheLevel) {
    // The item is the leaf and the Animator is on the hinge above it, so the handler has to reach
    // its parent. The test reads the bool that starts the swing, not the angle.
    json hinge = {{"name", "Hinge"},
                  {"position", {0.5, 0, 2}},
                  {"components", json::array({AnimatorOf({"DoorOpen"})})},
                  {"children", json::array({Item("Leaf", "Door", {0, 1.2f, 0})})}};
    // No Velmo_PickableItem, only a trigger. It is a valid target because it is the last point,
    // and it lies at x = 4, away from the items, so the player does not touch it early.
    json threshold = {
        {"name", "Threshold"},
        {"layer", 2},
        {"position", {4, 0.1, 0}},
        {"components", json::array({{{"type", "BoxCollider"},
                                     {"fields", {{"size", {1, 0.3, 1}}, {"isTrigger", true}}}}})}};
    // The door cannot come first, since the start does not set a Door up; Starter's use is what
    // makes it the target.
    Load(json::array({Item("Starter", "Feader", {-2, 1.2f, 2}), hinge, threshold}),
         Sequence({"Starter", "Hinge/Leaf", "Threshold"}));
    Use("Starter");
    // Drops whatever Starter's use played, so that the list read below holds the door's sound
    // alone.
    Sounds();
    Use("Hinge/Leaf");
    world.Frames(1);
    EXPECT_TRUE(ItemObj("Hinge").GetComponent<Animator>()->GetBool("DoorOpen"));
    EXPECT_TRUE(Retired("Hinge/Leaf"));
    EXPECT_EQ(Sounds(), std::vector<std::string>{"fridge"});
    EXPECT_EQ(Usable(), std::vector<std::string>{"Threshold"});
    // Opening the door only makes the threshold the target; the win has to wait until the player
    // stands on it.
    EXPECT_FALSE(Manager().isLevelComplete);
    // Puts the player straight onto the threshold's x and z. The frames after it give physics time
    // to find the overlap and report it.
    player->transform.SetPosition({4, 0, 0});
    world.Frames(2);
    EXPECT_TRUE(Manager().isLevelComplete);
}

// Heated in one go: the bar runs, the next target (what the heating leaves
// inside) is tagged but hidden until the bar is full, and the microwave's own
// contents stay as they were.
TEST_F(PickableItemTest, TheMicroOvenHeatsInOneGoAndShowsWhatItHeatedWhenTheBarIsFull) {
    // What the heating leaves inside: inactive at first and listed as the point right after the
    // oven, as the load requires for this kind.
    json warm = Item("WarmBottle", "HotFood", {0, 0, 0});
    warm["active"] = false;
    // Points the manager at another hidden object, the one a full bar would show for the microwave
    // with a door. It is there to prove that this kind leaves it alone.
    json manager = {{"microOven_WithFood", "House/WithFood"}};
    json house = {{"name", "House"},
                  {"children", json::array({{{"name", "WithFood"}, {"active", false}}})}};
    Load(json::array({Item("Starter", "Feader", {-2, 1.2f, 2}),
                      Item("Oven", "MicroOven", {0.5f, 1.2f, 2}, json::array({warm})),
                      Item("Next", "Feader", {3, 1.2f, 2})}),
         Sequence({"Starter", "Oven", "Oven/WarmBottle", "Next"}), manager, json::array({house}));
    Use("Starter");
    // A single use does it: the oven retires, the bar starts without any door event, and the
    // bottle is tagged while hidden.
    Use("Oven");
    EXPECT_TRUE(Retired("Oven"));
    EXPECT_TRUE(Manager().isProgressBarActive);
    EXPECT_FALSE(Manager().isHandWashed);
    EXPECT_EQ(Usable(), std::vector<std::string>{"WarmBottle"});
    EXPECT_FALSE(ItemObj("Oven/WarmBottle").ActiveSelf()) << "hidden while it heats";
    EXPECT_FALSE(InputOn());
    // Same limit of 200 frames as the helper above, so a bar that never fills ends in a failed
    // check and not in an endless loop.
    for (int i = 0; i < 200 && Manager().isProgressBarActive; ++i) world.Frames(1);
    EXPECT_TRUE(ItemObj("Oven/WarmBottle").ActiveSelf());
    EXPECT_FALSE(Obj("House/WithFood").ActiveSelf()) << "the microwave's own food stays out";
    // Past the 0.5 s that the controls stay off after the bar is full, so the bottle can be used.
    world.RunFor(0.6);
    EXPECT_TRUE(InputOn());
    Use("Oven/WarmBottle");
    EXPECT_EQ(Usable(), std::vector<std::string>{"Next"});
}

TEST_F(PickableItemTest, DoorOpenersIgnoreUsesWhileClosedAndTheMicrowaveAfterItsFirst) {
    struct Case {
        const char* kind;
        const char* open;
        const char* close;
        const char* sound;
    } cases[] = {{"OpenFridge", "FridgeOpen", "FridgeClose", "fridge"},
                 {"MicroOven_Open", "OvenOpen", "OvenClose", "oven"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // No events are passed, so closing or opening this door starts no heating and the guards
        // are tested alone.
        json door = {{"name", "Door"}, {"components", json::array({Door(c.open, c.close)})}};
        Load(json::array({Item("Opener", c.kind, {0.5f, 1.2f, 2}, json::array({door})),
                          Item("Next", "Feader", {3, 1.2f, 2}),
                          Item("Last", "Feader", {-2, 1.2f, 2})}),
             Sequence({"Opener", "Next", "Last"}));
        // Belongs to this round's level only; the next round loads a new scene and has to fetch it
        // again.
        Animator& animator = *ItemObj("Opener/Door").GetComponent<Animator>();
        Sounds();
        // Sets by hand the flag that a closed door carries. The use must then change nothing: no
        // opening, no sound, and the index stays at 1.
        animator.SetBool(c.close, true);
        Use("Opener");
        EXPECT_EQ(Sequencer().arrayIndex, 1) << "ignored while the door's close flag is set";
        EXPECT_FALSE(animator.GetBool(c.open));
        EXPECT_TRUE(Sounds().empty());

        // With the flag cleared the same item works, which shows that the ignored use did not
        // spend it: the index goes to 2.
        animator.SetBool(c.close, false);
        Use("Opener");
        EXPECT_TRUE(animator.GetBool(c.open));
        EXPECT_EQ(Sequencer().arrayIndex, 2);
        EXPECT_EQ(Sounds(), std::vector<std::string>{c.sound});

        // Made the target again (as a later point of the same door would): only the
        // fridge opens a second time.
        SceneObject& opener = ItemObj("Opener");
        // The first use retired the opener, so its tag and layer are put back by hand to let it be
        // aimed at and used.
        opener.tag = "Usable";
        opener.layer = 0;
        Use("Opener");
        const bool fridge = std::string(c.kind) == "OpenFridge";
        // The fridge advances once more, from 2 to 3, although Next was the target. The microwave
        // remembers its first use and stays at 2.
        EXPECT_EQ(Sequencer().arrayIndex, fridge ? 3 : 2);
    }
}

TEST_F(PickableItemTest, FoodHeaterIsIgnoredWhileTheDoorIsClosedButRemembersTheUse) {
    json door = {{"name", "Door"}, {"components", json::array({Door("OvenOpen", "OvenClose")})}};
    json slot = Item("Slot", "MicroOven_FoodHoter", {0.8f, 0, 0},
                     json::array({{{"name", "FoodIn"}, {"active", false}}}));
    // The microwave is a plain object here, with the door as first child because the slot looks
    // for the Animator there.
    json microwave = {
        {"name", "Microwave"}, {"position", {0, 1.2f, 2}}, {"children", {door, slot}}};
    Load(json::array({microwave, Item("Next", "Feader", {3, 1.2f, 2})}),
         Sequence({"Microwave/Slot", "Next"}));
    // The door counts as closed from this bool alone; no closing has to be played.
    ItemObj("Microwave/Door").GetComponent<Animator>()->SetBool("OvenClose", true);
    Use("Microwave/Slot");
    auto* heater = ItemObj("Microwave/Slot").GetComponent<Velmo_PickableItem>();
    // The use is noted before the door is looked at, so the item counts as interacted even though
    // the food stays hidden and the index stays at 1. A change that moves the guard to the front
    // would alter this.
    EXPECT_TRUE(heater->IsItemInteracted());
    EXPECT_EQ(Sequencer().arrayIndex, 1);
    EXPECT_FALSE(ItemObj("Microwave/Slot/FoodIn").ActiveSelf());
}

TEST_F(PickableItemTest, LoadRefusesItemsWithoutTheStructureTheirHandlerUses) {
    // X gets no children and no extra components, so each kind lacks exactly what its handler
    // would reach for. MicroOven fails for another reason as well: X is the last point, so nothing
    // follows it that could be heated inside.
    struct Case {
        const char* kind;
        const char* message;
    } cases[] = {
        {"Tv", "a VideoPlayer on its first child"},
        {"Dustbin", "a first child to show"},
        {"SleepingToy", "a Velmo_ObjectRotator"},
        {"OpenFridge", "\"FridgeOpen\" and \"FridgeClose\""},
        {"MicroOven_Close", "Animator on itself"},
        {"MicroOven_FoodHoter", "on its parent's first child"},
        {"MicroOven", "what the heating leaves inside"},
        {"Door", "the hinge's Animator on its parent with the bool \"DoorOpen\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // X is the second item, which gives the children/1 in the path looked for below; a valid
        // Starter comes first so that the fault is tied to X.
        WriteLevel(json::array(
                       {Item("Starter", "Feader", {-2, 1.2f, 2}), Item("X", c.kind, {2, 1.2f, 2})}),
                   Sequence({"Starter", "X"}));
        std::vector<ContentError> errors;
        EXPECT_FALSE(world.LoadScene("GamePlay", &errors));
        // Path and message have to match in the same error. Other errors may stand beside it, as a
        // bare item can break more than one rule.
        bool found = false;
        for (const ContentError& e : errors)
            found |= e.jsonPath.find("/children/1/components/3/fields/currentItem") !=
                         std::string::npos &&
                     e.message.find(c.message) != std::string::npos;
        EXPECT_TRUE(found) << (errors.empty() ? "no error" : errors[0].ToString());
    }
}

}  // namespace
