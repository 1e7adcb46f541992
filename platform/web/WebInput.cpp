#include "platform/web/WebInput.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "platform/adnetworks/AdOverlay.h"
#include "platform/input/InputBindings.h"
#include "platform/scene/Engine.h"

namespace {
constexpr const char* kCanvas = "#canvas";
// As the desktop reads its game controllers.
constexpr float kPadDeadZone = 0.18f;
constexpr float kStickLookPixelsPerSecond = 900.0f;

float PadAxis(double raw) {
    const float v = std::clamp(static_cast<float>(raw), -1.0f, 1.0f);
    if (std::fabs(v) < kPadDeadZone) return 0.0f;
    return (v - std::copysign(kPadDeadZone, v)) / (1.0f - kPadDeadZone);
}

// The standard layout's buttons the game hears, and as which key.
struct PadButton {
    int index;
    KeyCode key;
};
constexpr PadButton kPadButtons[] = {
    {0, KeyCode::E},           {1, KeyCode::Escape},     {9, KeyCode::Escape},
    {12, KeyCode::UpArrow},    {13, KeyCode::DownArrow}, {14, KeyCode::LeftArrow},
    {15, KeyCode::RightArrow},
};

KeyCode KeyForCode(std::string_view code) {
    if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z')
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (code[3] - 'A'));
    if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9')
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (code[5] - '0'));
    struct Named {
        std::string_view code;
        KeyCode key;
    };
    static constexpr Named kNamed[] = {
        {"ArrowUp", KeyCode::UpArrow},
        {"ArrowDown", KeyCode::DownArrow},
        {"ArrowLeft", KeyCode::LeftArrow},
        {"ArrowRight", KeyCode::RightArrow},
        {"Escape", KeyCode::Escape},
        {"Space", KeyCode::Space},
        {"Enter", KeyCode::Enter},
        {"Tab", KeyCode::Tab},
        {"Backspace", KeyCode::Backspace},
        {"Delete", KeyCode::Delete},
        {"ShiftLeft", KeyCode::LeftShift},
        {"ShiftRight", KeyCode::RightShift},
        {"ControlLeft", KeyCode::LeftControl},
        {"ControlRight", KeyCode::RightControl},
        {"AltLeft", KeyCode::LeftAlt},
        {"AltRight", KeyCode::RightAlt},
    };
    for (const Named& n : kNamed)
        if (n.code == code) return n.key;
    return KeyCode::None;
}
}  // namespace

WebInput::WebInput(Engine& e, AdOverlay& a) : engine(e), ads(a), touches(a) {
    emscripten_set_touchstart_callback(kCanvas, this, EM_TRUE, OnTouch);
    emscripten_set_touchmove_callback(kCanvas, this, EM_TRUE, OnTouch);
    emscripten_set_touchend_callback(kCanvas, this, EM_TRUE, OnTouch);
    emscripten_set_touchcancel_callback(kCanvas, this, EM_TRUE, OnTouch);
    emscripten_set_mousedown_callback(kCanvas, this, EM_TRUE, OnMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnMouse);
    emscripten_set_mousemove_callback(kCanvas, this, EM_TRUE, OnMouse);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnKey);
    emscripten_set_pointerlockchange_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, EM_TRUE,
                                              OnPointerLock);
    // Refused (too soon after the player let it go): ask again at the next frame.
    emscripten_set_pointerlockerror_callback(
        EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, EM_TRUE, [](int, const void*, void* self) {
            static_cast<WebInput*>(self)->lockRequested = false;
            return EM_TRUE;
        });
}

WebInput::~WebInput() {
    emscripten_html5_remove_all_event_listeners();
}

Input& WebInput::In() {
    return engine.Service<Input>();
}

void WebInput::SetCanvas(int w, int h, float pixelRatio) {
    width = w;
    height = h;
    ratio = pixelRatio;
    touches.SetWindow({static_cast<float>(w), static_cast<float>(h)});
}

bool WebInput::TouchPlay() const {
    const Input* in = engine.FindService<Input>();
    return touchSeen && in && in->Cursor().lockState == CursorLockMode::Locked;
}

void WebInput::Touch(int type, int64_t id, Vector2 px) {
    if (type == EMSCRIPTEN_EVENT_TOUCHSTART)
        touches.FingerDown(id, px, TouchPlay(), In());
    else if (type == EMSCRIPTEN_EVENT_TOUCHMOVE)
        touches.FingerMove(id, px, In());
    else
        touches.FingerUp(id, px, type == EMSCRIPTEN_EVENT_TOUCHCANCEL, {}, TouchPlay(), In());
}

EM_BOOL WebInput::OnTouch(int type, const EmscriptenTouchEvent* e, void* self) {
    auto& me = *static_cast<WebInput*>(self);
    me.touchSeen = true;
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        const Vector2 px{static_cast<float>(t.targetX) * me.ratio,
                         static_cast<float>(t.targetY) * me.ratio};
        me.Touch(type, t.identifier, px);
    }
    return EM_TRUE;  // no mouse events made from touches, no page scrolling
}

EM_BOOL WebInput::OnMouse(int type, const EmscriptenMouseEvent* e, void* self) {
    auto& me = *static_cast<WebInput*>(self);
    Input& in = me.In();
    const Vector2 px{static_cast<float>(e->targetX) * me.ratio,
                     static_cast<float>(e->targetY) * me.ratio};
    if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
        // Only while a level is played does the mouse turn the view: a pointer on its
        // way to a button behind the pause screen never does.
        const bool looks = in.Cursor().lockState == CursorLockMode::Locked;
        const Vector2 delta = looks ? Vector2{static_cast<float>(e->movementX) * me.ratio,
                                              -static_cast<float>(e->movementY) * me.ratio}
                                    : Vector2{};
        in.FeedMouseMotion(me.ForInput(px), delta);
        me.touches.PointerMove(px);
        return EM_TRUE;
    }
    const MouseButton b = e->button == 2   ? MouseButton::Right
                          : e->button == 1 ? MouseButton::Middle
                                           : MouseButton::Left;
    const bool down = type == EMSCRIPTEN_EVENT_MOUSEDOWN;
    // The click that lets the page take the pointer is not also a use. While
    // locked the pointer stands still and unseen: a click is the game's alone.
    const bool takesPointer = down && !me.pointerLocked && me.lockRequested;
    me.touches.MouseButtonChanged(b, down, px, me.pointerLocked, in, !takesPointer);
    return EM_TRUE;
}

EM_BOOL WebInput::OnKey(int type, const EmscriptenKeyboardEvent* e, void* self) {
    auto& me = *static_cast<WebInput*>(self);
    if (e->repeat) return EM_TRUE;
    const KeyCode physical = KeyForCode(e->code);
    if (physical == KeyCode::None) return EM_FALSE;  // the browser's own keys keep working
    const bool down = type == EMSCRIPTEN_EVENT_KEYDOWN;
    // The player's bindings, as on the desktop; a key taken by a capture on screen is theirs.
    InputBindings& bindings = me.engine.Service<InputBindings>();
    if (down && bindings.OfferKey(physical)) return EM_TRUE;
    const KeyCode key = bindings.Translate(physical);
    if (key == KeyCode::None) return EM_TRUE;
    // A full-screen advert has the player's attention: Esc closes it, as on the
    // desktop, and the game hears nothing but the keys' release.
    if (down && key == KeyCode::Escape && me.ads.Back()) return EM_TRUE;
    if (down && me.ads.BlocksGame()) return EM_TRUE;
    if (down)
        me.In().FeedKeyDown(key);
    else
        me.In().FeedKeyUp(key);
    return EM_TRUE;
}

bool WebInput::WantsPointerLock() const {
    const Input* in = engine.FindService<Input>();
    return lockSupported && !touchSeen && in && in->Cursor().lockState == CursorLockMode::Locked &&
           !ads.BlocksGame();
}

void WebInput::ApplyCursor() {
    const bool wants = WantsPointerLock();
    if (wants && !pointerLocked && !lockRequested) {
        // Deferred by the browser until a click or key lets the page take the pointer.
        if (emscripten_request_pointerlock(kCanvas, EM_TRUE) == EMSCRIPTEN_RESULT_NOT_SUPPORTED)
            lockSupported = false;  // the mouse looks as far as the window reaches
        else
            lockRequested = true;
    } else if (!wants) {
        lockRequested = false;
        if (pointerLocked) emscripten_exit_pointerlock();
    }
}

EM_BOOL WebInput::OnPointerLock(int, const EmscriptenPointerlockChangeEvent* e, void* self) {
    auto& me = *static_cast<WebInput*>(self);
    const bool was = me.pointerLocked;
    me.pointerLocked = e->isActive;
    me.lockRequested = false;
    // The browser gave the pointer back while the level still wanted it: its
    // Esc (which the page never hears) or a switch away. Pause, as Esc does.
    EmscriptenVisibilityChangeEvent page{};
    const bool shown = emscripten_get_visibility_status(&page) != EMSCRIPTEN_RESULT_SUCCESS ||
                       !page.hidden;  // a hidden page pauses on its own
    if (was && !me.pointerLocked && shown && me.WantsPointerLock()) {
        me.In().FeedKeyDown(KeyCode::Escape);
        me.In().FeedKeyUp(KeyCode::Escape);
    }
    return EM_TRUE;
}

void WebInput::PollGamepads() {
    // Not every browser has the Gamepad API; a page without a pad has nothing to read.
    if (emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS) return;
    uint32_t held = 0;
    Vector2 left, right;
    const int count = emscripten_get_num_gamepads();
    for (int i = 0; i < count; ++i) {
        EmscriptenGamepadEvent pad;
        if (emscripten_get_gamepad_status(i, &pad) != EMSCRIPTEN_RESULT_SUCCESS || !pad.connected)
            continue;
        // Another layout puts the sticks and buttons elsewhere: better none than wrong ones.
        if (std::strcmp(pad.mapping, "standard") != 0) continue;
        for (const PadButton& b : kPadButtons)
            if (b.index < pad.numButtons && pad.digitalButton[b.index]) held |= 1u << b.index;
        if (pad.numAxes >= 4) {
            const Vector2 l{PadAxis(pad.axis[0]), -PadAxis(pad.axis[1])};
            const Vector2 r{PadAxis(pad.axis[2]), -PadAxis(pad.axis[3])};
            if (left.x == 0.0f && left.y == 0.0f) left = l;
            if (right.x == 0.0f && right.y == 0.0f) right = r;
        }
    }
    Input& in = In();
    for (const PadButton& b : kPadButtons) {
        const uint32_t bit = 1u << b.index;
        if ((held & bit) == (padButtons & bit)) continue;
        if (held & bit) {
            // As a key: Esc closes a full-screen advert, which otherwise hears nothing.
            if (b.key == KeyCode::Escape && ads.Back()) continue;
            if (!ads.BlocksGame()) in.FeedKeyDown(b.key);
        } else {
            in.FeedKeyUp(b.key);
        }
    }
    padButtons = held;
    if (!touches.StickHeld() && (left.x != padLeft.x || left.y != padLeft.y))
        in.FeedStick(GamepadStick::Left, left);
    if (right.x != padRight.x || right.y != padRight.y) in.FeedStick(GamepadStick::Right, right);
    padLeft = left;
    padRight = right;
    // The right stick looks only while a level is played, as the mouse does.
    const double now = emscripten_get_now() / 1000.0;
    const double seconds = lastPadPoll < 0.0 ? 0.0 : std::min(now - lastPadPoll, 0.1);
    lastPadPoll = now;
    if ((right.x != 0.0f || right.y != 0.0f) && in.Cursor().lockState == CursorLockMode::Locked &&
        !ads.BlocksGame())
        in.FeedMouseMotion(ForInput(touches.PointerAt()),
                           right * (static_cast<float>(seconds) * kStickLookPixelsPerSecond));
}

void WebInput::FocusLost() {
    In().FeedFocusLost();
    touches.Forget();
}

void WebInput::DrawTouchControls(UIDrawList& list) const {
    if (TouchPlay()) touches.DrawControls(list, false);
}
