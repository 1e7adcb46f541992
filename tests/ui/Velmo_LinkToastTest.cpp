// The note that a link could not be opened, in the shipped menu: it shows for
// a moment after a failed link and not after one that opened, and it lives on
// into the gameplay scene as a single copy.

#include <gtest/gtest.h>

#include "TestWorld.h"
#include "platform/ui/UIText.h"
#include "ui/Velmo_BottomBar.h"
#include "ui/Velmo_LinkToast.h"

namespace {

TEST(Velmo_LinkToast, AFailedLinkShowsTheNoteForAMomentAndAnOpenedOneDoesNot) {
    TestWorld world(TestWorld::Options{.realContent = true});
    ASSERT_TRUE(world.LoadScene("MainMenu"));
    world.Frames(2);
    Velmo_LinkToast* toast = Velmo_LinkToast::Instance.Get();
    ASSERT_NE(toast, nullptr);
    SceneObject& panel = *toast->panel;
    const auto bars = world.engine().FindObjectsOfType<Velmo_BottomBar>(true);
    ASSERT_FALSE(bars.empty());

    bars[0]->Button_MoreGameClicked();
    world.Frames(2);
    ASSERT_EQ(world.platform().openedUrls.size(), 1u);
    EXPECT_FALSE(panel.ActiveInHierarchy()) << "the link opened";

    world.platform().opensLinks = false;
    bars[0]->Button_MoreGameClicked();
    world.Frames(1);
    ASSERT_TRUE(panel.ActiveInHierarchy());
    const auto texts = world.engine().FindObjectsOfType<UIText>(true);
    bool says = false;
    for (const UIText* t : texts)
        says |= t->Owner().Parent() == &panel && t->text == "Could not open the link";
    EXPECT_TRUE(says);
    world.RunFor(toast->seconds - 0.2);
    EXPECT_TRUE(panel.ActiveInHierarchy());
    world.RunFor(0.4);
    EXPECT_FALSE(panel.ActiveInHierarchy());

    ASSERT_TRUE(world.LoadScene("GamePlay"));
    world.Frames(2);
    EXPECT_EQ(world.engine().FindObjectsOfType<Velmo_LinkToast>(true).size(), 1u);
    EXPECT_EQ(Velmo_LinkToast::Instance.Get(), toast);
}

}  // namespace
