/*
 * Gathers device events as they arrive and turns them into a state that holds still for a whole
 * frame. The Feed methods mostly write pending values; Latch, run by a hook in the engine's input
 * phase, copies these to what the getters read and then clears the edges and sums. Sticks are the
 * exception, as their value is written straight through. A press shorter than a frame survives as
 * an edge, and a finger stays on record until its end has been reported.
 */
#include "platform/input/Input.h"

#include <algorithm>
#include <cctype>

#include "platform/core/Debug.h"

namespace {

// In the order of KeyCode.
// clang-format off
constexpr std::string_view keyNames[] = {
    "None",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
    "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z",
    "Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4", "Alpha5", "Alpha6", "Alpha7", "Alpha8", "Alpha9",
    "UpArrow", "DownArrow", "LeftArrow", "RightArrow",
    "Escape", "Space", "Enter", "Tab", "Backspace", "Delete",
    "LeftShift", "RightShift", "LeftControl", "RightControl", "LeftAlt", "RightAlt",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
};
// clang-format on
static_assert(std::size(keyNames) == static_cast<size_t>(KeyCode::Count));

bool SameLetters(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char p, char q) {
               // The casts matter: tolower is undefined for negative values, which a plain char
               // can hold.
               return std::tolower(static_cast<unsigned char>(p)) ==
                      std::tolower(static_cast<unsigned char>(q));
           });
}

template <typename E>
size_t IndexOf(E e, size_t count) {
    // A negative value becomes a huge size_t, so the one comparison below catches both ends of the
    // range.
    const auto i = static_cast<size_t>(e);
    return i < count ? i : count;  // `count` marks an out-of-range value
}

Vector2 ClampEach(Vector2 v) {
    return {Mathf::Clamp(v.x, -1.0f, 1.0f), Mathf::Clamp(v.y, -1.0f, 1.0f)};
}

}  // namespace

KeyCode KeyCodeFromName(std::string_view name) {
    // Starts at 1 because "None" and an unknown name give the same answer.
    for (size_t i = 1; i < std::size(keyNames); ++i)
        if (SameLetters(keyNames[i], name)) return static_cast<KeyCode>(i);
    return KeyCode::None;
}

std::string_view KeyCodeName(KeyCode key) {
    const size_t i = IndexOf(key, std::size(keyNames));
    return i < std::size(keyNames) ? keyNames[i] : std::string_view("None");
}

Input::Input(Engine& owner) : engine(owner) {
    // The hook captures `this`, so the object must stay at its address, and the destructor must
    // remove the hook while the engine still exists.
    hook = engine.AddFrameHook(FramePhase::Input, [this] { Latch(); });
}

Input::~Input() {
    engine.RemoveFrameHook(hook);
}

Input& Input::Current() {
    return Engine::Current().Service<Input>();
}

// ---------------------------------------------------------------- reading

bool Input::GetKey(KeyCode key) const {
    const size_t i = IndexOf(key, keyCount);
    return i < keyCount && keys[i].held;
}

bool Input::GetKeyDown(KeyCode key) const {
    const size_t i = IndexOf(key, keyCount);
    return i < keyCount && keys[i].pressed;
}

bool Input::GetKeyUp(KeyCode key) const {
    const size_t i = IndexOf(key, keyCount);
    return i < keyCount && keys[i].released;
}

bool Input::GetMouseButton(MouseButton button) const {
    const size_t i = IndexOf(button, buttonCount);
    return i < buttonCount && buttons[i].held;
}

bool Input::GetMouseButtonDown(MouseButton button) const {
    const size_t i = IndexOf(button, buttonCount);
    return i < buttonCount && buttons[i].pressed;
}

bool Input::GetMouseButtonUp(MouseButton button) const {
    const size_t i = IndexOf(button, buttonCount);
    return i < buttonCount && buttons[i].released;
}

Vector2 Input::Stick(GamepadStick stick) const {
    const size_t i = IndexOf(stick, sticks.size());
    return i < sticks.size() ? sticks[i] : Vector2{};
}

float Input::KeyAxis(KeyCode plus, KeyCode plusAlt, KeyCode minus, KeyCode minusAlt) const {
    // Both keys of a pair held together count once, and opposite directions cancel to 0.
    return ((GetKey(plus) || GetKey(plusAlt)) ? 1.0f : 0.0f) -
           ((GetKey(minus) || GetKey(minusAlt)) ? 1.0f : 0.0f);
}

float Input::GetAxis(std::string_view axisName) const {
    if (axisName == "Horizontal") {
        const float keysPart =
            KeyAxis(KeyCode::D, KeyCode::RightArrow, KeyCode::A, KeyCode::LeftArrow);
        // Keys and stick are added, then limited: D with the stick at 0.5 gives 1, A with the
        // stick at 0.5 gives -0.5.
        return Mathf::Clamp(keysPart + Stick(GamepadStick::Left).x, -1.0f, 1.0f);
    }
    if (axisName == "Vertical") {
        const float keysPart =
            KeyAxis(KeyCode::W, KeyCode::UpArrow, KeyCode::S, KeyCode::DownArrow);
        return Mathf::Clamp(keysPart + Stick(GamepadStick::Left).y, -1.0f, 1.0f);
    }
    if (axisName == "Mouse X" || axisName == "Mouse Y") {
        Vector2 moved = mouseDelta;
        // The first finger stands in only in a frame without mouse events. The flag is tested, not
        // the distance, so mouse events that add up to zero still count as the mouse's.
        if (!mouseMoved && touchesDriveMouse && !touches.empty())
            moved = touches.front().deltaPosition;
        return (axisName == "Mouse X" ? moved.x : moved.y) * mouseAxisPerPixel;
    }
    if (axisName == "Mouse ScrollWheel") return wheel * scrollAxisPerNotch;
    // The insert succeeds only the first time, so a wrong name asked for every frame is logged
    // once.
    if (unknownAxes.insert(std::string(axisName)).second)
        Debug::LogError("Input: no axis named '" + std::string(axisName) + "'");
    return 0.0f;
}

Vector2 Input::Movement() const {
    return {GetAxis("Horizontal"), GetAxis("Vertical")};
}

Vector2 Input::LookDelta() const {
    return {GetAxis("Mouse X"), GetAxis("Mouse Y")};
}

Touch Input::GetTouch(int index) const {
    if (index < 0 || index >= TouchCount()) return Touch{};
    return touches[static_cast<size_t>(index)];
}

// ---------------------------------------------------------------- feeding

void Input::FeedDown(Switch& s) {
    if (s.down) return;  // auto-repeat
    s.down = true;
    s.wentDown = true;
}

void Input::FeedUp(Switch& s) {
    // A release whose press was never fed makes no edge, so callers may pass on releases freely.
    if (!s.down) return;
    s.down = false;
    s.wentUp = true;
}

void Input::FeedKeyDown(KeyCode key) {
    const size_t i = IndexOf(key, keyCount);
    // None is refused, so its switch stays up and GetKey(KeyCode::None) reads false.
    if (i < keyCount && key != KeyCode::None) FeedDown(keys[i]);
}

void Input::FeedKeyUp(KeyCode key) {
    const size_t i = IndexOf(key, keyCount);
    if (i < keyCount && key != KeyCode::None) FeedUp(keys[i]);
}

void Input::FeedMouseButtonDown(MouseButton button) {
    const size_t i = IndexOf(button, buttonCount);
    if (i < buttonCount) FeedDown(buttons[i]);
}

void Input::FeedMouseButtonUp(MouseButton button) {
    const size_t i = IndexOf(button, buttonCount);
    if (i < buttonCount) FeedUp(buttons[i]);
}

void Input::FeedMouseMotion(Vector2 position, Vector2 delta) {
    fedMousePosition = position;
    // Several motions may arrive in one frame: the distances add up, while the position keeps the
    // latest.
    fedMouseDelta = fedMouseDelta + delta;
    fedMouseMoved = true;
}

void Input::FeedMouseWheel(float notches) {
    fedWheel += notches;
}

void Input::FeedStick(GamepadStick stick, Vector2 value) {
    const size_t i = IndexOf(stick, sticks.size());
    // Each axis is limited by itself, so a diagonal of (1, 1) keeps its length of about 1.41.
    if (i < sticks.size()) sticks[i] = ClampEach(value);
}

Input::Finger* Input::LiveFinger(int64_t id) {
    // Ended fingers remain in the list until Latch has reported them. Skipping them lets a reused
    // id start a new touch within the same frame.
    for (Finger& f : fingers)
        if (f.id == id && !f.ended && !f.canceled) return &f;
    return nullptr;
}

void Input::FeedTouchBegan(int64_t fingerId, Vector2 position) {
    if (Finger* f = LiveFinger(fingerId)) {
        f->position = position;  // a repeated begin is a move
        return;
    }
    // A finger over the limit is dropped for now; its later moves come back here and start it once
    // there is room.
    if (fingers.size() >= maxTouches) return;
    Finger f;
    f.id = fingerId;
    f.position = position;
    f.reported = position;
    fingers.push_back(f);
}

void Input::FeedTouchMoved(int64_t fingerId, Vector2 position) {
    if (Finger* f = LiveFinger(fingerId))
        f->position = position;
    else
        FeedTouchBegan(fingerId, position);
}

void Input::FeedTouchEnded(int64_t fingerId, Vector2 position) {
    Finger* f = LiveFinger(fingerId);
    if (!f) {
        // An end without a known begin still makes a whole touch, reported as Began and then
        // Ended. Only a full list prevents that.
        FeedTouchBegan(fingerId, position);
        f = LiveFinger(fingerId);
        if (!f) return;
    }
    f->position = position;
    f->ended = true;
}

void Input::FeedTouchCanceled(int64_t fingerId) {
    if (Finger* f = LiveFinger(fingerId)) f->canceled = true;
}

void Input::FeedFocusLost() {
    // Goes through FeedUp, so that what was held shows an ordinary release at the next latch.
    for (Switch& s : keys) FeedUp(s);
    for (Switch& s : buttons) FeedUp(s);
    // A finger that has already lifted keeps its normal end.
    for (Finger& f : fingers)
        if (!f.ended) f.canceled = true;
    sticks.fill(Vector2{});
}

// ---------------------------------------------------------------- frame

void Input::LatchSwitch(Switch& s) {
    s.pressed = s.wentDown;
    s.released = s.wentUp;
    // A press and release between two latches reads as pressed, held and released in one frame,
    // and as nothing in the next. With `down` alone, such a press would be pressed but not held.
    s.held = s.down || s.wentDown;
    s.wentDown = false;
    s.wentUp = false;
}

void Input::Latch() {
    for (Switch& s : keys) LatchSwitch(s);
    for (Switch& s : buttons) LatchSwitch(s);

    // Without a new event the position stays, whereas distance and wheel fall back to zero.
    mousePosition = fedMouseMoved ? fedMousePosition : mousePosition;
    mouseDelta = fedMouseDelta;
    mouseMoved = fedMouseMoved;
    wheel = fedWheel;
    fedMouseDelta = Vector2{};
    fedMouseMoved = false;
    fedWheel = 0.0f;

    touches.clear();
    for (Finger& f : fingers) {
        Touch t;
        t.fingerId = f.id;
        t.position = f.position;
        if (!f.seen) {
            t.phase = TouchPhase::Began;  // even when it has ended already: next frame
            // A finger that began and ended before this latch reads Began now, Ended at the next
            // one, and is then removed.
            f.seen = true;
        } else {
            // Measured from the last reported position, so all moves since the previous latch
            // merge into one.
            t.deltaPosition = f.position - f.reported;
            if (f.canceled)
                t.phase = TouchPhase::Canceled;
            else if (f.ended)
                t.phase = TouchPhase::Ended;
            else if (f.position == f.reported)
                t.phase = TouchPhase::Stationary;
            else
                t.phase = TouchPhase::Moved;
        }
        f.reported = f.position;
        touches.push_back(t);
    }
    // A finger whose end this frame reports is gone by the next.
    size_t w = 0;
    // Relies on touches[i] describing fingers[i], as the loop above built them in step. Compacting
    // in place keeps the order, so the front touch is the one that began first.
    for (size_t i = 0; i < fingers.size(); ++i) {
        const TouchPhase p = touches[i].phase;
        if (p == TouchPhase::Ended || p == TouchPhase::Canceled) continue;
        fingers[w++] = fingers[i];
    }
    fingers.resize(w);
}
