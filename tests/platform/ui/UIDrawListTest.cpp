// The UI as it reaches the screen, without a window: where the canvases'
// widgets land at a window's size, how a button answers the pointer over it,
// where text sits in its box, when it wraps and when it is drawn smaller, that
// it follows the player's text size, and that each string is rasterised once
// while it is drawn and let go when it is not.

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "DrawListProbe.h"
#include "TestWorld.h"
#include "platform/scene/PlayerSettings.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasPainter.h"
#include "platform/ui/UIButton.h"

namespace {

class CanvasPaintingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A grey button right of the centre: 840..1040 x 320..400 in a 1280 x 720 window.
        world.WriteScene("Paint", R"({"objects": [
            {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
              {"name": "Button", "components": [
                {"type": "UIRect", "fields": {"anchoredPosition": [300, 0], "sizeDelta": [200, 80]}},
                {"type": "UIImage", "fields": {"color": "#808080"}},
                {"type": "UIButton"}]}]}]})");
        ASSERT_TRUE(world.LoadScene("Paint"));
        world.Frames(1);
    }
    // The button's quad in a frame of that window, with the pointer at `pointer`.
    DrawnQuad Paint(Vector2 pointer, bool pointerActive = true, int width = 1280,
                    int height = 720) {
        list.Begin(width, height);
        CanvasPainter::Paint(list, pointer, pointerActive);
        list.End();
        const std::vector<DrawnQuad> quads = Quads(list);
        EXPECT_EQ(quads.size(), 1u);
        return quads.empty() ? DrawnQuad{} : quads[0];
    }

    TestWorld world;
    UIDrawList list;
};

TEST_F(CanvasPaintingTest, AWidgetLandsAtItsPlaceForTheWindowsSize) {
    const DrawnQuad big = Paint({0, 0});
    EXPECT_FLOAT_EQ(big.rect.x, 840);
    EXPECT_FLOAT_EQ(big.rect.y, 320);
    EXPECT_FLOAT_EQ(big.rect.w, 200);
    EXPECT_FLOAT_EQ(big.rect.h, 80);
    // Half the window: half the pixels, and hit-testing follows the picture.
    const DrawnQuad small = Paint({0, 0}, true, 640, 360);
    EXPECT_FLOAT_EQ(small.rect.x, 420);
    EXPECT_FLOAT_EQ(small.rect.w, 100);
    EXPECT_NE(Canvas::FindInteractableAtScreen({470, 180}), nullptr);
}

TEST_F(CanvasPaintingTest, AButtonLightsUpUnderThePointerDarkensWhilePressedAndDimsWhenOff) {
    const float grey = 128.0f / 255.0f;
    const Vector2 over{940, 360}, away{100, 100};
    EXPECT_FLOAT_EQ(Paint(away).color.r, grey);
    EXPECT_FLOAT_EQ(Paint(over).color.r, grey * 1.15f);
    EXPECT_FLOAT_EQ(Paint(over, false).color.r, grey) << "no pointer shown: no hover";
    Canvas::PointerDown(over);
    EXPECT_FLOAT_EQ(Paint(over).color.r, grey * 0.78f);
    EXPECT_FLOAT_EQ(Paint(away).color.r, grey) << "held, but the pointer slid off";
    Canvas::PointerUp(away);
    world.FindPath("Canvas/Button")->GetComponent<UIButton>()->interactable = false;
    const DrawnQuad off = Paint(over);
    EXPECT_FLOAT_EQ(off.color.r, grey * 0.75f);
    EXPECT_FLOAT_EQ(off.color.a, 0.6f);
}

TEST(UIDrawList, TextSitsInItsBoxWrapsOnlyWhenTooLongAndIsRasterisedOncePerString) {
    BlockFont font;
    UIDrawList list(&font);
    const UIDrawList::Rect box{100, 50, 200, 40};
    const Color white{1, 1, 1, 1};
    // 20-pixel glyphs are 10 wide: "Play" is 40 (+1) wide and 20 high.
    list.Begin(1280, 720);
    list.Text("Play", box, 20, white, 1);
    list.Text("Play", {100, 100, 200, 40}, 20, white, 0);
    list.Text("Play", {100, 150, 200, 40}, 20, white, 2);
    list.End();
    std::vector<DrawnQuad> quads = Quads(list);
    ASSERT_EQ(quads.size(), 3u);
    EXPECT_FLOAT_EQ(quads[0].rect.x, std::round(100 + (200 - 41) * 0.5f)) << "centred";
    EXPECT_FLOAT_EQ(quads[0].rect.y, 60) << "centred vertically";
    EXPECT_FLOAT_EQ(quads[1].rect.x, 100) << "left";
    EXPECT_FLOAT_EQ(quads[2].rect.x, 300 - 41) << "right";
    EXPECT_EQ(font.renders, 1) << "one image for the one string at one size";
    EXPECT_EQ(list.NewTexts().size(), 1u);
    EXPECT_EQ(font.lastWrapWidth, 0) << "it fits on one line";

    // Too long for the box: wrapped to its width, as a second image.
    const std::string longText = "Pick up the TV remote from the TV stand";
    list.Begin(1280, 720);
    list.Text("Play", box, 20, white, 1);
    list.Text(longText, box, 20, white, 1);
    list.End();
    EXPECT_EQ(font.renders, 2);
    EXPECT_EQ(font.lastWrapWidth, 200);
    ASSERT_NE(FindText(Quads(list), longText), nullptr);
    EXPECT_LE(FindText(Quads(list), longText)->rect.w, 201);
    EXPECT_EQ(list.NewTexts().size(), 1u) << "\"Play\" was made before";

    // Not drawn for a while, an image is let go; drawn again, it is made again.
    const uint32_t playId = list.Draws().front().texture.text;
    for (uint64_t i = 0; i <= UIDrawList::kTextKeepFrames; ++i) {
        list.Begin(1280, 720);
        list.Text(longText, box, 20, white, 1);
        list.End();
        EXPECT_TRUE(list.GoneTexts().empty() || i == UIDrawList::kTextKeepFrames) << i;
    }
    EXPECT_EQ(list.GoneTexts(), std::vector<uint32_t>{playId});
    EXPECT_EQ(list.Text(playId), nullptr);
    list.Begin(1280, 720);
    list.Text("Play", box, 20, white, 1);
    list.End();
    EXPECT_EQ(font.renders, 3);
}

TEST(UIDrawList, TextTooLongForItsBoxEvenWrappedIsDrawnAtTheLargestSizeThatFits) {
    BlockFont font;
    UIDrawList list(&font);
    const std::string longText = "Pick up the TV remote from the TV stand";  // 39 glyphs
    // At 20 pixels it wraps to two lines, 40 high, in a box 20 high; at 12 it
    // still wraps (234 wide); at 11 it fits on one line (195 wide).
    list.Begin(1280, 720);
    list.Text(longText, {100, 50, 200, 20}, 20, {1, 1, 1, 1}, 1);
    list.Text(longText, {100, 100, 200, 40}, 20, {1, 1, 1, 1}, 1);
    list.End();
    ASSERT_EQ(list.Draws().size(), 2u);
    const UIDrawList::TextImage* small = list.Text(list.Draws()[0].texture.text);
    const UIDrawList::TextImage* kept = list.Text(list.Draws()[1].texture.text);
    ASSERT_TRUE(small && kept);
    EXPECT_EQ(small->pixelSize, 11);
    EXPECT_EQ(small->wrapWidth, 0) << "one line at the size that fits";
    EXPECT_EQ(kept->pixelSize, 20) << "two lines fit a box 40 high: the size is kept";
    EXPECT_EQ(kept->wrapWidth, 200);
}

TEST(CanvasPainting, TextIsDrawnAtThePlayersTextSizeButAPictureGlyphKeepsItsOwn) {
    TestWorld world;
    world.WriteScene("Texts", R"({"objects": [
        {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
          {"name": "Read", "components": [
            {"type": "UIRect", "fields": {"sizeDelta": [600, 100]}},
            {"type": "UIText", "fields": {"text": "Play", "fontSize": 20}}]},
          {"name": "Star", "components": [
            {"type": "UIRect", "fields": {"sizeDelta": [600, 100]}},
            {"type": "UIText", "fields": {"text": "*", "fontSize": 20,
                                          "scalesWithTextSize": false}}]}]}]})");
    ASSERT_TRUE(world.LoadScene("Texts"));
    BlockFont font;
    UIDrawList list(&font);
    for (const auto& [size, read] : {std::pair{100, 20}, {125, 25}, {150, 30}}) {
        world.engine().Service<PlayerSettings>().Set(PlayerSetting::TextSize, size);
        world.Frames(1);
        list.Begin(1280, 720);
        CanvasPainter::Paint(list, {0, 0}, false);
        list.End();
        ASSERT_EQ(list.Draws().size(), 2u) << size;
        EXPECT_EQ(list.Text(list.Draws()[0].texture.text)->pixelSize, read) << size;
        EXPECT_EQ(list.Text(list.Draws()[1].texture.text)->pixelSize, 20) << size;
    }
}

TEST(UIDrawList, NothingIsDrawnThatCouldNotShow) {
    UIDrawList noFont;
    noFont.Begin(1280, 720);
    noFont.Text("Play", {0, 0, 100, 40}, 20, {1, 1, 1, 1}, 1);  // no font: no text
    noFont.Quad({0, 0, 0, 10}, {1, 1, 1, 1});                   // no width
    noFont.Quad({0, 0, 10, 10}, {1, 1, 1, 0});                  // no alpha
    noFont.End();
    EXPECT_TRUE(noFont.Vertices().empty());
    EXPECT_TRUE(noFont.Draws().empty());
}

}  // namespace
