// The level's clock and a full-screen advert in the middle of a level: the
// countdown stands still behind it with the HUD under it, not the pause
// screen; the player leaving the window pauses the level as always, also when
// the window went while the advert was up.

#include <gtest/gtest.h>

#include "platform/scene/Application.h"
#include "ui/GameplayScreensRig.h"

namespace {

TEST(Velmo_GameManagerAdvert, AnAdvertHoldsTheCountdownAndLeavingTheWindowStillPauses) {
    for (const bool leaveWindow : {false, true}) {
        SCOPED_TRACE(leaveWindow ? "the window is left under the advert" : "the player stays");
        GameplayScreensRig rig("viewer:close=2");
        rig.PlayUntilAdsLoaded(0);
        ASSERT_EQ(rig.Screen(), VelmoScreenName::Hud);
        rig.ads.manager->ShowInterstitial();
        rig.world().Frames(2);
        ASSERT_EQ(rig.ads.OnScreen(), "first interstitial");
        const float held = rig.gm().timer;
        if (leaveWindow) Application::ReportWindowFocus(false);
        rig.world().RunFor(1.5);
        EXPECT_EQ(rig.gm().timer, held);
        EXPECT_EQ(rig.Screen(), VelmoScreenName::Hud) << "no pause screen for an advert";
        EXPECT_FALSE(rig.gm().isPaused);

        rig.world().RunFor(1.0);  // closed
        ASSERT_EQ(rig.ads.OnScreen(), "none");
        if (leaveWindow) {
            EXPECT_EQ(rig.Screen(), VelmoScreenName::Pause);
            EXPECT_TRUE(rig.gm().isPaused);
            rig.world().RunFor(3.0);
            EXPECT_EQ(rig.gm().timer, held) << "and it waits there";
        } else {
            EXPECT_EQ(rig.Screen(), VelmoScreenName::Hud);
            rig.world().RunFor(2.0);
            EXPECT_LE(rig.gm().timer, held - 2.0f);
        }
    }
}

TEST(Velmo_GameManagerAdvert, LeavingTheWindowWithoutAnAdvertPausesBehindThePauseScreen) {
    GameplayScreensRig rig;
    rig.PlayUntilAdsLoaded(0);
    Application::ReportWindowFocus(false);
    rig.world().Frames(1);
    EXPECT_EQ(rig.Screen(), VelmoScreenName::Pause);
    EXPECT_TRUE(rig.gm().isPaused);
}

}  // namespace
