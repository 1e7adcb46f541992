/*
 * Gives each finger a role when it lands, by id, and keeps it until that finger lifts: the stick,
 * the UI pointer, or a plain touch. The pointer's press goes to the advert or the canvases,
 * whichever took it at the start.
 */
#include "platform/gl/TouchRouter.h"

#include <algorithm>

#include "platform/gl/AdOverlay.h"
#include "platform/gl/UIRenderer.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"

void TouchRouter::PointerDown(Vector2 px) {
    pointerAt = px;
    // Decided once per press, so dragging off an advert does not start moving widgets.
    onAdvert = ads.PointerDown(px);
    if (!onAdvert) Canvas::PointerDown(px);
}

void TouchRouter::PointerMove(Vector2 px) {
    pointerAt = px;
    if (!onAdvert) Canvas::PointerMove(px);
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

void TouchRouter::FingerDown(int64_t id, Vector2 px, bool touchPlay, Input& in) {
    if (stick.id < 0 && touchPlay && InStickZone(px) && !ads.BlocksGame() &&
        !Canvas::FindInteractableAtScreen(px)) {
        stick = {id, px, px};
        return;
    }
    if (pointerFinger < 0) {
        pointerFinger = id;
        PointerDown(px);
    }
    if (!ads.BlocksGame()) in.FeedTouchBegan(id, ForInput(px));
}

void TouchRouter::FingerMove(int64_t id, Vector2 px, Input& in) {
    if (id == stick.id) {
        stick.now = px;
        // Offset in units of the stick's radius, cut to length 1. In a 1000 x 500 window the
        // radius is 60, so 30 pixels right reads 0.5. The y sign flips because pixels run
        // downwards.
        Vector2 d = (stick.now - stick.origin) * (1.0f / StickRadius(size));
        const float m = d.Magnitude();
        if (m > 1.0f) d = d * (1.0f / m);
        in.FeedStick(GamepadStick::Left, {d.x, -d.y});
        return;
    }
    if (id == pointerFinger) PointerMove(px);
    in.FeedTouchMoved(id, ForInput(px));
}

void TouchRouter::FingerUp(int64_t id, Vector2 px, bool canceled, Vector2 stickAtRest, Input& in) {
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
}

void TouchRouter::Forget() {
    stick = {};
    pointerFinger = -1;
    onAdvert = false;
}

float TouchRouter::StickRadius(Vector2 pixels) {
    return std::min(pixels.x, pixels.y) * 0.12f;
}

void TouchRouter::DrawStick(UIRenderer& ui, Vector2 pixels) const {
    const float radius = StickRadius(pixels);
    // The ring sits where the finger landed, or at a fixed resting place when none holds it.
    const Vector2 base = stick.id >= 0 ? stick.origin : Vector2{pixels.x * 0.14f, pixels.y * 0.76f};
    ui.Disc(base, radius, {1, 1, 1, 0.18f});
    Vector2 knob = base;
    if (stick.id >= 0) {
        Vector2 d = stick.now - stick.origin;
        const float m = d.Magnitude();
        // The same limit as in FingerMove, so the knob shows the value fed to the input.
        if (m > radius) d = d * (radius / m);
        knob = base + d;
    }
    ui.Disc(knob, radius * 0.45f, {1, 1, 1, 0.45f});
}
