// The bottom bar: settings at once with no advert, and the store search.

#include <gtest/gtest.h>

#include "platform/scene/Engine.h"
#include "ui/MenuRig.h"
#include "ui/Velmo_BottomBar.h"
#include "ui/Velmo_GUIManager.h"

namespace {

using json = nlohmann::json;
using Strings = std::vector<std::string>;

// Builds two screens and the bar with its two buttons. The given fields go straight into the bar's
// component, so an empty object leaves that component's own defaults in force.
json Scene(json barFields = json::object()) {
    const char* kBar = "Velmo_BottomBar";
    json bar = {
        {"name", "BottomBar"},
        {"components", json::array({{{"type", kBar}, {"fields", barFields}}})},
        {"children",
         json::array({MenuRig::Button("Settings", "BottomBar", kBar, "Button_SettingsClicked"),
                      MenuRig::Button("More", "BottomBar", kBar, "Button_MoreGameClicked")})}};
    return json::array({MenuRig::Screen("Main", "VelmoScreen_Plain", "Main", true, true),
                        MenuRig::Screen("Settings", "VelmoScreen_Plain", "Settings", true), bar});
}

}  // namespace

TEST(Velmo_BottomBar, ButtonsGiveTheirFeedbackInOrder) {
    const struct {
        const char* button;
        json fields;
        Strings events;
    } cases[] = {
        {"Settings", json::object(), {"show:Settings", "sound:click", "haptic:MediumImpact"}},
        {"More",
         {{"moreGamesLink", "market://search?q=pub:Example"}},
         {"sound:click", "haptic:MediumImpact", "url:market://search?q=pub:Example"}},
    };
    // Each case gets a rig of its own, so nothing opened or recorded by one button reaches the
    // next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        MenuRig rig;
        rig.Load(Scene(c.fields));
        // Drops whatever loading the scene recorded, so that the comparison below sees the click
        // alone. It is an exact match of the whole list: one extra entry or a swapped pair fails.
        rig.Events();
        rig.Click(std::string("BottomBar/") + c.button);
        EXPECT_EQ(rig.Events(), c.events);  // no advert asked for
    }
}

TEST(Velmo_BottomBar, MoreGamesHasADefaultStoreSearch) {
    MenuRig rig;
    rig.Load(Scene());
    rig.Click("BottomBar/More");
    ASSERT_EQ(rig.world.platform().openedUrls.size(), 1u);
    // rfind with start 0 can match at position 0 only, so this is a "starts with" test; whatever
    // follows the colon is left open.
    EXPECT_EQ(rig.world.platform().openedUrls[0].rfind("market://search?q=pub:", 0), 0u);
}

TEST(Velmo_BottomBar, ShowHideAndALaterCopyRemovesItself) {
    MenuRig rig;
    rig.Load(Scene());
    Velmo_BottomBar* first = Velmo_BottomBar::Instance.Get();
    ASSERT_NE(first, nullptr);
    first->Hide();
    EXPECT_FALSE(rig.At("BottomBar").ActiveSelf());
    first->Show();
    EXPECT_TRUE(rig.At("BottomBar").ActiveSelf());
    rig.world.engine().CreateObject("Second")->AddComponent<Velmo_BottomBar>();
    // The frame lets the second copy's removal take effect before the bars are counted.
    rig.world.Frames(1);
    EXPECT_EQ(Velmo_BottomBar::Instance.Get(), first);
    EXPECT_EQ(rig.world.engine().FindObjectsOfType<Velmo_BottomBar>(true).size(), 1u);
}
