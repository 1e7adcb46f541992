#pragma once
// The fingers and the pointer of a windowed back end, routed alike on the
// desktop and in the browser. While a level is played by touch, a finger that
// lands in the lower-left corner (and not on a widget) drives the on-screen
// stick; the first other finger is the UI pointer; every finger but the
// stick's also reaches the input service as a touch. Pointer presses, the
// mouse's included, go to an advert on screen first, then to the canvases.
// Positions are drawable pixels, y down.

#include <cstdint>

#include "platform/core/Math.h"

class AdOverlay;
class Input;
class UIRenderer;

class TouchRouter {
public:
    explicit TouchRouter(AdOverlay& overlay) : ads(overlay) {}

    // The drawable size, told before the events it places.
    void SetWindow(Vector2 pixels) { size = pixels; }

    // The mouse's left button, or the finger acting as the pointer.
    void PointerDown(Vector2 px);
    void PointerMove(Vector2 px);
    void PointerUp(Vector2 px);
    // The current press went to an advert (the game hears nothing of it).
    bool PointerOnAdvert() const { return onAdvert; }
    Vector2 PointerAt() const { return pointerAt; }
    // A finger drives the on-screen stick (a pad's left stick waits until it leaves).
    bool StickHeld() const { return stick.id >= 0; }

    // `touchPlay`: a level is being played by touch, so the stick may take the finger.
    void FingerDown(int64_t id, Vector2 px, bool touchPlay, Input& in);
    void FingerMove(int64_t id, Vector2 px, Input& in);
    // `stickAtRest`: what the left stick reads once its finger leaves (a pad's own stick).
    void FingerUp(int64_t id, Vector2 px, bool canceled, Vector2 stickAtRest, Input& in);
    // Focus went: no finger or press is held any more.
    void Forget();

    // The stick's ring and knob, where a thumb finds it in a window of `pixels`.
    void DrawStick(UIRenderer& ui, Vector2 pixels) const;

private:
    Vector2 ForInput(Vector2 px) const { return {px.x, size.y - 1.0f - px.y}; }
    bool InStickZone(Vector2 px) const { return px.x < size.x * 0.4f && px.y > size.y * 0.4f; }
    // Follows the shorter side, so it stays under the thumb when a phone turns.
    static float StickRadius(Vector2 pixels);

    AdOverlay& ads;
    Vector2 size{1, 1};
    Vector2 pointerAt;
    bool onAdvert = false;
    struct StickFinger {
        int64_t id = -1;
        Vector2 origin, now;
    } stick;
    int64_t pointerFinger = -1;
};
