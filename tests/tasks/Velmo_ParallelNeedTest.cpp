// The baby's call beside the main chain: it comes once its task point is
// played and its delay has passed, is used like any item, pays its bonus when
// answered, costs a star when ignored or left at the win, waits while the level
// is paused, and the load refuses a call it could not make.

#include "TaskLevelRig.h"
#include "platform/physics/Physics.h"
#include "tasks/Velmo_ParallelNeed.h"

namespace {

// Each level here has two ordinary items, A and B, with the rattle's call running beside them. The
// tests drive it with game time and item uses, and read its state from the need itself and its
// price or bonus from the manager.
class ParallelNeedTest : public TaskLevelRig {
public:
    // A call after the first point, its look a child, solid to be used by.
    static json Call(json fields, json collider = {{"type", "BoxCollider"}}) {
        // With these defaults the call is due from the start of the level: it comes after 1
        // second, waits 5 and pays 70.
        json f = {{"afterPoint", 0},
                  {"delaySeconds", 1.0},
                  {"seconds", 5.0},
                  {"bonusCoins", 70},
                  {"instruction", "She wants her rattle"}};
        // Given keys replace the defaults and the rest stay valid, so a case can break a single
        // field.
        f.update(fields);
        return {{"name", "Rattle"},
                {"position", {0.5, 1.2, 2}},
                {"components", json::array({collider,
                                            {{"type", "MeshRenderer"}},
                                            {{"type", "Velmo_GlowMaterial"}},
                                            {{"type", "Velmo_ParallelNeed"}, {"fields", f}}})},
                {"children", json::array({{{"name", "Look"}}})}};
    }
    void LoadWithCall(json fields = json::object()) {
        Load(json::array({Item("A", "Feader", {-2, 1.2f, 2}), Item("B", "Feader", {3, 1.2f, 2}),
                          Call(fields)}),
             Sequence({"A", "B"}));
    }
    // Looked up on each call because a test may load the level twice, and a reference kept from
    // the first load would not belong to the second.
    Velmo_ParallelNeed& Need() { return *ItemObj("Rattle").GetComponent<Velmo_ParallelNeed>(); }
    // Needs the tag, the visible child and a layer that the aim can hit, as any one missing would
    // leave a call that is unseen or cannot be used. False means that at least one of them is off.
    bool Shown() {
        SceneObject& o = ItemObj("Rattle");
        return o.CompareTag("Usable") && ItemObj("Rattle/Look").ActiveSelf() &&
               o.layer != Physics::kIgnoreRaycastLayer;
    }
};

TEST_F(ParallelNeedTest, ComesAfterItsPointAndDelayAndAnsweringPaysItsBonus) {
    LoadWithCall({{"afterPoint", 1}});
    // Three seconds is well over the 1 second delay, so a delay counted from the level's start
    // would have let the call through already.
    world.RunFor(3.0);
    EXPECT_EQ(Need().Current(), Velmo_ParallelNeed::State::Waiting) << "its point has not come";
    EXPECT_FALSE(Shown());
    EXPECT_FALSE(ItemObj("Rattle").GetComponent<Collider>()->Enabled());
    Use("A");
    // 0.9 s after the use is short of the 1 s delay; the 0.2 s below brings it to 1.1 s and over.
    world.RunFor(0.9);
    EXPECT_EQ(Need().Current(), Velmo_ParallelNeed::State::Waiting) << "within its delay";
    world.RunFor(0.2);
    ASSERT_EQ(Need().Current(), Velmo_ParallelNeed::State::Calling);
    EXPECT_TRUE(Shown());
    EXPECT_EQ(Velmo_ParallelNeed::Calling(), &Need());
    // The main chain's target stays usable beside it.
    EXPECT_EQ(Usable(), (std::vector<std::string>{"B", "Rattle"}));
    // Answering must leave the main chain alone: B is still the target afterwards, and only the
    // bonus changes.
    Use("Rattle");
    EXPECT_EQ(Need().Current(), Velmo_ParallelNeed::State::Answered);
    EXPECT_FALSE(Shown());
    EXPECT_EQ(Velmo_ParallelNeed::Calling(), nullptr);
    EXPECT_EQ(Manager().needBonusCoins, 70);
    EXPECT_EQ(Manager().missedNeeds, 0);
    EXPECT_EQ(Usable(), std::vector<std::string>{"B"});
}

TEST_F(ParallelNeedTest, IgnoredWhenItsTimeRunsOutOrTheLevelIsDoneFirstAndItWaitsWhilePaused) {
    LoadWithCall();
    // The delay takes 1.0 s of this, so 0.2 s of the 5 s wait is gone and 4.8 s are left.
    world.RunFor(1.2);
    ASSERT_EQ(Need().Current(), Velmo_ParallelNeed::State::Calling);
    Manager().PauseGame();
    // Twice the whole wait, so the call would be ignored by now if the pause did not hold its
    // clock.
    world.RunFor(10.0);
    EXPECT_EQ(Need().Current(), Velmo_ParallelNeed::State::Calling) << "the pause stops its wait";
    EXPECT_NEAR(Need().SecondsLeft(), 4.8f, 0.1f);
    Manager().ResumeGame();
    // More than the 4.8 s that were left, so the wait runs out without an answer.
    world.RunFor(5.0);
    EXPECT_EQ(Need().Current(), Velmo_ParallelNeed::State::Ignored);
    EXPECT_FALSE(Shown());
    EXPECT_EQ(Manager().missedNeeds, 1);
    EXPECT_EQ(Manager().needBonusCoins, 0);

    // A wait of 60 s cannot run out here, which leaves the finished level as the only cause for
    // the call being ignored.
    LoadWithCall({{"seconds", 60.0}});
    world.RunFor(1.2);
    ASSERT_EQ(Need().Current(), Velmo_ParallelNeed::State::Calling);
    Use("A");
    Use("B");
    EXPECT_TRUE(Manager().isLevelComplete);
    // The need notices the win in its own update, so it gets a frame after the use that wins.
    world.Frames(1);
    EXPECT_EQ(Need().Current(), Velmo_ParallelNeed::State::Ignored) << "she was left waiting";
    // One and not two: the second load starts the count again.
    EXPECT_EQ(Manager().missedNeeds, 1);
}

TEST_F(ParallelNeedTest, LoadRefusesACallItCouldNotMake) {
    // The level has points 0 and 1, so 2 is the first afterPoint out of range. The last row keeps
    // the fields valid and swaps the collider, since a trigger at this place would be taken for
    // one that ends the level.
    struct Case {
        const char* what;
        json call;
        const char* message;
    } cases[] = {
        {"a point past the level's", Call({{"afterPoint", 2}}), "0 to 1, got 2"},
        {"no wait", Call({{"seconds", 0}}), "a wait above 0 seconds"},
        {"a negative bonus", Call({{"bonusCoins", -5}}), "0 coins or more, got -5"},
        {"nothing to say", Call({{"instruction", ""}}), "what the baby wants"},
        {"a trigger to walk into",
         Call(json::object(), {{"type", "BoxCollider"}, {"fields", {{"isTrigger", true}}}}),
         "wins the level when walked into"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteLevel(json::array({Item("A", "Feader", {-2, 1.2f, 2}),
                                Item("B", "Feader", {3, 1.2f, 2}), c.call}),
                   Sequence({"A", "B"}));
        std::vector<ContentError> errors;
        EXPECT_FALSE(world.LoadScene("GamePlay", &errors));
        // Searches the whole list instead of asking for a single error, so the wanted message may
        // stand among others.
        bool found = false;
        for (const ContentError& e : errors)
            found |= e.message.find(c.message) != std::string::npos;
        EXPECT_TRUE(found) << (errors.empty() ? "no error" : errors[0].ToString());
    }
}

}  // namespace
