/*
 * Takes SDL events from the loop through Handle, sorts them by device and feeds them to the
 * engine's Input as keys, pointer motion, wheel and sticks. Presses and fingers go through the
 * touch router, which is given Input along with them. Two calls per frame complete the work:
 * BeginFrame turns a held right stick into look motion, and ApplyCursor brings the window's mouse
 * mode into line with the game's cursor state. The relativeMode flag set there decides how the
 * next mouse events are read, and whether the stick looks at all.
 */
#include "platform/desktop/DesktopInput.h"

#include <algorithm>
#include <cmath>

#include "platform/adnetworks/AdOverlay.h"
#include "platform/desktop/DesktopWindow.h"
#include "platform/scene/Engine.h"
#include "platform/scene/PlayerSettings.h"

namespace {
constexpr float kDeadZone = 0.18f;
// Right-stick look speed at full tilt, in mouse pixels per second.
constexpr float kStickLookPixelsPerSecond = 900.0f;

// The raw range is lopsided: -32768 / 32767 falls just below -1, hence the clamp. Past the dead
// zone the rest is stretched to start from 0, so there is no jump at its edge: raw 16384 is about
// 0.5 and gives (0.5 - 0.18) / 0.82, about 0.39, while full tilt still gives 1.
float Axis(Sint16 raw) {
    const float v = std::max(-1.0f, static_cast<float>(raw) / 32767.0f);
    if (std::fabs(v) < kDeadZone) return 0.0f;
    return (v - std::copysign(kDeadZone, v)) / (1.0f - kDeadZone);
}

int64_t FingerKey(const SDL_TouchFingerEvent& t) {
    // Finger ids are per device; two devices rarely share one, but keep them apart.
    return static_cast<int64_t>(t.fingerId) ^ (static_cast<int64_t>(t.touchId) << 32);
}
}  // namespace

DesktopInput::DesktopInput(Engine& e, DesktopWindow& w, AdOverlay& a)
    : engine(e), window(w), ads(a), bindings(e.Service<InputBindings>()), touches(a) {
    bindings.Load();
    // Controllers present at start arrive as "added" events too.
}

// Must run before DesktopWindow's destructor, whose SDL_Quit shuts down the controller subsystem
// these handles belong to.
DesktopInput::~DesktopInput() {
    for (SDL_GameController* c : controllers) SDL_GameControllerClose(c);
}

Input& DesktopInput::In() {
    return engine.Service<Input>();
}

Vector2 DesktopInput::ToPixels(int x, int y) const {
    const float s = window.PixelScale();
    return {static_cast<float>(x) * s, static_cast<float>(y) * s};
}

// Flips y from down to up, counting pixel rows: with a drawable 720 high, row 0 becomes 719 and
// row 719 becomes 0.
Vector2 DesktopInput::ForInput(Vector2 px) const {
    int w = 0, h = 0;
    window.DrawableSize(w, h);
    return {px.x, static_cast<float>(h) - 1.0f - px.y};
}

// touchSeen is never cleared, so after the first touch the cursor lock alone switches touch play
// on and off. The service is looked up with a null test because this may be asked while no Input
// exists.
bool DesktopInput::TouchPlay() const {
    return touchSeen && engine.FindService<Input>() &&
           engine.FindService<Input>()->Cursor().lockState == CursorLockMode::Locked;
}

void DesktopInput::HandleKey(const SDL_KeyboardEvent& k, bool down) {
    if (k.repeat) return;
    const bool alt = (k.keysym.mod & KMOD_ALT) != 0;
    if (down && (k.keysym.scancode == SDL_SCANCODE_F11 ||
                 (alt && (k.keysym.scancode == SDL_SCANCODE_RETURN ||
                          k.keysym.scancode == SDL_SCANCODE_KP_ENTER)))) {
        // The player's setting: the window follows it after the frame, and it is remembered.
        engine.Service<PlayerSettings>().Set(PlayerSetting::FullScreen,
                                             window.IsFullscreen() ? 0.0f : 1.0f);
        return;
    }
    const KeyCode key = bindings.Translate(k.keysym.scancode, down);
    if (key == KeyCode::None) return;
    // A full-screen advert has the player's attention: Esc closes it, and the
    // game hears nothing but the keys' release.
    if (down && key == KeyCode::Escape && ads.Back()) return;
    // Only presses stop here. A release goes on, so a key held down when the advert appeared does
    // not stay down in the game.
    if (down && ads.BlocksGame()) return;
    if (down)
        In().FeedKeyDown(key);
    else
        In().FeedKeyUp(key);
}

void DesktopInput::HandleTouch(const SDL_TouchFingerEvent& t) {
    touchSeen = true;
    int w = 0, h = 0;
    window.DrawableSize(w, h);
    // The size is passed with each event because the window can be resized between touches. SDL
    // gives finger positions as fractions of the window: 0.5 across a 1280-pixel drawable is pixel
    // 640.
    touches.SetWindow({static_cast<float>(w), static_cast<float>(h)});
    const Vector2 px{t.x * static_cast<float>(w), t.y * static_cast<float>(h)};
    const int64_t id = FingerKey(t);
    if (t.type == SDL_FINGERDOWN)
        touches.FingerDown(id, px, TouchPlay(), In());
    else if (t.type == SDL_FINGERMOTION)
        touches.FingerMove(id, px, In());
    else
        touches.FingerUp(id, px, false, leftStickPad, TouchPlay(), In());
}

void DesktopInput::HandleController(const SDL_Event& e) {
    Input& in = In();
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED:
            // For an added device `which` is a device index, to be opened; for a removed one it is
            // an instance id, hence the search through the open controllers below.
            if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which))
                controllers.push_back(c);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            for (auto it = controllers.begin(); it != controllers.end(); ++it) {
                if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == e.cdevice.which) {
                    SDL_GameControllerClose(*it);
                    controllers.erase(it);
                    // A controller that has gone sends no more axis events, so its last tilt would
                    // keep walking or turning the player unless both sticks are centred here.
                    leftStickPad = rightStick = {};
                    in.FeedStick(GamepadStick::Left, {});
                    in.FeedStick(GamepadStick::Right, {});
                    // erase has invalidated the iterator, so the loop must end before it is
                    // advanced.
                    break;
                }
            }
            break;
        case SDL_CONTROLLERAXISMOTION: {
            // Each event carries one axis, so the vectors keep the other one's last value. SDL's
            // stick y grows downwards and is negated to make up positive.
            const float v = Axis(e.caxis.value);
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
                leftStickPad.x = v;
            else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
                leftStickPad.y = -v;
            else if (e.caxis.axis == SDL_CONTROLLER_AXIS_RIGHTX)
                rightStick.x = v;
            else if (e.caxis.axis == SDL_CONTROLLER_AXIS_RIGHTY)
                rightStick.y = -v;
            // While a finger holds the on-screen stick, the controller's tilt is stored but not
            // fed, so the two do not fight over the left stick.
            if (!touches.StickHeld()) in.FeedStick(GamepadStick::Left, leftStickPad);
            in.FeedStick(GamepadStick::Right, rightStick);
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
            const KeyCode key =
                bindings.Translate(static_cast<SDL_GameControllerButton>(e.cbutton.button), down);
            if (key == KeyCode::None) break;
            if (down)
                in.FeedKeyDown(key);
            else
                in.FeedKeyUp(key);
            break;
        }
        default:
            break;
    }
}

bool DesktopInput::Handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            HandleKey(e.key, e.type == SDL_KEYDOWN);
            return true;
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID) return true;
            const float s = window.PixelScale();
            // While captured, the position stays where the pointer last was free, and only the
            // relative motion counts. At scale 2, xrel 3 and yrel -4 give a delta of (6, 8), with
            // y up.
            if (!relativeMode) mousePixels = ToPixels(e.motion.x, e.motion.y);
            // Only the captured mouse turns the view: a pointer on its way to a button never does.
            const Vector2 delta = relativeMode ? Vector2{static_cast<float>(e.motion.xrel) * s,
                                                         -static_cast<float>(e.motion.yrel) * s}
                                               : Vector2{};
            In().FeedMouseMotion(ForInput(mousePixels), delta);
            if (!relativeMode) touches.PointerMove(mousePixels);
            return true;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) return true;
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            MouseButton b;
            if (e.button.button == SDL_BUTTON_LEFT)
                b = MouseButton::Left;
            else if (e.button.button == SDL_BUTTON_RIGHT)
                b = MouseButton::Right;
            else if (e.button.button == SDL_BUTTON_MIDDLE)
                b = MouseButton::Middle;
            else
                return true;
            if (!relativeMode) mousePixels = ToPixels(e.button.x, e.button.y);
            touches.MouseButtonChanged(b, down, mousePixels, relativeMode, In());
            return true;
        }
        case SDL_MOUSEWHEEL:
            if (e.wheel.which == SDL_TOUCH_MOUSEID) return true;
            In().FeedMouseWheel(e.wheel.preciseY);
            return true;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            HandleTouch(e.tfinger);
            return true;
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
        case SDL_CONTROLLERAXISMOTION:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            HandleController(e);
            return true;
        default:
            return false;
    }
}

void DesktopInput::BeginFrame(double seconds) {
    // The right stick looks only while the game has the mouse captured, as the mouse does.
    if (!relativeMode || (rightStick.x == 0.0f && rightStick.y == 0.0f)) return;
    // Scaling by time keeps the turn speed the same at any frame rate: at full tilt a 1/60 s frame
    // moves 15 pixels. The cap limits a long stall to 90 pixels, so the view does not swing round
    // after it.
    const auto step = static_cast<float>(std::min(seconds, 0.1)) * kStickLookPixelsPerSecond;
    In().FeedMouseMotion(ForInput(mousePixels), rightStick * step);
}

void DesktopInput::FocusLost() {
    In().FeedFocusLost();
    touches.Forget();
}

void DesktopInput::ApplyCursor(bool focused) {
    const CursorState& c = In().Cursor();
    // Mouse look only while the game asks for it, has the focus and no advert covers it.
    const bool wantRelative = focused && c.lockState == CursorLockMode::Locked && !ads.BlocksGame();
    // SDL is called only when the mode changes, though this runs after each frame. An advert
    // opening over a locked cursor ends the capture, and its closing restores it.
    if (wantRelative != relativeMode) {
        SDL_SetRelativeMouseMode(wantRelative ? SDL_TRUE : SDL_FALSE);
        relativeMode = wantRelative;
    }
    SDL_SetWindowGrab(window.Handle(),
                      focused && c.lockState == CursorLockMode::Confined ? SDL_TRUE : SDL_FALSE);
    // Uses the mode just set above. An advert brings the pointer back even if the game hides it,
    // as the player needs it to close the advert.
    const bool show = !relativeMode && (c.visible || ads.BlocksGame());
    SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

void DesktopInput::DrawTouchControls(UIDrawList& list) const {
    if (TouchPlay()) touches.DrawControls(list, true);
}
