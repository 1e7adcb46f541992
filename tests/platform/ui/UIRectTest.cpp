// Layout of anchored rectangles on a canvas and the canvas's scaling to the window.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "TestWorld.h"
#include "platform/scene/Engine.h"
#include "platform/scene/PlayerSettings.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/UIStack.h"
#include "platform/ui/UIText.h"

namespace {

// Boxes are left, top, width and height in canvas units, with y growing downwards: the bottom bar
// below starts at 640 of 720.
void ExpectBox(const UIRect::Box& got, UIRect::Box want) {
    EXPECT_NEAR(got.x, want.x, 1e-3f);
    EXPECT_NEAR(got.y, want.y, 1e-3f);
    EXPECT_NEAR(got.width, want.width, 1e-3f);
    EXPECT_NEAR(got.height, want.height, 1e-3f);
}

class UIRectTest : public ::testing::Test {
protected:
    // The canvas keeps its default settings, and the expected boxes count on a reference size of
    // 1280 x 720. The window size and keep-clear area are set through static calls on Canvas, not
    // on this object.
    TestWorld world;
    SceneObject* canvasObject = nullptr;
    Canvas* canvas = nullptr;
    void SetUp() override {
        canvasObject = world.engine().CreateObject("Canvas");
        canvas = canvasObject->AddComponent<Canvas>();
    }
    // The size is the stretch between the anchors plus sizeDelta, so with equal anchors sizeDelta
    // is the whole size. The returned component lives in the world's engine; callers only borrow
    // it.
    UIRect* Rect(SceneObject* parent, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot,
                 Vector2 position, Vector2 size) {
        UIRect* r = world.engine().CreateObject("R", parent)->AddComponent<UIRect>();
        r->anchorMin = anchorMin;
        r->anchorMax = anchorMax;
        r->pivot = pivot;
        r->anchoredPosition = position;
        r->sizeDelta = size;
        return r;
    }
};

// The pivot picks a point between the two anchors, position shifts it, and the box is laid so that
// its own pivot falls there. In the fourth case the point is 1280 - 10, 720 - 10 = 1270, 710;
// taking off the full size of 100 x 40 gives 1170, 670. In the fifth, the stretched size is 1280 -
// 40 by 720 - 20, centred on 640, 360, so it starts at 20, 10.
TEST_F(UIRectTest, AnchorsPivotAndSizeOnTheReferenceCanvas) {
    struct Case {
        Vector2 anchorMin, anchorMax, pivot, position, size;
        UIRect::Box want;
    } cases[] = {
        {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100}, {590, 310, 100, 100}},
        {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 0, 1280, 720}},
        {{0, 0}, {0, 0}, {0, 0}, {20, 30}, {200, 50}, {20, 30, 200, 50}},
        {{1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 40}, {1170, 670, 100, 40}},
        {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -20}, {20, 10, 1240, 700}},
        {{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 80}, {0, 640, 1280, 80}},  // a bottom bar
    };
    // The rectangles pile up as siblings under one canvas, so this also expects that siblings have
    // no effect on each other's layout.
    for (const Case& c : cases) {
        UIRect* r = Rect(canvasObject, c.anchorMin, c.anchorMax, c.pivot, c.position, c.size);
        EXPECT_EQ(r->GetCanvas(), canvas);
        ExpectBox(r->CanvasRect(), c.want);
    }
}

TEST_F(UIRectTest, ChildrenFollowTheirParentAndItsTransform) {
    UIRect* panel =
        Rect(canvasObject, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 200});
    UIRect* fill = Rect(&panel->Owner(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20});
    UIRect* corner = Rect(&panel->Owner(), {0, 0}, {0, 0}, {0, 0}, {10, 10}, {50, 50});
    // The children measure from the panel's box, not the canvas: fill is 400 - 20 by 200 - 20
    // around the same centre, and corner starts at 440 + 10, 260 + 10.
    ExpectBox(panel->CanvasRect(), {440, 260, 400, 200});
    ExpectBox(fill->CanvasRect(), {450, 270, 380, 180});
    ExpectBox(corner->CanvasRect(), {450, 270, 50, 50});

    // A tween that moves or scales the panel moves or scales its children with it.
    panel->Owner().transform.localPosition = {100, -50, 0};
    ExpectBox(corner->CanvasRect(), {550, 220, 50, 50});
    // The shift is undone first so that the boxes below show the scale alone.
    panel->Owner().transform.localPosition = {};
    // Scaling works about the panel's pivot at 640, 360, so 400 x 200 becomes 800 x 400 starting
    // at 240, 160. Offsets inside double too: corner's 10 becomes 20, which puts it at 260, 180.
    panel->Owner().transform.localScale = {2, 2, 1};
    ExpectBox(panel->CanvasRect(), {240, 160, 800, 400});
    ExpectBox(corner->CanvasRect(), {260, 180, 100, 100});
    ExpectBox(fill->CanvasRect(), {260, 180, 760, 360});
}

TEST_F(UIRectTest, CanvasScalesWithTheWindow) {
    UIRect* full = Rect(canvasObject, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    Canvas::SetScreenSize({2560, 1440});
    // 2560 / 1280 and 1440 / 720 are both 2, so the match setting has no say here. Layout stays in
    // canvas units, and only the mapping from window pixels divides by the factor.
    EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 2.0f);
    ExpectBox(full->CanvasRect(), {0, 0, 1280, 720});
    EXPECT_EQ(canvas->ScreenToCanvas({1280, 720}), Vector2(640, 360));

    // A wider window: with match 0 the reference width is kept and the height shrinks.
    Canvas::SetScreenSize({1920, 720});
    // The width ratio is 1920 / 1280 = 1.5 and the height ratio 720 / 720 = 1. Match 0 takes the
    // first, leaving 720 / 1.5 = 480 units of height; match 1 takes the second, leaving 1920 units
    // of width.
    canvas->matchWidthOrHeight = 0.0f;
    EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 1.5f);
    ExpectBox(full->CanvasRect(), {0, 0, 1280, 480});
    canvas->matchWidthOrHeight = 1.0f;
    ExpectBox(full->CanvasRect(), {0, 0, 1920, 720});
    canvas->matchWidthOrHeight = 0.5f;
    // The blend is geometric: 1.5^0.5 * 1^0.5 is about 1.2247. A plain average would give 1.25 and
    // fail.
    EXPECT_NEAR(canvas->ScaleFactor(), std::sqrt(1.5f), 1e-5f);
}

TEST_F(UIRectTest, AnExpandingCanvasIsAtLeastTheReferenceSizeInEveryShape) {
    UIRect* full = Rect(canvasObject, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    // Expand uses the smaller of the two ratios, so neither side drops below the reference. For
    // 400 x 300 they are 0.3125 and about 0.4167; the first wins, and the height becomes 300 /
    // 0.3125 = 960.
    canvas->matchMode = CanvasMatchMode::Expand;
    struct Case {
        Vector2 window;
        UIRect::Box want;
    } cases[] = {
        {{1280, 720}, {0, 0, 1280, 720}},
        {{3840, 2160}, {0, 0, 1280, 720}},
        {{1200, 380}, {0, 0, 1200 / (380.0f / 720), 720}},
        {{400, 300}, {0, 0, 1280, 960}},
        {{720, 1280}, {0, 0, 1280, 1280 * 1280 / 720.0f}},
    };
    // The same rectangle is read again after each resize, so its box has to follow the window
    // without being rebuilt.
    for (const Case& c : cases) {
        Canvas::SetScreenSize(c.window);
        ExpectBox(full->CanvasRect(), c.want);
    }
}

TEST_F(UIRectTest, AKeepClearRectangleStandsJustAboveTheBannerWhereItWouldMeetIt) {
    // A bar at the bottom centre, a corner button and a card with a child.
    UIRect* bar = Rect(canvasObject, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -20}, {600, 80});
    UIRect* corner = Rect(canvasObject, {0, 1}, {0, 1}, {0, 1}, {10, -10}, {200, 60});
    UIRect* card = Rect(canvasObject, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 600});
    UIRect* button = Rect(&card->Owner(), {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -10}, {200, 60});
    // The button is left unmarked, so it can only move along with its card.
    for (UIRect* r : {bar, corner, card}) r->keepClear = true;

    // No banner: where the anchors put them.
    ExpectBox(bar->CanvasRect(), {340, 620, 600, 80});
    ExpectBox(card->CanvasRect(), {440, 60, 400, 600});

    // A banner of 480 x 75 window pixels at the bottom centre of a 2560 x 1440 window.
    Canvas::SetScreenSize({2560, 1440});
    // The area is given in window pixels; at a scale of 2, {800, 1290, 960, 150} becomes {400,
    // 645, 480, 75} in canvas units.
    Canvas::SetKeepClearArea({800, 1290, 960, 150});
    ExpectBox(canvas->KeepClearRect(), {400, 645, 480, 75});
    // Only y changes, until the lower edge rests on the banner's top at 645: the bar goes to 645 -
    // 80 = 565 and the card to 645 - 600 = 45. The corner button ends at x = 210, short of the
    // banner's 400.
    ExpectBox(bar->CanvasRect(), {340, 565, 600, 80});
    ExpectBox(card->CanvasRect(), {440, 45, 400, 600});
    ExpectBox(button->CanvasRect(), {540, 575, 200, 60});  // the child comes along
    ExpectBox(corner->CanvasRect(), {10, 650, 200, 60});   // beside the banner: stays

    // A marked rectangle clear of the banner stays; an unmarked one is not moved.
    card->keepClear = false;
    ExpectBox(card->CanvasRect(), {440, 60, 400, 600});
    // An empty area means no banner, and the bar returns to its anchored place, so the shift is
    // not written into its position.
    Canvas::SetKeepClearArea({});
    ExpectBox(bar->CanvasRect(), {340, 620, 600, 80});
}

TEST_F(UIRectTest, RectangleOffAnyCanvasUsesTheReferenceSize) {
    UIRect* loose = world.engine().CreateObject("Loose")->AddComponent<UIRect>();
    loose->anchorMin = {0, 0};
    loose->anchorMax = {1, 1};
    loose->sizeDelta = {0, 0};
    // Having no canvas is a valid state: the lookup gives null, and layout falls back to 1280 x
    // 720 as the parent box.
    EXPECT_EQ(loose->GetCanvas(), nullptr);
    ExpectBox(loose->CanvasRect(), {0, 0, 1280, 720});
}

TEST_F(UIRectTest, APortraitWindowLaysOutInThePortraitReferenceWithThePortraitValues) {
    canvas->matchMode = CanvasMatchMode::Expand;
    canvas->portraitReferenceResolution = {720, 1280};
    // A bar: a centred strip in landscape, the full width at the top in portrait, where only
    // its anchors and position are authored (its height stays).
    UIRect* bar = Rect(canvasObject, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -20}, {600, 80});
    bar->portrait.given = UIRect::ShapeValues::kAnchorMin | UIRect::ShapeValues::kAnchorMax |
                          UIRect::ShapeValues::kAnchoredPosition;
    bar->portrait.values.anchorMin = {0.05f, 0};
    bar->portrait.values.anchorMax = {0.95f, 0};
    bar->portrait.values.anchoredPosition = {0, 100};
    bar->sizeDelta = {600, 80};
    bar->portrait.given |= UIRect::ShapeValues::kSizeDelta;
    bar->portrait.values.sizeDelta = {0, 80};
    UIText* label = bar->Owner().AddComponent<UIText>();
    label->fontSize = 20;
    label->portraitFontSize = 30;

    struct Case {
        Vector2 window;
        bool portrait;
        Vector2 canvasSize;
        UIRect::Box bar;
        int fontSize;
    } cases[] = {
        {{1280, 720}, false, {1280, 720}, {340, 620, 600, 80}, 20},
        {{720, 1280}, true, {720, 1280}, {36, 20, 648, 80}, 30},  // pivot still at the bottom
        {{390, 844}, true, {720, 844 / (390 / 720.0f)}, {36, 20, 648, 80}, 30},
        {{844, 390},
         false,
         {844 / (390 / 720.0f), 720},
         {(844 / (390 / 720.0f) - 600) / 2, 620, 600, 80},
         20},
        {{800, 800}, false, {1280, 1280}, {340, 1180, 600, 80}, 20},  // square: landscape
    };
    for (const Case& c : cases) {
        Canvas::SetScreenSize(c.window);
        EXPECT_EQ(canvas->Portrait(), c.portrait) << c.window.x << "x" << c.window.y;
        EXPECT_NEAR(canvas->Size().x, c.canvasSize.x, 1e-2f);
        EXPECT_NEAR(canvas->Size().y, c.canvasSize.y, 1e-2f);
        ExpectBox(bar->CanvasRect(), c.bar);
        EXPECT_EQ(label->FontSizeOn(*canvas), c.fontSize);
    }

    // Without a portrait reference a tall window keeps the one layout.
    canvas->portraitReferenceResolution = {0, 0};
    Canvas::SetScreenSize({720, 1280});
    EXPECT_FALSE(canvas->Portrait());
    ExpectBox(bar->CanvasRect(), {340, canvas->Size().y - 100, 600, 80});
    EXPECT_EQ(label->FontSizeOn(*canvas), 20);
}

TEST_F(UIRectTest, SafeAreaRectanglesKeepInsideTheInsetsAndBackdropsFillTheWindow) {
    UIRect* dim = Rect(canvasObject, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    UIRect* pause = Rect(canvasObject, {1, 0}, {1, 0}, {1, 0}, {-24, 16}, {80, 80});
    UIRect* bar = Rect(canvasObject, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 90});
    UIRect* inBar = Rect(&bar->Owner(), {0, 0}, {0, 0}, {0, 0}, {10, 10}, {50, 50});
    pause->safeArea = bar->safeArea = true;

    // A 2560 x 1440 window (2 window pixels per reference pixel), a notch on the left
    // and a home indicator at the bottom.
    Canvas::SetScreenSize({2560, 1440});
    Canvas::SetSafeArea(88, 0, 20, 42);
    ExpectBox(canvas->SafeRect(), {44, 0, 1280 - 54, 720 - 21});
    ExpectBox(dim->CanvasRect(), {0, 0, 1280, 720});
    ExpectBox(pause->CanvasRect(), {1280 - 10 - 24 - 80, 16, 80, 80});
    ExpectBox(bar->CanvasRect(), {44, 720 - 21 - 90, 1280 - 54, 90});
    ExpectBox(inBar->CanvasRect(), {54, 720 - 21 - 80, 50, 50});  // children come along

    // What the page may pass in error: no inset below 0 or not a number, and no more
    // than half of an axis, whatever the window.
    struct Case {
        float left, top, right, bottom;
        Canvas::Insets want;
    } cases[] = {
        {-5, NAN, INFINITY, 10, {0, 0, 0, 10}},
        {2000, 0, 2000, 0, {640, 0, 640, 0}},
        {0, 1440, 0, 0, {0, 720, 0, 0}},
    };
    for (const Case& c : cases) {
        Canvas::SetSafeArea(c.left, c.top, c.right, c.bottom);
        EXPECT_EQ(Canvas::SafeArea(), c.want) << c.left << " " << c.top;
        const UIRect::Box safe = canvas->SafeRect();
        EXPECT_GT(safe.width, 0.0f);
        EXPECT_GT(safe.height, 0.0f);
    }
    Canvas::SetSafeArea(0, 0, 0, 0);
    ExpectBox(pause->CanvasRect(), {1280 - 24 - 80, 16, 80, 80});
}

TEST_F(UIRectTest, AStackLinesUpItsShownChildrenCentredAndTurnsInPortrait) {
    canvas->matchMode = CanvasMatchMode::Expand;
    canvas->portraitReferenceResolution = {720, 1280};
    // Three buttons of 220 x 80 under an object without a rectangle of its own, centred
    // 225 below the middle: a row 25 apart in landscape, a column 20 apart in portrait.
    SceneObject* row = world.engine().CreateObject("Row", canvasObject);
    UIStack* stack = row->AddComponent<UIStack>();
    stack->spacing = 25;
    stack->portraitAxis = StackAxis::Vertical;
    stack->portraitSpacing = 20;
    std::vector<UIRect*> buttons;
    for (int i = 0; i < 3; ++i)
        buttons.push_back(
            Rect(row, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {999, 225}, {220, 80}));
    // A stack that names its items leaves the object's other children alone.
    UIRect* title = Rect(row, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -200}, {600, 100});
    for (UIRect* b : buttons) stack->items.push_back(b);
    ExpectBox(title->CanvasRect(), {340, 110, 600, 100});
    // As authored by hand before: -245, 0 and 245 from the middle.
    ExpectBox(buttons[0]->CanvasRect(), {285, 545, 220, 80});
    ExpectBox(buttons[1]->CanvasRect(), {530, 545, 220, 80});
    ExpectBox(buttons[2]->CanvasRect(), {775, 545, 220, 80});

    // One hidden: the other two close up about the middle.
    buttons[2]->Owner().SetActive(false);
    ExpectBox(buttons[0]->CanvasRect(), {407.5f, 545, 220, 80});
    ExpectBox(buttons[1]->CanvasRect(), {652.5f, 545, 220, 80});

    // A child with its pivot at its edge, or stretched across its anchors, keeps its place.
    buttons[1]->pivot = {0, 0.5f};
    ExpectBox(buttons[1]->CanvasRect(), {652.5f, 545, 220, 80});
    buttons[0]->anchorMin = {0.4f, 0.5f};
    buttons[0]->anchorMax = {0.6f, 0.5f};
    buttons[0]->sizeDelta = {220 - 256, 80};
    ExpectBox(buttons[0]->CanvasRect(), {407.5f, 545, 220, 80});

    // Portrait: a column about the same middle, each keeping its own place across.
    buttons[2]->Owner().SetActive(true);
    Canvas::SetScreenSize({720, 1280});
    ExpectBox(buttons[0]->CanvasRect(), {360 - 54 + 999, 500, 108, 80});  // 20 % of 720, less 36
    ExpectBox(buttons[1]->CanvasRect(), {360 + 999, 600, 220, 80});
    ExpectBox(buttons[2]->CanvasRect(), {250 + 999, 700, 220, 80});
    ExpectBox(title->CanvasRect(), {60, 640 - 200 - 50, 600, 100});

    // Without a list, every child rectangle of the object is on the line.
    stack->items.clear();
    Canvas::SetScreenSize({1280, 720});
    ExpectBox(title->CanvasRect(), {640 - (3 * 220 + 600 + 3 * 25) / 2.0f + 735, 110, 600, 100});
}

// A panel round a text grows upward from its bottom edge with the player's text
// size; a rectangle beside it keeps its height.
TEST_F(UIRectTest, APanelThatGrowsWithTextTakesThePlayersTextSize) {
    UIRect* panel = Rect(canvasObject, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -60}, {900, 100});
    panel->growsWithText = true;
    UIRect* plain = Rect(canvasObject, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {100, 100});
    PlayerSettings& settings = world.engine().Service<PlayerSettings>();
    for (const float percent : {100.0f, 125.0f, 150.0f}) {
        settings.Set(PlayerSetting::TextSize, percent);
        const float h = 100.0f * percent / 100.0f;
        ExpectBox(panel->CanvasRect(), {190, 660 - h, 900, h});
        ExpectBox(plain->CanvasRect(), {0, 0, 100, 100});
    }
    settings.Reset(PlayerSetting::TextSize);
}

TEST(UIRectSceneTest, PortraitBlocksAreReadAndCheckedLikeTheRectanglesOwnFields) {
    TestWorld world;
    world.WriteScene("Good", R"({"objects": [{"name": "Canvas", "components": [
        {"type": "Canvas", "fields": {"portraitReferenceResolution": [720, 1280]}}], "children": [
        {"name": "R", "components": [{"type": "UIRect", "fields": {"sizeDelta": [10, 20],
            "safeArea": true, "portrait": {"sizeDelta": [30, 40], "safeArea": false}}}]}]}]})");
    ASSERT_TRUE(world.LoadScene("Good"));
    const UIRect* r = world.FindPath("Canvas/R")->GetComponent<UIRect>();
    EXPECT_TRUE(r->safeArea);
    EXPECT_EQ(r->portrait.given, UIRect::ShapeValues::kSizeDelta | UIRect::ShapeValues::kSafeArea);
    EXPECT_EQ(r->portrait.values.sizeDelta, Vector2(30, 40));
    EXPECT_TRUE(r->CurrentValues(nullptr).safeArea);  // on no canvas: its own values
    EXPECT_FALSE(r->portrait.values.safeArea);

    struct Case {
        const char* fields;
        const char* place;
    } cases[] = {
        {R"("portrait": {"size": [1, 2]})", "/fields/portrait/size"},
        {R"("portrait": {"pivot": "middle"})", "/fields/portrait/pivot"},
        {R"("portrait": [1, 2])", "/fields/portrait"},
        {R"("portrait": {"safeArea": 1})", "/fields/portrait/safeArea"},
        {R"("anchorMin": [0, 0], "anchorMax": [0.5, 1], "portrait": {"anchorMin": [0.8, 0]})",
         "/fields/portrait"},
        // Its height is a share of its parent's: there is no height to grow.
        {R"("anchorMin": [0, 0], "anchorMax": [1, 1], "growsWithText": true)",
         "/fields/growsWithText"},
    };
    for (const Case& c : cases) {
        world.WriteScene("Bad", std::string(R"({"objects": [{"name": "Canvas", "components": [
            {"type": "Canvas"}], "children": [{"name": "R", "components": [
            {"type": "UIRect", "fields": {)") +
                                    c.fields + "}}]}]}]}");
        std::vector<ContentError> errors;
        EXPECT_FALSE(world.LoadScene("Bad", &errors)) << c.fields;
        ASSERT_EQ(errors.size(), 1u) << c.fields;
        EXPECT_NE(errors[0].jsonPath.find(std::string("/children/0/components/0") + c.place),
                  std::string::npos)
            << errors[0].ToString();
    }
}

TEST(UIRectSceneTest, InvertedAnchorsAreRefused) {
    TestWorld world;
    world.WriteScene(
        "Bad", R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "R", "components": [{"type": "UIRect", "fields": {"anchorMin": [1, 0], "anchorMax": [0, 1]}}]}]}]})");
    std::vector<ContentError> errors;
    EXPECT_FALSE(world.LoadScene("Bad", &errors));
    // Only x is inverted here (1 against 0), and it must be reported once. The check is an ASSERT
    // because errors[0] is read next.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].jsonPath.find("/children/0/components/0/fields/anchorMin"),
              std::string::npos);
}

}  // namespace
