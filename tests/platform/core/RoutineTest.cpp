// Timed routines: their waits against the two clocks, and how they end.

#include <gtest/gtest.h>

#include "TestWorld.h"
#include "platform/scene/Engine.h"
#include "platform/scene/TypeBuilder.h"

namespace {

// Checks how coroutine routines and calls by name behave on a component as the test world steps
// through frames. The component's routines suspend on different waits and leave their progress in
// shared counters, which the tests read between steps. Frame counts are chosen to land just before
// and exactly on a deadline, so a wait that ends one frame early or late fails. Other tests stop a
// routine by handle, deactivation or destruction, then run past its deadline to show that nothing
// more happens.
class TestWaiter : public Component {
public:
    // Shared by the routines and the named operation, so a test that needs separate counts puts a
    // second waiter in the world.
    int steps = 0;
    double resumedAt = -1.0;
    uint64_t resumedFrame = 0;

    Routine Real(double s) {
        ++steps;
        co_await WaitForSecondsRealtime(s);
        ++steps;
        resumedAt = Time::RealTime();
    }
    Routine Game(double s) {
        co_await WaitForSeconds(s);
        ++steps;
        resumedAt = Time::GameTime();
    }
    Routine Frames() {
        for (;;) {
            co_await NextFrame();
            ++steps;
            resumedFrame = Time::FrameCount();
        }
    }
    Routine EndOfFrame() {
        co_await WaitForEndOfFrame();
        ++steps;
        resumedFrame = Time::FrameCount();
    }
    Routine StopsOwnObject() {
        co_await NextFrame();
        // Deactivation does not unwind the running coroutine: the next increment still happens,
        // but the one after the second wait must not.
        Owner().SetActive(false);
        ++steps;  // runs on to its next wait
        co_await NextFrame();
        ++steps;
    }
    // Restarts itself each second, as the game's countdown does.
    Routine Ticker() {
        co_await WaitForSecondsRealtime(1.0);
        ++steps;
        // Each pass starts a fresh coroutine, which runs at once to its own wait before this one
        // finishes.
        if (steps < kTickerLimit) StartRoutine(Ticker());
    }
    static constexpr int kTickerLimit = 1000;  // far beyond what a test runs
    void HidGoText() { ++steps; }
    // Invoke and SendMessage look the operation up by this string, so it must match the names used
    // in the tests.
    static void Reflect(TypeBuilder<TestWaiter>& t) { t.Op("HidGoText", &TestWaiter::HidGoText); }
};
VELMO_REGISTER_COMPONENT(TestWaiter);

class Routines : public ::testing::Test {
protected:
    void SetUp() override { waiter = world.engine().CreateObject("W")->AddComponent<TestWaiter>(); }
    TestWorld world;
    TestWaiter* waiter = nullptr;
};

TEST_F(Routines, RunSynchronouslyUpToTheFirstWait) {
    waiter->StartRoutine(waiter->Real(1.0));
    EXPECT_EQ(waiter->steps, 1);
}

TEST_F(Routines, RealTimeWaitIgnoresTimeScaleGameTimeWaitDoesNot) {
    Time::SetTimeScale(0.0f);
    TestWaiter* gameWaiter = world.engine().CreateObject("G")->AddComponent<TestWaiter>();
    waiter->StartRoutine(waiter->Real(1.0));
    gameWaiter->StartRoutine(gameWaiter->Game(0.5));
    // At 60 frames a second, 59 frames make about 0.983 s, just short of the 1 s wait; the next
    // frame completes it.
    world.Frames(59);
    EXPECT_EQ(waiter->steps, 1);
    world.Frames(1);
    EXPECT_EQ(waiter->steps, 2);
    EXPECT_NEAR(waiter->resumedAt, 1.0, 1.0 / 60.0 + 1e-9);
    world.RunFor(5.0);
    EXPECT_EQ(gameWaiter->steps, 0) << "game time stands still at time scale 0";
    Time::SetTimeScale(1.0f);
    world.RunFor(0.51);
    EXPECT_EQ(gameWaiter->steps, 1);
}

TEST_F(Routines, ExactOneSecondWaitResumesOnTheSixtiethFrame) {
    world.Frames(3);  // the wait starts mid-run, not at time 0
    waiter->StartRoutine(waiter->Real(1.0));
    world.Frames(59);
    EXPECT_EQ(waiter->steps, 1);
    world.Frames(1);
    EXPECT_EQ(waiter->steps, 2);
}

TEST_F(Routines, SelfRestartingTickerTicksOncePerSecond) {
    waiter->StartRoutine(waiter->Ticker());
    world.RunFor(10.0);
    // A wait that slipped to a 61st frame would show here: 600 frames / 61 gives only 9 ticks.
    EXPECT_EQ(waiter->steps, 10);
}

TEST_F(Routines, OneFrameAndEndOfFrameWaits) {
    world.Frames(1);
    waiter->StartRoutine(waiter->Frames());
    EXPECT_EQ(waiter->steps, 0);
    world.Frames(3);
    EXPECT_EQ(waiter->steps, 3);
    // Started after frame 1, the routine resumes in frames 2, 3 and 4.
    EXPECT_EQ(waiter->resumedFrame, 4u);

    TestWaiter* eof = world.engine().CreateObject("E")->AddComponent<TestWaiter>();
    eof->StartRoutine(eof->EndOfFrame());
    world.Frames(1);
    EXPECT_EQ(eof->steps, 1);
    EXPECT_EQ(eof->resumedFrame, 5u) << "resumed at the end of the very next frame";
}

TEST_F(Routines, StopByHandle) {
    RoutineHandle h = waiter->StartRoutine(waiter->Real(1.0));
    EXPECT_TRUE(h.IsRunning());
    waiter->StopRoutine(h);
    EXPECT_FALSE(h.IsRunning());
    world.RunFor(2.0);
    EXPECT_EQ(waiter->steps, 1);
}

TEST_F(Routines, EndOnDeactivateAndOnDestroy) {
    RoutineHandle a = waiter->StartRoutine(waiter->Real(1.0));
    waiter->Owner().SetActive(false);
    EXPECT_FALSE(a.IsRunning());
    waiter->Owner().SetActive(true);
    world.RunFor(2.0);
    EXPECT_EQ(waiter->steps, 1) << "reactivation does not bring the routine back";

    RoutineHandle b = waiter->StartRoutine(waiter->Real(1.0));
    Destroy(&waiter->Owner());
    // The waiter pointer must not be used from here on; only the handle is still queried.
    world.Frames(1);
    EXPECT_FALSE(b.IsRunning());
    world.RunFor(2.0);  // a resumed routine of a destroyed component would be a use after free
}

TEST_F(Routines, RoutineThatDeactivatesItsObjectEndsAtItsNextWait) {
    RoutineHandle h = waiter->StartRoutine(waiter->StopsOwnObject());
    world.Frames(3);
    // The first frame deactivates the object and counts 1; the two further frames would expose a
    // resumed second wait by counting 2.
    EXPECT_EQ(waiter->steps, 1);
    EXPECT_FALSE(h.IsRunning());
}

TEST_F(Routines, NotStartedOnAnInactiveObject) {
    waiter->Owner().SetActive(false);
    RoutineHandle h = waiter->StartRoutine(waiter->Real(1.0));
    EXPECT_FALSE(h.IsRunning());
    // Real counts before its first wait, so 0 shows that creating the coroutine runs none of its
    // body.
    EXPECT_EQ(waiter->steps, 0);
}

TEST_F(Routines, DelayedCallByNameRunsOnGameTimeAndCanBeCancelled) {
    waiter->Invoke("HidGoText", 0.5f);
    EXPECT_TRUE(waiter->IsInvoking("HidGoText"));
    world.Frames(29);
    EXPECT_EQ(waiter->steps, 0);
    world.Frames(1);
    EXPECT_EQ(waiter->steps, 1);
    EXPECT_FALSE(waiter->IsInvoking("HidGoText"));

    Time::SetTimeScale(0.0f);
    waiter->Invoke("HidGoText", 0.5f);
    world.RunFor(2.0);
    EXPECT_EQ(waiter->steps, 1) << "a delayed call waits on game time";
    waiter->CancelInvoke("HidGoText");
    Time::SetTimeScale(1.0f);
    // Game time now passes the 0.5 s delay, so a call that survived the cancel would raise the
    // count to 2.
    world.RunFor(1.0);
    EXPECT_EQ(waiter->steps, 1);

    world.ClearLog();
    waiter->Invoke("NoSuchOperation", 0.1f);
    // No frame runs in between, so the unknown name is reported by Invoke itself, not when the
    // delay ends.
    EXPECT_TRUE(world.LogContains("NoSuchOperation"));
}

TEST_F(Routines, ByNameMessageReachesEveryComponentThatHasTheOperation) {
    auto* second = waiter->Owner().AddComponent<TestWaiter>();
    waiter->Owner().SendMessage("HidGoText");
    waiter->Owner().SendMessage("Unknown");  // nothing to call, nothing happens
    EXPECT_EQ(waiter->steps, 1);
    EXPECT_EQ(second->steps, 1);
    waiter->Owner().SetActive(false);
    waiter->Owner().SendMessage("HidGoText");
    EXPECT_EQ(waiter->steps, 1) << "no message to an inactive object";
}

}  // namespace
