#pragma once
// The page's touches, mouse and keys into the engine's input, as the desktop
// feeds it: touch first (a phone has nothing else), with the on-screen stick
// in the lower left while playing and the rest of the screen for looking and
// the UI; the mouse as a pointer; keys by their physical place (code), so a
// keyboard's layout does not move WASD. With a mouse, the pointer is locked
// to the canvas exactly while a level is played with no advert over it, as
// the desktop window captures it; the browser grants that at the next click
// or key. A gamepad with the standard layout (the Gamepad API) plays as on
// the desktop: the left stick walks, the right stick looks, A uses, Start
// pauses, B goes back, the pad's arrows move through menus. The fingers go through the
// TouchRouter the desktop shares (the stick, looking, a tap to use); presses
// go to the adverts first, then the UI canvases. Positions are canvas pixels
// (CSS pixels times the device pixel ratio), y down.

#include <emscripten/html5.h>

#include <cstdint>

#include "platform/input/Input.h"
#include "platform/ui/TouchRouter.h"

class Engine;
class AdOverlay;
class UIDrawList;

class WebInput {
public:
    WebInput(Engine& engine, AdOverlay& ads);
    ~WebInput();
    WebInput(const WebInput&) = delete;
    WebInput& operator=(const WebInput&) = delete;

    // The canvas's size in pixels and pixels per CSS pixel, each frame.
    void SetCanvas(int width, int height, float pixelRatio);
    void DrawTouchControls(UIDrawList& list) const;
    void FocusLost();
    // Each frame, after the game ran: asks for the pointer lock or gives it back.
    void ApplyCursor();
    // Each frame, before the game runs: the gamepads' sticks and buttons.
    void PollGamepads();
    Vector2 PointerPixels() const { return touches.PointerAt(); }
    bool PointerShown() const { return !touchSeen && !pointerLocked; }

private:
    static EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* self);
    static EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* self);
    static EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void* self);
    static EM_BOOL OnPointerLock(int type, const EmscriptenPointerlockChangeEvent* e, void* self);
    // The game asks for mouse look now: a level played with a mouse, nothing over it.
    bool WantsPointerLock() const;
    Input& In();
    bool TouchPlay() const;
    Vector2 ForInput(Vector2 px) const { return {px.x, static_cast<float>(height) - 1.0f - px.y}; }
    void Touch(int type, int64_t id, Vector2 px);

    Engine& engine;
    AdOverlay& ads;
    int width = 1, height = 1;
    float ratio = 1;
    bool touchSeen = false;
    bool pointerLocked = false;
    bool lockRequested = false;  // asked for, to be granted at the next click or key
    bool lockSupported = true;
    uint32_t padButtons = 0;  // the pad buttons held at the last poll, by standard index
    Vector2 padLeft, padRight;
    double lastPadPoll = -1.0;
    TouchRouter touches;
};
