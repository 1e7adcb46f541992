/*
 * Sorts mouse and finger events between the overlay, the canvases and the input service. A
 * finger's part is chosen when it lands: the stick, or else the UI pointer, a possible tap, or
 * both; moves and releases then find that part by the finger's id. onAdvert is set by a press and
 * steers the rest of that press, so down, move and up must come in order. Ids must not be
 * negative, as -1 marks a free slot, and the window size has to be set first because the stick
 * zone, the drag limit and the flipped y all derive from it.
 */
#include "platform/ui/TouchRouter.h"

#include <algorithm>

#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ScreenOverlay.h"

namespace {
// A finger that drags this far (a share of the shorter side) looks around instead of tapping.
constexpr float kTapSlop = 0.03f;
}  // namespace

void TouchRouter::PointerDown(Vector2 px) {
    pointerAt = px;
    onAdvert = ads.PointerDown(px);
    if (!onAdvert) Canvas::PointerDown(px);
}

void TouchRouter::PointerMove(Vector2 px) {
    pointerAt = px;
    if (!onAdvert) Canvas::PointerMove(px);
}

void TouchRouter::MouseButtonChanged(MouseButton button, bool down, Vector2 px, bool captured,
                                     Input& in, bool toGame) {
    // Asked before the press is handed on, so a press that takes down a full-screen layer is still
    // kept from the game.
    toGame = toGame && !ads.BlocksGame();
    if (button == MouseButton::Left && !captured) {
        // Looked up before the press is dispatched, so what the press changes on screen cannot
        // alter the answer.
        const bool onWidget = down && Canvas::FindInteractableAtScreen(px);
        if (down)
            PointerDown(px);
        else
            PointerUp(px);
        toGame = toGame && !PointerOnAdvert() && !onWidget;
    }
    // A release ignores toGame: a button the game saw go down would otherwise stay held if an
    // advert came up in between.
    if (down && toGame)
        in.FeedMouseButtonDown(button);
    else if (!down)
        in.FeedMouseButtonUp(button);
}

void TouchRouter::PointerUp(Vector2 px) {
    pointerAt = px;
    if (onAdvert) {
        ads.PointerUp(px);
        onAdvert = false;
        return;
    }
    Canvas::PointerUp(px);
}

namespace {
// Fingers turn the view only while a level is played, as only the captured mouse
// does: a drag behind the pause or failed screen leaves the camera where it was.
void LetTouchesLook(Input& in) {
    in.touchesDriveMouse = in.Cursor().lockState == CursorLockMode::Locked;
}
}  // namespace

void TouchRouter::FingerDown(int64_t id, Vector2 px, bool touchPlay, Input& in) {
    LetTouchesLook(in);
    // The stick's finger returns early and is neither pointer nor touch. One finger can be both
    // tap and pointer; on a widget it is the pointer alone.
    const bool forGame = touchPlay && !ads.BlocksGame() && !Canvas::FindInteractableAtScreen(px);
    if (stick.id < 0 && forGame && InStickZone(px)) {
        stick = {id, px, px};
        return;
    }
    if (tap.id < 0 && forGame) tap = {id, px};
    if (pointerFinger < 0) {
        pointerFinger = id;
        PointerDown(px);
    }
    if (!ads.BlocksGame()) in.FeedTouchBegan(id, ForInput(px));
}

void TouchRouter::FingerMove(int64_t id, Vector2 px, Input& in) {
    LetTouchesLook(in);
    if (id == stick.id) {
        stick.now = px;
        // The offset in stick radii, cut to length 1, with y turned so that up is positive. In a
        // 1280x720 window the radius is 86.4, so 43.2 pixels to the right reads 0.5.
        Vector2 d = (stick.now - stick.origin) * (1.0f / StickRadius(size));
        const float m = d.Magnitude();
        if (m > 1.0f) d = d * (1.0f / m);
        in.FeedStick(GamepadStick::Left, {d.x, -d.y});
        return;
    }
    // With a shorter side of 720 the limit is 21.6 pixels. A finger that passes it is no longer a
    // tap, even if it comes back.
    if (id == tap.id && (px - tap.origin).Magnitude() > std::min(size.x, size.y) * kTapSlop)
        tap = {};
    if (id == pointerFinger) PointerMove(px);
    in.FeedTouchMoved(id, ForInput(px));
}

void TouchRouter::FingerUp(int64_t id, Vector2 px, bool canceled, Vector2 stickAtRest,
                           bool touchPlay, Input& in) {
    if (id == stick.id) {
        stick = {};
        in.FeedStick(GamepadStick::Left, stickAtRest);
        return;
    }
    if (id == pointerFinger) {
        PointerUp(px);
        pointerFinger = -1;
    }
    if (canceled)
        in.FeedTouchCanceled(id);
    else
        in.FeedTouchEnded(id, ForInput(px));
    if (id != tap.id) return;
    tap = {};
    if (canceled || !touchPlay || ads.BlocksGame()) return;
    // A press and a release in one frame still read as pressed in the next.
    in.FeedMouseButtonDown(MouseButton::Left);
    in.FeedMouseButtonUp(MouseButton::Left);
}

// Clears only the bookkeeping here, with no call to the overlay, the canvases or the input
// service. A later move of a forgotten finger is passed on as a plain touch.
void TouchRouter::Forget() {
    stick = {};
    pointerFinger = -1;
    onAdvert = false;
    tap = {};
}

float TouchRouter::StickRadius(Vector2 pixels) {
    return std::min(pixels.x, pixels.y) * 0.12f;
}

TouchRouter::StickShape TouchRouter::Stick(Vector2 pixels) const {
    StickShape shape;
    shape.radius = StickRadius(pixels);
    // The resting place lies inside the stick zone: at 1280x720 it is (179.2, 547.2), where the
    // zone is x below 512 and y above 288.
    shape.base = stick.id >= 0 ? stick.origin : Vector2{pixels.x * 0.14f, pixels.y * 0.76f};
    shape.knob = shape.base;
    if (stick.id >= 0) {
        Vector2 d = stick.now - stick.origin;
        const float m = d.Magnitude();
        if (m > shape.radius) d = d * (shape.radius / m);
        shape.knob = shape.base + d;
    }
    return shape;
}

void TouchRouter::DrawControls(UIDrawList& list, bool lookArea) const {
    const auto w = static_cast<float>(list.Width()), h = static_cast<float>(list.Height());
    const StickShape s = Stick({w, h});
    list.Disc(s.base, s.radius, {1, 1, 1, 0.18f});
    list.Disc(s.knob, s.radius * 0.45f, {1, 1, 1, 0.45f});
    if (!lookArea) return;
    // A faint frame and a label.
    const float x0 = w * 0.55f;
    list.Frame({x0, h * 0.35f, w * 0.42f, h * 0.6f}, 2.0f, {1, 1, 1, 0.15f});
    list.Text("drag to look, tap to use", {x0, h * 0.35f + 8.0f, w * 0.42f, 24.0f},
              h / 720.0f * 18.0f, {1, 1, 1, 0.45f}, 1);
}
