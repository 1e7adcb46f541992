#pragma once
// Turns SDL's events into the engine's input: keys (through the player's key
// bindings), the mouse (relative mode while the game locks the cursor; only
// the captured mouse and the right stick turn the view, never a free
// pointer, and a press on a widget never reaches the game), game controllers with hot-plug (left
// stick walks, right stick looks, A uses, Start pauses, B goes back), and touches (SDL's mouse
// events made from touches are ignored) with an on-screen stick, a look area and a tap that uses
// while playing (TouchRouter, shared with the browser).
// Pointer presses go to the adverts first, then the UI canvases.

#include <SDL.h>

#include <functional>
#include <vector>

#include "platform/desktop/KeyBindings.h"
#include "platform/input/Input.h"
#include "platform/ui/TouchRouter.h"

class Engine;
class DesktopWindow;
class AdOverlay;
class UIDrawList;

class DesktopInput {
public:
    DesktopInput(Engine& engine, DesktopWindow& window, AdOverlay& ads);
    ~DesktopInput();
    DesktopInput(const DesktopInput&) = delete;
    DesktopInput& operator=(const DesktopInput&) = delete;

    // Handles one event; returns false for the ones it leaves to the loop (quit, window events).
    bool Handle(const SDL_Event& e);
    // Once per frame before the engine steps: the right stick's look.
    void BeginFrame(double seconds);
    // After the frame: applies the game's cursor lock and visibility to the window.
    void ApplyCursor(bool focused);
    // The on-screen stick and look area, while touch play is on.
    void DrawTouchControls(UIDrawList& list) const;
    void FocusLost();

    // Mouse position in drawable pixels, y down (for hover feedback).
    Vector2 MousePixels() const { return mousePixels; }
    bool TouchPlay() const;
    // The open game controllers (they rumble for the haptics facility).
    const std::vector<SDL_GameController*>& Controllers() const { return controllers; }

private:
    Input& In();
    Vector2 ToPixels(int x, int y) const;  // window points to drawable pixels, y down
    Vector2 ForInput(Vector2 pixelsYDown) const;
    void HandleKey(const SDL_KeyboardEvent& k, bool down);
    void HandleTouch(const SDL_TouchFingerEvent& t);
    void HandleController(const SDL_Event& e);

    Engine& engine;
    DesktopWindow& window;
    AdOverlay& ads;
    KeyBindings bindings;
    std::vector<SDL_GameController*> controllers;
    Vector2 rightStick;
    Vector2 leftStickPad;
    Vector2 mousePixels;
    bool relativeMode = false;
    bool touchSeen = false;
    TouchRouter touches;  // the fingers, and the mouse's presses on adverts and widgets
};
