#pragma once
// What the player does with keyboard, mouse, gamepad stick and fingers, as one
// snapshot per frame that game code reads: keys and mouse buttons (held,
// pressed this frame, released this frame), the mouse position and movement,
// touches with their phase and movement, and named axes.
//
// Reading (game code):  Input& in = Input::Current();
//   in.GetKey(KeyCode::W), in.GetKeyDown(KeyCode::E), in.GetMouseButton(MouseButton::Left)
//   in.TouchCount(), in.GetTouch(0).deltaPosition
//   in.GetAxis("Horizontal"), in.Movement(), in.LookDelta()
//
// Axes:
//   "Horizontal"         D / RightArrow +1, A / LeftArrow -1, plus the left stick's x; within -1..1
//   "Vertical"           W / UpArrow +1, S / DownArrow -1, plus the left stick's y; within -1..1
//   "Mouse X", "Mouse Y" mouse movement this frame x `mouseAxisPerPixel` (y up). In a frame
//                        without mouse movement, the first touch's movement stands in for
//                        it, as on a phone (`touchesDriveMouse`).
//   "Mouse ScrollWheel"  wheel notches this frame x `scrollAxisPerNotch` (away from the player > 0)
//   An unknown name reads 0 and is logged once.
//
// Feed contract (the desktop front end each frame, tests directly):
//   - Between two calls of Engine::Frame(), report what happened through the
//     Feed* calls, in the order it happened. Nothing fed is visible to the game
//     until the next frame begins: at the start of each frame (the Input phase,
//     before any Start or Update) the service takes over everything fed since
//     the previous frame, and that snapshot holds for the whole frame, and
//     after it until the next frame begins.
//   - Per-frame values (pressed, released, mouse and wheel movement, touch phases
//     and movement) cover exactly the feeds since the previous frame; in a frame
//     after which nothing was fed they read as nothing happened. Held states and
//     the stick last until they are fed otherwise.
//   - Screen positions are in pixels with the origin at the bottom-left and y
//     up: flip SDL's y (height - 1 - y) and its yrel (-yrel).
//   - Keys and mouse buttons: feed a down once; a down for one already held (the
//     system's auto-repeat) is ignored. A key that goes down and up between two
//     frames reads pressed, released and held in the next frame, so a quick tap
//     is never lost.
//   - Mouse: FeedMouseMotion(position, delta) per motion event; the deltas add
//     up. While the cursor is locked the position stays put and only the delta
//     moves. FeedMouseWheel(notches) per wheel event.
//   - Touches: ids are the platform's finger ids. Touches are listed in the
//     order their fingers went down. A touch reads Began in its first frame
//     (movement zero), then Moved or Stationary, then Ended or Canceled once;
//     one that begins and ends between two frames reads Began, then Ended in
//     the frame after. An unknown id in a move or end is taken as a new touch.
//   - FeedFocusLost() when the window loses the keyboard focus: every held key,
//     button and touch is released.
//   - The cursor's lock state and visibility are set by game code; the front
//     end reads Cursor() after each frame and applies it to the window.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/Engine.h"

// clang-format off
enum class KeyCode {
    None,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    UpArrow, DownArrow, LeftArrow, RightArrow,
    Escape, Space, Enter, Tab, Backspace, Delete,
    LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Count
};
// clang-format on

// "Escape", "W", "Alpha1", "F11" (the enumerator's name, any case); None for an unknown name.
KeyCode KeyCodeFromName(std::string_view name);
std::string_view KeyCodeName(KeyCode key);

enum class MouseButton { Left, Right, Middle, Count };
enum class GamepadStick { Left, Right, Count };
enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };
enum class CursorLockMode { None, Locked, Confined };

// One finger on the screen, as seen in this frame.
struct Touch {
    int64_t fingerId = -1;
    Vector2 position;       // screen pixels, origin bottom-left
    Vector2 deltaPosition;  // since the previous frame
    TouchPhase phase = TouchPhase::Canceled;
};

struct CursorState {
    CursorLockMode lockState = CursorLockMode::None;
    bool visible = true;
};

class Input final : public EngineService {
public:
    explicit Input(Engine& engine);
    ~Input() override;
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // The current engine's input.
    static Input& Current();

    // ---- reading ----
    bool GetKey(KeyCode key) const;
    bool GetKeyDown(KeyCode key) const;
    bool GetKeyUp(KeyCode key) const;
    bool GetMouseButton(MouseButton button) const;
    bool GetMouseButtonDown(MouseButton button) const;
    bool GetMouseButtonUp(MouseButton button) const;
    Vector2 MousePosition() const { return mousePosition; }
    // Pixels the mouse moved this frame (y up).
    Vector2 MouseDelta() const { return mouseDelta; }
    float GetAxis(std::string_view axisName) const;
    // The stick's position, each coordinate in -1..1.
    Vector2 Stick(GamepadStick stick) const;
    // ("Horizontal", "Vertical") and ("Mouse X", "Mouse Y"), for walking and looking.
    Vector2 Movement() const;
    Vector2 LookDelta() const;

    int TouchCount() const { return static_cast<int>(touches.size()); }
    // A touch of this frame by index; an index outside 0..TouchCount()-1 gives an
    // empty touch (finger id -1, phase Canceled).
    Touch GetTouch(int index) const;
    const std::vector<Touch>& Touches() const { return touches; }

    CursorState& Cursor() { return cursor; }
    const CursorState& Cursor() const { return cursor; }

    // ---- settings ----
    float mouseAxisPerPixel = 0.1f;
    float scrollAxisPerNotch = 0.1f;
    bool touchesDriveMouse = true;

    // ---- feed (see the contract above) ----
    void FeedKeyDown(KeyCode key);
    void FeedKeyUp(KeyCode key);
    void FeedMouseButtonDown(MouseButton button);
    void FeedMouseButtonUp(MouseButton button);
    void FeedMouseMotion(Vector2 position, Vector2 delta);
    void FeedMouseWheel(float notches);
    void FeedStick(GamepadStick stick, Vector2 value);
    void FeedTouchBegan(int64_t fingerId, Vector2 position);
    void FeedTouchMoved(int64_t fingerId, Vector2 position);
    void FeedTouchEnded(int64_t fingerId, Vector2 position);
    void FeedTouchCanceled(int64_t fingerId);
    void FeedFocusLost();

    // More fingers than this at once are ignored (no device reports as many).
    static constexpr size_t maxTouches = 32;

private:
    static constexpr size_t keyCount = static_cast<size_t>(KeyCode::Count);
    static constexpr size_t buttonCount = static_cast<size_t>(MouseButton::Count);

    // What the feeds report about one switch between two frames, and what a frame reads.
    struct Switch {
        bool down = false;  // as fed
        bool wentDown = false;
        bool wentUp = false;
        bool held = false;  // as read this frame
        bool pressed = false;
        bool released = false;
    };
    struct Finger {
        int64_t id = -1;
        Vector2 position;
        Vector2 reported;   // the position the last frame saw
        bool seen = false;  // a frame has read it as Began
        bool ended = false;
        bool canceled = false;
    };

    // Takes over what was fed since the previous frame (start of each frame).
    void Latch();
    static void FeedDown(Switch& s);
    static void FeedUp(Switch& s);
    static void LatchSwitch(Switch& s);
    Finger* LiveFinger(int64_t id);
    float KeyAxis(KeyCode plus, KeyCode plusAlt, KeyCode minus, KeyCode minusAlt) const;

    Engine& engine;
    int hook = 0;

    std::array<Switch, keyCount> keys{};
    std::array<Switch, buttonCount> buttons{};
    std::array<Vector2, static_cast<size_t>(GamepadStick::Count)> sticks{};

    Vector2 fedMousePosition;
    Vector2 fedMouseDelta;
    bool fedMouseMoved = false;
    float fedWheel = 0.0f;
    Vector2 mousePosition;
    Vector2 mouseDelta;
    bool mouseMoved = false;
    float wheel = 0.0f;

    std::vector<Finger> fingers;
    std::vector<Touch> touches;

    CursorState cursor;
    mutable std::unordered_set<std::string> unknownAxes;
};
