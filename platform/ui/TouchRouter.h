#pragma once
// The fingers and the pointer of a windowed back end, routed alike on the
// desktop and in the browser. While a level is played by touch, a finger that
// lands in the lower-left corner (and not on a widget) drives the on-screen
// stick; the first other finger is the UI pointer; every finger but the
// stick's also reaches the input service as a touch; and a tap (a finger that
// lands off the stick and the widgets and lifts without dragging) is the use
// action, as a click is with the mouse captured. Pointer presses, the mouse's
// included, go to the overlay on screen (the adverts) first, then to the
// canvases. Its stick (and, on request, the look area) goes into the UI draw
// list while a level is played by touch. Positions are drawable pixels, y down.

#include <cstdint>

#include "platform/core/Math.h"
#include "platform/input/Input.h"
#include "platform/ui/UIDrawList.h"

class ScreenOverlay;

class TouchRouter {
public:
    explicit TouchRouter(ScreenOverlay& overlay) : ads(overlay) {}

    // The drawable size, told before the events it places.
    void SetWindow(Vector2 pixels) { size = pixels; }

    // The mouse's left button, or the finger acting as the pointer.
    void PointerDown(Vector2 px);
    void PointerMove(Vector2 px);
    void PointerUp(Vector2 px);
    // The current press went to an advert (the game hears nothing of it).
    bool PointerOnAdvert() const { return onAdvert; }
    // A mouse button. While the mouse is not `captured` the left one is the
    // pointer, and a press on a widget or an advert is theirs alone; a press
    // reaches the game unless that, a full-screen advert or `toGame` false keeps
    // it away. Releases always reach it.
    void MouseButtonChanged(MouseButton button, bool down, Vector2 px, bool captured, Input& in,
                            bool toGame = true);
    Vector2 PointerAt() const { return pointerAt; }
    // A finger drives the on-screen stick (a pad's left stick waits until it leaves).
    bool StickHeld() const { return stick.id >= 0; }

    // `touchPlay`: a level is being played by touch, so the stick may take the
    // finger and a tap uses. Told on every event: it can change while a finger is down.
    void FingerDown(int64_t id, Vector2 px, bool touchPlay, Input& in);
    void FingerMove(int64_t id, Vector2 px, Input& in);
    // `stickAtRest`: what the left stick reads once its finger leaves (a pad's own stick).
    void FingerUp(int64_t id, Vector2 px, bool canceled, Vector2 stickAtRest, bool touchPlay,
                  Input& in);
    // Focus went: no finger or press is held any more.
    void Forget();

    // Where the stick's ring and knob are, so a thumb finds it in a window of `pixels`.
    struct StickShape {
        Vector2 base, knob;
        float radius = 0;
    };
    StickShape Stick(Vector2 pixels) const;
    // The touch controls of a level played by touch, in the list's window: the
    // stick's ring and knob, and with `lookArea` the right half marked as the
    // place to drag and tap.
    void DrawControls(UIDrawList& list, bool lookArea) const;

private:
    Vector2 ForInput(Vector2 px) const { return {px.x, size.y - 1.0f - px.y}; }
    bool InStickZone(Vector2 px) const { return px.x < size.x * 0.4f && px.y > size.y * 0.4f; }
    // Follows the shorter side, so it stays under the thumb when a phone turns.
    static float StickRadius(Vector2 pixels);

    ScreenOverlay& ads;
    Vector2 size{1, 1};
    Vector2 pointerAt;
    bool onAdvert = false;
    struct StickFinger {
        int64_t id = -1;
        Vector2 origin, now;
    } stick;
    int64_t pointerFinger = -1;
    // The finger that may become a use tap, and where it landed.
    struct TapFinger {
        int64_t id = -1;
        Vector2 origin;
    } tap;
};
