// The touch routing both windowed back ends share, without a window or GL: a
// tap in place while playing by touch is the use action; a drag, a lift that
// was canceled, a finger on a widget or the stick, an advert over the game,
// or a finger outside touch play is not.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "DrawListProbe.h"
#include "TestWorld.h"
#include "platform/input/Input.h"
#include "platform/scene/TypeBuilder.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ScreenOverlay.h"
#include "platform/ui/TouchRouter.h"

namespace {

// Counts the clicks of the scene's button.
class TestTouchReceiver : public Component {
public:
    static int clicks;
    void Ping() { ++clicks; }
    static void Reflect(TypeBuilder<TestTouchReceiver>& t) {
        t.Op("Ping", &TestTouchReceiver::Ping);
    }
};
int TestTouchReceiver::clicks = 0;
VELMO_REGISTER_COMPONENT(TestTouchReceiver);

// An advert layer: a banner strip that takes presses, and a full-screen switch.
class TestOverlay final : public ScreenOverlay {
public:
    bool fullScreen = false;
    int presses = 0;
    bool PointerDown(Vector2 px) override {
        const bool taken = fullScreen || px.y > 680;
        presses += taken ? 1 : 0;
        return taken;
    }
    void PointerUp(Vector2) override {}
    bool BlocksGame() const override { return fullScreen; }
};

class TouchRouterTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestTouchReceiver::clicks = 0;
        Canvas::SetScreenSize({1280, 720});
        touches.SetWindow({1280, 720});
        // A button right of the centre: 840..1040 x 320..400 in window pixels, y down.
        world.WriteScene("Touch", R"({"objects": [
            {"name": "Receiver", "components": [{"type": "TestTouchReceiver"}]},
            {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
              {"name": "Button", "components": [
                {"type": "UIRect", "fields": {"anchoredPosition": [300, 0], "sizeDelta": [200, 80]}},
                {"type": "UIImage"},
                {"type": "UIButton", "fields": {"onClick": [{"target": "Receiver", "component": "TestTouchReceiver", "op": "Ping"}]}}]}]}]})");
        ASSERT_TRUE(world.LoadScene("Touch"));
    }
    // The use action reaches the game as a left press in the next frame.
    bool UsedInNextFrame() {
        world.Frames(1);
        return in.GetMouseButtonDown(MouseButton::Left);
    }

    TestWorld world;
    Input& in = world.engine().Service<Input>();
    TestOverlay overlay;
    TouchRouter touches{overlay};
};

TEST_F(TouchRouterTest, OnlyATapInPlaceWhilePlayingByTouchUses) {
    struct Case {
        const char* what;
        Vector2 down;
        std::optional<Vector2> move;
        bool canceled;
        bool playAtDown, playAtUp;
        bool fullScreenAdvert;
        bool uses;
    } cases[] = {
        // what, down, move, canceled, touch play at down and at up, full-screen advert, uses
        {"in place", {900, 200}, {}, false, true, true, false, true},
        {"a wobble under 3 %", {900, 200}, Vector2{915, 210}, false, true, true, false, true},
        {"a drag that looks", {900, 200}, Vector2{940, 200}, false, true, true, false, false},
        {"canceled by the system", {900, 200}, {}, true, true, true, false, false},
        {"on the menu, no level", {900, 200}, {}, false, false, false, false, false},
        {"touch play ended first", {900, 200}, {}, false, true, false, false, false},
        {"under a full-screen advert", {900, 200}, {}, false, true, true, true, false},
        {"on a button", {940, 360}, {}, false, true, true, false, false},
        {"in the stick's corner", {150, 600}, {}, false, true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        overlay.fullScreen = c.fullScreenAdvert;
        touches.FingerDown(7, c.down, c.playAtDown, in);
        const Vector2 up = c.move.value_or(c.down);
        if (c.move) touches.FingerMove(7, up, in);
        touches.FingerUp(7, up, c.canceled, {}, c.playAtUp, in);
        EXPECT_EQ(UsedInNextFrame(), c.uses);
        world.Frames(1);  // the next case starts with nothing pressed
    }
    // The button's own tap clicked it (the pointer went to the canvas), and only it.
    EXPECT_EQ(TestTouchReceiver::clicks, 1);
}

TEST_F(TouchRouterTest, ADragTurnsTheViewOnlyWhileALevelIsPlayed) {
    // Played: the cursor is locked. Behind the pause or failed screen it is not.
    for (const bool playing : {true, false}) {
        SCOPED_TRACE(playing ? "playing" : "behind a screen");
        in.Cursor().lockState = playing ? CursorLockMode::Locked : CursorLockMode::None;
        touches.FingerDown(3, {900, 200}, playing, in);
        world.Frames(1);
        touches.FingerMove(3, {960, 200}, in);
        world.Frames(1);
        EXPECT_EQ(in.LookDelta().x != 0.0f, playing);
        touches.FingerUp(3, {960, 200}, false, {}, playing, in);
        world.Frames(1);
    }
}

TEST_F(TouchRouterTest, ATapWhileTheThumbHoldsTheStickUsesAndTheStickKeepsWalking) {
    touches.FingerDown(1, {150, 600}, true, in);
    touches.FingerMove(1, {150, 500}, in);  // pushed up: walk forward
    EXPECT_TRUE(touches.StickHeld());
    touches.FingerDown(2, {900, 200}, true, in);
    touches.FingerUp(2, {902, 201}, false, {}, true, in);
    EXPECT_TRUE(UsedInNextFrame());
    EXPECT_GT(in.GetAxis("Vertical"), 0.5f);
    EXPECT_TRUE(touches.StickHeld());

    // The stick's own finger never taps, however still it lifts.
    touches.FingerUp(1, {150, 500}, false, {}, true, in);
    EXPECT_FALSE(UsedInNextFrame());
    EXPECT_EQ(in.GetAxis("Vertical"), 0.0f);
}

TEST_F(TouchRouterTest, OnlyTheFirstFreeFingerTapsAndLosingFocusForgetsIt) {
    // A second finger lands while the first is down: the first may still tap; the second not.
    touches.FingerDown(1, {900, 200}, true, in);
    touches.FingerDown(2, {700, 200}, true, in);
    touches.FingerUp(2, {700, 200}, false, {}, true, in);
    EXPECT_FALSE(UsedInNextFrame());
    touches.FingerUp(1, {900, 200}, false, {}, true, in);
    EXPECT_TRUE(UsedInNextFrame());

    touches.FingerDown(3, {900, 200}, true, in);
    touches.Forget();  // the page or window lost the focus mid-tap
    touches.FingerUp(3, {900, 200}, false, {}, true, in);
    EXPECT_FALSE(UsedInNextFrame());
}

TEST_F(TouchRouterTest, APressOnTheAdvertGoesToItAndNotToTheGameOrTheCanvas) {
    touches.PointerDown({940, 700});  // the banner's strip
    EXPECT_TRUE(touches.PointerOnAdvert());
    touches.PointerUp({940, 700});
    EXPECT_FALSE(touches.PointerOnAdvert());
    EXPECT_EQ(overlay.presses, 1);
    touches.PointerDown({940, 360});
    touches.PointerUp({940, 360});
    EXPECT_EQ(TestTouchReceiver::clicks, 1);
    EXPECT_EQ(overlay.presses, 1);
}

TEST_F(TouchRouterTest, TheStickIsDrawnUnderTheThumbAndItsKnobFollowsTheFinger) {
    UIDrawList list;
    auto discs = [&](bool lookArea) {
        list.Begin(1280, 720);
        touches.DrawControls(list, lookArea);
        std::vector<DrawnQuad> out;
        for (const DrawnQuad& q : Quads(list))
            if (q.source == UIDrawList::Source::Disc) out.push_back(q);
        return out;
    };
    auto centre = [](const DrawnQuad& q) {
        return Vector2{q.rect.x + q.rect.w * 0.5f, q.rect.y + q.rect.h * 0.5f};
    };
    auto near = [](Vector2 a, Vector2 b) { return (a - b).Magnitude() < 0.01f; };
    // At rest in the lower left, ring and knob together.
    std::vector<DrawnQuad> d = discs(false);
    ASSERT_EQ(d.size(), 2u);
    EXPECT_TRUE(near(centre(d[0]), {1280 * 0.14f, 720 * 0.76f}));
    EXPECT_TRUE(near(centre(d[1]), centre(d[0])));
    EXPECT_GT(d[0].rect.w, d[1].rect.w) << "the ring around the knob";
    // Held where the thumb landed; the knob goes with the finger up to the ring's edge.
    touches.FingerDown(1, {200, 600}, true, in);
    touches.FingerMove(1, {200, 400}, in);
    d = discs(false);
    EXPECT_TRUE(near(centre(d[0]), {200, 600}));
    EXPECT_TRUE(near(centre(d[1]), {200, 600 - d[0].rect.w * 0.5f}));
    // The look area's frame comes only when asked for.
    const size_t without = Quads(list).size();
    discs(true);
    EXPECT_GT(Quads(list).size(), without);
}

}  // namespace
