// The advert debug panel: its scene buttons reach the manager by name, and its
// text shows what the manager holds.

#include <gtest/gtest.h>

#include "AdsRig.h"
#include "ads/TestAds.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIText.h"

namespace {

// Extends the standard advert scene with a Panel object that holds a status text and one button
// per operation. Each button has the same name as the operation it calls, so the test can find it
// by that name. The spelling must match the one TestAds uses, "Rectangel" included.
std::string PanelScene() {
    std::string buttons;
    for (const char* op :
         {"Button_ShowBanner", "Button_HideBanner", "Button_ShowRectangle", "Button_HideRectangel",
          "Button_ShowInterstitial", "Button_ShowUnityInterstitial", "Button_ShowRewarded"}) {
        // The comma goes before every button but the first, since JSON allows none at the end of a
        // list.
        buttons += std::string(buttons.empty() ? "" : ",") + R"({"name": ")" + op +
                   R"(", "components": [{"type": "UIButton", "fields": {"onClick": [
                       {"target": "Panel", "component": "TestAds", "op": ")" +
                   op + R"("}]}}]})";
    }
    std::string scene = AdsRig::Scene();
    // The last ']' in the scene text closes the "objects" array, so the panel becomes its second
    // object.
    scene.insert(scene.rfind(']'), R"(, {"name": "Panel", "components": [
        {"type": "TestAds", "fields": {"statusText": "Panel/Status"}}], "children": [
        {"name": "Status", "components": [{"type": "UIText"}]}, )" +
                                       buttons + "]}");
    return scene;
}

TEST(TestAds, PanelButtonsDriveTheManager) {
    AdsRig rig("first:video=2;viewer:close=1", PanelScene());
    SceneObject* panel = rig.world.engine().Find("Panel");
    ASSERT_NE(panel, nullptr);
    auto click = [&](const char* name) {
        panel->FindChild(name)->GetComponent<UIButton>()->Click();
    };
    const UIText* status = panel->FindChild("Status")->GetComponent<UIText>();
    rig.RunUntil(kLoaded);
    EXPECT_EQ(status->text,
              "Interstitials ready: 1 | Rewarded ready: 1 | Banner: loaded | Gate: open");

    // Both views exist before any click. The same pointers are read after each one, so the buttons
    // must show and hide these views and not create others.
    const AdView* banner = rig.Latest(AdNetworkId::First, AdFormat::Banner);
    const AdView* rectangle = rig.Latest(AdNetworkId::First, AdFormat::Rectangle);
    click("Button_ShowBanner");
    EXPECT_TRUE(banner->visible);
    click("Button_HideBanner");
    EXPECT_FALSE(banner->visible);
    click("Button_ShowRectangle");
    EXPECT_TRUE(rectangle->visible);
    click("Button_HideRectangel");
    EXPECT_FALSE(rectangle->visible);

    click("Button_ShowInterstitial");
    EXPECT_EQ(rig.OnScreen(), "first interstitial");
    // Gets past the 15 s between interstitials, or the next button would show nothing.
    rig.RunFor(16.0);
    click("Button_ShowUnityInterstitial");
    // This button's show is counted on the first network as well, which brings its total to 2.
    EXPECT_EQ(rig.Sim().CountCalls(AdNetworkId::First, "InterstitialAd.Show"), 2);
    // Time for the viewer to close the interstitial, which takes 1 s, before the video is shown.
    rig.RunFor(2.0);
    click("Button_ShowRewarded");
    EXPECT_EQ(rig.OnScreen(), "first rewarded");
    // The status text catches up with the click only after a frame.
    rig.world.Frames(1);
    // A video on screen has already left the ready queue, hence 0.
    EXPECT_EQ(status->text,
              "Interstitials ready: 1 | Rewarded ready: 0 | Banner: loaded | Gate: open");
}

}  // namespace
