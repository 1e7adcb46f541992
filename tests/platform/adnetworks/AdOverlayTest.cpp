// The adverts as the player meets them on a 1280 x 720 window, without one:
// where each format is drawn, the full-screen advert's close button and what
// a press on it or beside it does, the rewarded video's countdown, and the
// banner's strip kept clear of the game and dimmed behind a pop-up.

#include <gtest/gtest.h>

#include <string>

#include "DrawListProbe.h"
#include "TestWorld.h"
#include "platform/adnetworks/AdNetworkSimulation.h"
#include "platform/adnetworks/AdOverlay.h"
#include "platform/adnetworks/FirstAdNetworkSdk.h"
#include "platform/ui/Canvas.h"

namespace {

using First = FirstAdNetworkSdk;

class AdOverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        Configure("first:latency=0");
        overlay.TakeOverViewer();
        overlay.SetScreen(1280, 720, 1.0f);
    }
    void Configure(const char* settings) {
        AdSimulationConfig config;
        std::string error;
        ASSERT_TRUE(AdSimulationConfig::Parse(settings, config, error)) << error;
        config.viewer.enabled = false;
        Sim().Configure(config);
    }
    AdNetworkSimulation& Sim() { return world.engine().Service<AdNetworkSimulation>(); }
    std::vector<DrawnQuad> Drawn() {
        list.Begin(1280, 720);
        overlay.Draw(list);
        list.End();
        return Quads(list);
    }
    static const DrawnQuad* FindDisc(const std::vector<DrawnQuad>& quads,
                                     const UIDrawList::Rect& at) {
        for (const DrawnQuad& q : quads)
            if (q.source == UIDrawList::Source::Disc && Inside(q.rect, at) && Inside(at, q.rect))
                return &q;
        return nullptr;
    }

    TestWorld world;
    AdOverlay overlay{world.engine()};
    BlockFont font;
    UIDrawList list{&font};
    // A dp is 720 / 480 = 1.5 pixels here: the close button is 44 dp, 16 dp from the corner.
    const UIDrawList::Rect close{1280 - 66 - 24, 24, 66, 66};
};

TEST_F(AdOverlayTest, AFullScreenAdvertCoversTheWindowAndOnlyItsCloseButtonClosesIt) {
    First::InterstitialAd ad("full");
    bool closed = false;
    ad.OnAdClosed += [&] { closed = true; };
    ad.LoadAd({});
    world.Frames(2);
    ad.Show();
    world.Frames(1);
    ASSERT_TRUE(overlay.BlocksGame());

    std::vector<DrawnQuad> quads = Drawn();
    ASSERT_FALSE(quads.empty());
    EXPECT_TRUE(Inside({0, 0, 1280, 720}, quads[0].rect) &&
                Inside(quads[0].rect, {0, 0, 1280, 720}))
        << "the backdrop over the whole game";
    ASSERT_NE(FindDisc(quads, close), nullptr);
    EXPECT_FLOAT_EQ(FindDisc(quads, close)->color.a, 0.95f);
    ASSERT_NE(FindText(quads, "X"), nullptr);
    EXPECT_TRUE(Inside(FindText(quads, "X")->rect, close));
    EXPECT_NE(FindText(quads, "Interstitial from the first test network"), nullptr);
    EXPECT_EQ(FindText(quads, "skip (no reward)"), nullptr);

    // Beside the button: the advert takes the press and stays.
    EXPECT_TRUE(overlay.PointerDown({640, 360}));
    overlay.PointerUp({640, 360});
    // Pressed on the button and released beside it: it stays too.
    EXPECT_TRUE(overlay.PointerDown({1223, 57}));
    EXPECT_NE(FindDisc(Drawn(), close)->color.r, 1.0f) << "held, the button darkens";
    overlay.PointerUp({900, 300});
    world.Frames(2);
    EXPECT_TRUE(overlay.BlocksGame());
    EXPECT_FALSE(closed);
    // Pressed and released on it: it closes.
    EXPECT_TRUE(overlay.PointerDown({1223, 57}));
    overlay.PointerUp({1223, 57});
    world.Frames(2);
    EXPECT_FALSE(overlay.BlocksGame());
    EXPECT_TRUE(closed);
    EXPECT_TRUE(Drawn().empty());
}

TEST_F(AdOverlayTest, ARewardedVideoCountsDownOffersToSkipThenTellsTheRewardIsEarned) {
    Configure("first:latency=0,video=5");
    First::RewardedAd ad("video");
    ad.LoadAd({});
    world.Frames(2);
    ad.Show();
    world.RunFor(2.5);
    std::vector<DrawnQuad> quads = Drawn();
    EXPECT_NE(FindText(quads, "Rewarded video from the first test network"), nullptr);
    EXPECT_NE(FindText(quads, "Reward in 3 s"), nullptr);
    ASSERT_NE(FindText(quads, "skip (no reward)"), nullptr);
    EXPECT_LT(FindText(quads, "skip (no reward)")->rect.x, close.x) << "beside the close button";
    world.RunFor(3.0);
    quads = Drawn();
    EXPECT_NE(FindText(quads, "Reward earned - close the advert to go back"), nullptr);
    EXPECT_EQ(FindText(quads, "skip (no reward)"), nullptr);
    EXPECT_NE(FindDisc(quads, close), nullptr);
}

TEST_F(AdOverlayTest, ABannerKeepsItsStripClearAndBehindAPopUpIsDimmedAndTakesNoPress) {
    // The standard banner's place is kept before one shows: 320 x 50 dp at the bottom.
    const UIDrawList::Rect strip{400, 645, 480, 75};
    const UIDrawList::Rect kept = overlay.KeepClearArea();
    EXPECT_TRUE(Inside(kept, strip) && Inside(strip, kept));
    First::BannerView banner("unit", First::AdSize::Banner(), First::AdPosition::Bottom);
    First::BannerView box("box", First::AdSize::MediumRectangle(), First::AdPosition::Center);
    banner.LoadAd({});
    box.LoadAd({});
    world.Frames(2);

    std::vector<DrawnQuad> quads = Drawn();
    ASSERT_FALSE(quads.empty());
    const DrawnQuad* title = FindText(quads, "TEST ADVERT");
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(Inside(title->rect, strip)) << "the banner is drawn first, in its strip";
    EXPECT_NE(FindText(quads, "banner from the first test network"), nullptr);
    EXPECT_NE(FindText(quads, "medium rectangle"), nullptr);
    EXPECT_TRUE(Inside(FindText(quads, "medium rectangle")->rect, {415, 172.5f, 450, 375}))
        << "300 x 250 dp in the middle";
    EXPECT_FALSE(overlay.BlocksGame());
    EXPECT_TRUE(overlay.PointerDown({640, 690}));
    overlay.PointerUp({640, 690});
    EXPECT_FALSE(overlay.PointerDown({100, 100})) << "the game's, beside every advert";

    Canvas::SetPopUpOpen(true);
    quads = Drawn();
    const DrawnQuad& dim = quads.back();
    EXPECT_TRUE(Inside(dim.rect, {415, 172.5f, 450, 375}) && dim.color.a == 0.65f)
        << "the last advert drawn is dimmed over";
    EXPECT_FALSE(overlay.PointerDown({640, 690}))
        << "a press on the dimmed banner goes to the pop-up's backdrop";
}

}  // namespace
