// The top bar's settings sequence, in real time: loading indicator,
// rectangle, interstitial, then the settings screen and the banner; and what
// deactivating the bar does to it.

#include <gtest/gtest.h>

#include "platform/scene/Engine.h"
#include "ui/MenuRig.h"
#include "ui/Velmo_GUIManager.h"
#include "ui/Velmo_TopBar.h"

namespace {

using json = nlohmann::json;
using Strings = std::vector<std::string>;

// The loading field and the button both refer to objects by the bar's name, so a different name
// still gives a bar wired to its own children. The indicator starts inactive, which lets a test
// see it being turned on.
json Bar(const std::string& name) {
    return {
        {"name", name},
        {"components",
         json::array({{{"type", "Velmo_TopBar"}, {"fields", {{"loading", name + "/Loading"}}}}})},
        {"children", json::array({MenuRig::Image("Loading", false),
                                  MenuRig::Button("SettingsButton", name, "Velmo_TopBar",
                                                  "Button_SettingsClicked")})}};
}

json Scene() {
    return json::array({MenuRig::Screen("Main", "VelmoScreen_Plain", "Main", true, true),
                        MenuRig::Screen("Settings", "VelmoScreen_Plain", "Settings", true),
                        Bar("TopBar")});
}

class Velmo_TopBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        rig.Load(Scene());
        // Clears what loading recorded, so each test's events begin with its own first press.
        rig.Events();
    }
    bool Loading() { return rig.At("TopBar/Loading").ActiveSelf(); }
    MenuRig rig;
};

// The frame length used for the timing margins. 1/64 is exact in binary, so multiples of it add no
// rounding error.
constexpr double kFrame = 1.0 / 64;

}  // namespace

TEST(Velmo_TopBarSequence, RunsOnRealTimeAlsoWhenFrozen) {
    for (float scale : {1.0f, 0.0f}) {
        SCOPED_TRACE(scale);
        MenuRig rig;
        rig.Load(Scene());
        rig.Events();
        // At scale 0 game time stands still, so a wait in scaled time would never end and the
        // checks below would fail.
        Time::SetTimeScale(scale);
        const double pressed = rig.Now();
        rig.Click("TopBar/SettingsButton");
        EXPECT_TRUE(rig.At("TopBar/Loading").ActiveSelf());
        // The last steps are due at 2.1 s plus at most three frames, about 2.15 s, so 2.5 s covers
        // the whole sequence.
        rig.world.RunFor(2.5);
        EXPECT_FALSE(rig.At("TopBar/Loading").ActiveSelf());
        EXPECT_EQ(rig.gui().currentScreenName(), VelmoScreenName::Settings);

        // `waits`: the real-time waits before it; each ends at the first frame at or
        // after its moment, so each may add up to a frame.
        const struct {
            const char* what;
            double at;
            int waits;
        } expected[] = {
            {"sound:click", 0.0, 0},         {"haptic:MediumImpact", 0.0, 0},
            {"ad:HideBanner", 0.5, 1},       {"ad:ShowRectangle", 0.5, 1},
            {"ad:ShowInterstitial", 0.8, 2}, {"ad:HideRectangle", 2.1, 3},
            {"show:Settings", 2.1, 3},       {"ad:HideRectangle", 2.1, 3},
            {"ad:ShowBanner", 2.1, 3},
        };
        const std::vector<MenuRig::Event> events = rig.TakeEvents();
        // The count must match before the loop, which uses the same index for both lists.
        ASSERT_EQ(events.size(), std::size(expected));
        for (size_t i = 0; i < events.size(); ++i) {
            EXPECT_EQ(events[i].what, expected[i].what);
            EXPECT_GE(events[i].at - pressed, expected[i].at - 1e-9) << events[i].what;
            // For show:Settings the window runs from 2.1 to 2.1 + 3/64, about 2.147 s; the 1e-9
            // only absorbs floating-point error.
            EXPECT_LE(events[i].at - pressed, expected[i].at + expected[i].waits * kFrame + 1e-9)
                << events[i].what;
        }
    }
}

TEST_F(Velmo_TopBarTest, DeactivatingTheBarStopsTheSequence) {
    rig.Click("TopBar/SettingsButton");
    // One second falls after the interstitial at 0.8 s and before the final steps at 2.1 s, so the
    // bar is hidden during the last wait.
    rig.world.RunFor(1.0);
    Velmo_TopBar::Instance->Hide();
    EXPECT_FALSE(rig.At("TopBar").ActiveSelf());
    rig.world.RunFor(2.0);
    Velmo_TopBar::Instance->Show();
    // Enough time for a sequence that merely paused to finish, so the unchanged screen and event
    // list show that it was stopped for good.
    rig.world.RunFor(2.0);
    EXPECT_EQ(rig.gui().currentScreenName(), VelmoScreenName::Main);
    EXPECT_TRUE(Loading());  // left as it was when the sequence stopped
    EXPECT_EQ(rig.Events(), (Strings{"sound:click", "haptic:MediumImpact", "ad:HideBanner",
                                     "ad:ShowRectangle", "ad:ShowInterstitial"}));
}

TEST_F(Velmo_TopBarTest, ASecondPressShowsTheSettingsScreenOnce) {
    rig.Click("TopBar/SettingsButton");
    // The second press comes inside the first wait of 0.5 s, while the first sequence is still
    // under way.
    rig.world.RunFor(0.25);
    rig.Click("TopBar/SettingsButton");
    rig.world.RunFor(2.5);
    EXPECT_EQ(rig.gui().currentScreenName(), VelmoScreenName::Settings);
    // Main and Settings make two; a second opening stacked on top would make three.
    EXPECT_EQ(rig.gui().StackDepth(), 2);
}

TEST_F(Velmo_TopBarTest, ALaterBarInTheSceneRemovesItself) {
    Velmo_TopBar* first = Velmo_TopBar::Instance.Get();
    ASSERT_NE(first, nullptr);
    SceneObject* second = rig.world.engine().CreateObject("SecondBar");
    second->AddComponent<Velmo_TopBar>();
    rig.world.Frames(1);
    EXPECT_EQ(Velmo_TopBar::Instance.Get(), first);
    EXPECT_EQ(rig.world.engine().FindObjectsOfType<Velmo_TopBar>(true).size(), 1u);
    // A bar of the next scene takes over.
    rig.Load(Scene());
    ASSERT_TRUE(Velmo_TopBar::Instance);
    // The first bar went with its scene, so the old pointer is only compared here and must not be
    // followed.
    EXPECT_NE(Velmo_TopBar::Instance.Get(), first);
}
