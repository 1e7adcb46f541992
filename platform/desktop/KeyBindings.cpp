/*
 * Turns SDL scancodes and controller buttons into engine codes through fixed tables, then passes
 * the result through the player's bindings. Both Translate overloads keep the same order: find the
 * physical code, offer it to the bindings if it is a press, and look up its meaning only if the
 * offer was not taken. Nothing is cached here, so each call uses the bindings as they stand.
 */
#include "platform/desktop/KeyBindings.h"

KeyCode KeyBindings::Translate(SDL_Scancode scancode, bool down) const {
    const KeyCode physical = FromScancode(scancode);
    // The offer must come before the lookup, or a press being bound would also act in the game.
    // Releases are never offered, so they are translated even when their press was taken.
    if (down && bindings.OfferKey(physical)) return KeyCode::None;
    return bindings.Translate(physical);
}

KeyCode KeyBindings::Translate(SDL_GameControllerButton button, bool down) const {
    // These cases return before the offer below, so a d-pad press cannot be captured for a binding
    // either.
    switch (button) {
        // The pad's arrows move through screens and are not remapped.
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return KeyCode::UpArrow;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return KeyCode::DownArrow;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return KeyCode::LeftArrow;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return KeyCode::RightArrow;
        default:
            break;
    }
    // A button outside the table becomes None here and still goes through the offer and the
    // lookup.
    const GamepadButton b = FromController(button);
    if (down && bindings.OfferButton(b)) return KeyCode::None;
    return bindings.Translate(b);
}

GamepadButton KeyBindings::FromController(SDL_GameControllerButton button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            return GamepadButton::A;
        case SDL_CONTROLLER_BUTTON_B:
            return GamepadButton::B;
        case SDL_CONTROLLER_BUTTON_X:
            return GamepadButton::X;
        case SDL_CONTROLLER_BUTTON_Y:
            return GamepadButton::Y;
        case SDL_CONTROLLER_BUTTON_BACK:
            return GamepadButton::Back;
        case SDL_CONTROLLER_BUTTON_START:
            return GamepadButton::Start;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return GamepadButton::LeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return GamepadButton::RightShoulder;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK:
            return GamepadButton::LeftStick;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
            return GamepadButton::RightStick;
        // The d-pad ends up here too when this is called directly; only Translate gives it arrow
        // keys.
        default:
            return GamepadButton::None;
    }
}

KeyCode KeyBindings::FromScancode(SDL_Scancode s) {
    // The offset arithmetic needs KeyCode to keep its letters consecutive, as SDL does: C is
    // scancode 6 and A is 4, so C becomes KeyCode::A + 2.
    if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (s - SDL_SCANCODE_A));
    // SDL puts 0 after 9, so the range stops at 9 and the switch handles 0. Scancode 34, the 5
    // key, gives Alpha1 + 4.
    if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha1) + (s - SDL_SCANCODE_1));
    // SDL numbers F13 and up in a separate block, so they are not part of this range and end as
    // None.
    if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F12)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (s - SDL_SCANCODE_F1));
    switch (s) {
        case SDL_SCANCODE_0:
            return KeyCode::Alpha0;
        case SDL_SCANCODE_UP:
            return KeyCode::UpArrow;
        case SDL_SCANCODE_DOWN:
            return KeyCode::DownArrow;
        case SDL_SCANCODE_LEFT:
            return KeyCode::LeftArrow;
        case SDL_SCANCODE_RIGHT:
            return KeyCode::RightArrow;
        case SDL_SCANCODE_ESCAPE:
            return KeyCode::Escape;
        case SDL_SCANCODE_SPACE:
            return KeyCode::Space;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
            return KeyCode::Enter;
        case SDL_SCANCODE_TAB:
            return KeyCode::Tab;
        case SDL_SCANCODE_BACKSPACE:
            return KeyCode::Backspace;
        case SDL_SCANCODE_DELETE:
            return KeyCode::Delete;
        case SDL_SCANCODE_LSHIFT:
            return KeyCode::LeftShift;
        case SDL_SCANCODE_RSHIFT:
            return KeyCode::RightShift;
        case SDL_SCANCODE_LCTRL:
            return KeyCode::LeftControl;
        case SDL_SCANCODE_RCTRL:
            return KeyCode::RightControl;
        case SDL_SCANCODE_LALT:
            return KeyCode::LeftAlt;
        case SDL_SCANCODE_RALT:
            return KeyCode::RightAlt;
        default:
            return KeyCode::None;
    }
}

// Searches FromScancode backwards so there is no second table to keep in step. The lowest scancode
// wins where several share a key: Enter gives SDL_SCANCODE_RETURN, not the keypad's.
SDL_Scancode ScancodeForKey(KeyCode key) {
    for (int s = 0; s < SDL_NUM_SCANCODES; ++s)
        if (KeyBindings::FromScancode(static_cast<SDL_Scancode>(s)) == key)
            return static_cast<SDL_Scancode>(s);
    return SDL_SCANCODE_UNKNOWN;
}
