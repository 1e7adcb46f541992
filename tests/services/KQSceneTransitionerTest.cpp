// Scene loads behind the transition animation.
#include <gtest/gtest.h>

#include "TestWorld.h"
#include "platform/animation/Animator.h"
#include "platform/ui/UIImage.h"
#include "services/KQSceneTransitioner.h"

namespace {

// A transition object: its animator fades a full-screen "Fade" image out of
// black on entry, and back to black on "start".
std::string Scene(const std::string& marker, int transitioners = 1) {
    std::string objects;
    // Names the objects Transition0, Transition1 and so on, which lets a test tell which one is in
    // charge. A comma goes before each one but the first.
    for (int i = 0; i < transitioners; ++i)
        objects +=
            std::string(i ? ", " : "") + R"({"name": "Transition)" + std::to_string(i) +
            R"(", "children": [{"name": "Fade", "components": [{"type": "UIImage", "fields": {"color": [0, 0, 0, 0]}}]}],
          "components": [
          {"type": "KQSceneTransitioner"},
          {"type": "Animator", "fields": {"updateMode": "UnscaledTime",
            "parameters": [{"name": "start", "kind": "Trigger"}],
            "states": [
              {"name": "Enter", "tracks": [{"object": "Fade", "property": "alpha", "keys": [[0, 1], [0.5, 0]]}]},
              {"name": "Exit", "tracks": [{"object": "Fade", "property": "alpha", "keys": [[0, 0], [0.5, 1]]}]}],
            "transitions": [{"from": "Enter", "to": "Exit", "when": "start"}]}}]})";
    // The marker is an empty object whose name shows which scene is loaded.
    return R"({"objects": [{"name": ")" + marker + R"("}, )" + objects + "]}";
}

// Sets up two scenes that each bring their own transitioner, with frames of 0.1 s. isFirstTime is
// static and outlives a single test, so the constructor raises it again; otherwise the result
// would depend on which tests ran before.
class KQSceneTransitionerTest : public ::testing::Test {
protected:
    KQSceneTransitionerTest() : world(TestWorld::Options{false, 0.1}) {
        KQSceneTransitioner::isFirstTime = true;  // a new run of the app
        world.WriteScene("MainMenu", Scene("InMenu"));
        world.WriteScene("GamePlay", Scene("InGame"));
    }
    ~KQSceneTransitionerTest() override { Time::SetTimeScale(1.0f); }
    Animator* SceneAnimator() {
        // Goes through Instance on each call instead of keeping a pointer, because a load replaces
        // the transitioner together with its animator.
        return KQSceneTransitioner::Instance->Owner().GetComponent<Animator>();
    }
    float Fade() {
        return KQSceneTransitioner::Instance->Owner().GetChild(0)->GetComponent<UIImage>()->color.a;
    }
    TestWorld world;
};

}  // namespace

TEST_F(KQSceneTransitionerTest, TheFirstSceneShowsNoTransition) {
    ASSERT_TRUE(world.LoadScene("MainMenu"));
    ASSERT_TRUE(KQSceneTransitioner::Instance);
    // The Enter state starts at alpha 1, so a running animator would open the first scene in
    // black. Keeping it disabled leaves the image at its authored alpha of 0.
    EXPECT_FALSE(SceneAnimator()->Enabled());
    world.Frames(10);
    EXPECT_EQ(Fade(), 0.0f);  // as authored: the entry fade never ran
    // Loading a scene does not lower the flag; the transitioner's own LoadScene does.
    EXPECT_TRUE(KQSceneTransitioner::isFirstTime);
}

TEST_F(KQSceneTransitionerTest, LoadsOneSecondOfRealTimeLaterEvenWhilePaused) {
    ASSERT_TRUE(world.LoadScene("MainMenu"));
    world.Frames(2);
    Time::SetTimeScale(0.0f);
    KQSceneTransitioner::Instance->LoadScene("GamePlay");
    EXPECT_FALSE(KQSceneTransitioner::isFirstTime);
    // The animator was disabled in this first scene, so LoadScene has to enable it before the
    // trigger can have any effect.
    EXPECT_TRUE(SceneAnimator()->Enabled());
    world.Frames(1);
    EXPECT_EQ(SceneAnimator()->CurrentState(), "Exit");  // "start" fired the fade out
    // The first frame entered Exit at its time 0. Four more frames make 0.4 s of a 0.5 s fade, so
    // alpha is 0.4 / 0.5 = 0.8.
    world.Frames(4);
    EXPECT_NEAR(Fade(), 0.8f, 1e-4);  // on real time, at time scale 0

    // 1 + 4 + 4 = 9 frames. The fade has been complete for a while, but the old scene stays until
    // the full second is over.
    world.Frames(4);  // 0.9 s after LoadScene
    EXPECT_TRUE(world.engine().Find("InMenu"));
    world.Frames(1);  // 1.0 s: the load happens at the end of this frame
    EXPECT_FALSE(world.engine().Find("InMenu"));
    EXPECT_TRUE(world.engine().Find("InGame"));
    EXPECT_EQ(world.engine().ActiveSceneName(), "GamePlay");
}

TEST_F(KQSceneTransitionerTest, ScenesAfterATransitionPlayTheirEntryAnimation) {
    ASSERT_TRUE(world.LoadScene("MainMenu"));
    KQSceneTransitioner* menu = KQSceneTransitioner::Instance.Get();
    menu->LoadScene("GamePlay");
    world.RunFor(1.0);
    ASSERT_TRUE(KQSceneTransitioner::Instance);
    // Compares addresses only. The menu's transitioner went away with its scene, so the old
    // pointer must not be followed after the load.
    EXPECT_NE(KQSceneTransitioner::Instance.Get(), menu);  // the new scene's own
    EXPECT_TRUE(SceneAnimator()->Enabled());
    world.Frames(1);
    EXPECT_EQ(SceneAnimator()->CurrentState(), "Enter");
    // Enter begins at alpha 1 in its first frame, and the five frames below cover its 0.5 s down
    // to 0.
    EXPECT_FLOAT_EQ(Fade(), 1.0f);
    world.Frames(5);
    EXPECT_FLOAT_EQ(Fade(), 0.0f);

    // And so on for every later scene, as the flag stays down for the run.
    KQSceneTransitioner::Instance->LoadScene("MainMenu");
    world.RunFor(1.0);
    EXPECT_TRUE(world.engine().Find("InMenu"));
    EXPECT_TRUE(SceneAnimator()->Enabled());
}

// The first transitioner stays the instance. The second neither replaces it nor removes itself,
// unlike the second copies of the music and quality managers, so both are still found after two
// frames.
TEST_F(KQSceneTransitionerTest, ASecondTransitionerNeitherTakesOverNorLeaves) {
    world.WriteScene("Two", Scene("InTwo", 2));
    ASSERT_TRUE(world.LoadScene("Two"));
    world.Frames(2);
    EXPECT_EQ(KQSceneTransitioner::Instance->Owner().name, "Transition0");
    EXPECT_EQ(world.engine().FindObjectsOfType<KQSceneTransitioner>().size(), 2u);
}

// The first case has no Animator at all. In the second, a parameter named "start" exists but is
// not declared as a Trigger, so the right name alone is not enough.
TEST_F(KQSceneTransitionerTest, NeedsAnAnimatorWithAStartTrigger) {
    const struct {
        const char* components;
        const char* message;
    } cases[] = {
        {R"([{"type": "KQSceneTransitioner"}])", "has none"},
        {R"([{"type": "KQSceneTransitioner"}, {"type": "Animator", "fields": {"parameters": [{"name": "start"}]}}])",
         "trigger parameter \"start\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.components);
        world.WriteScene("Bad", std::string(R"({"objects": [{"name": "T", "components": )") +
                                    c.components + "}]}");
        std::vector<ContentError> errors;
        EXPECT_FALSE(world.LoadScene("Bad", &errors));
        // Exactly one error per case, placed on the transitioner rather than on the Animator, as
        // it is the transitioner that has the requirement.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].jsonPath, "/objects/0/components/0");
        EXPECT_NE(errors[0].message.find(c.message), std::string::npos) << errors[0].message;
    }
}
