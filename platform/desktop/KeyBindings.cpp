/*
 * Turns SDL scancodes into the key codes the game reads, applying the player's choices on the way.
 * Load fills the table of bound keys from the preferences; until it runs, the class defaults
 * apply. Translate names the physical key through FromScancode, then looks it up in that table.
 * ScancodeForKey searches the fixed mapping backwards and ignores the bindings.
 */
#include "platform/desktop/KeyBindings.h"

#include "platform/core/Debug.h"
#include "platform/core/PreferenceStore.h"

// Indexed by Action, so the order must match the enum, and ActionCount is not a valid argument.
// The names also form the preference keys: renaming one leaves players' stored entries unread.
const char* KeyBindings::ActionName(Action a) {
    static const char* names[] = {"Forward", "Back", "Left", "Right", "Use", "Pause"};
    return names[a];
}

KeyCode KeyBindings::GameKey(Action a) {
    static const KeyCode keys[] = {KeyCode::W, KeyCode::S, KeyCode::A,
                                   KeyCode::D, KeyCode::E, KeyCode::Escape};
    return keys[a];
}

void KeyBindings::Load(PreferenceStore& prefs) {
    for (int i = 0; i < ActionCount; ++i) {
        const auto a = static_cast<Action>(i);
        const std::string key = std::string("KEY_") + ActionName(a);
        if (!prefs.HasKey(key)) {
            prefs.SetString(key, std::string(KeyCodeName(GameKey(a))));
            bound[a] = GameKey(a);
            continue;
        }
        const std::string name = prefs.GetString(key);
        const KeyCode k = KeyCodeFromName(name);
        // The unknown entry stays in the store as the player wrote it; only the binding in memory
        // falls back.
        if (k == KeyCode::None) {
            Debug::LogWarning(prefs.Path().string() + ": " + key + ": unknown key '" + name +
                              "', using " + std::string(KeyCodeName(GameKey(a))));
            bound[a] = GameKey(a);
        } else {
            bound[a] = k;
        }
    }
}

// With Forward bound to Z, Z gives W, and W gives None unless another action has taken it. The
// bound keys are searched before the defaults, so Forward and Back can swap W and S. If two
// actions share a key, the first in enum order wins.
KeyCode KeyBindings::Translate(SDL_Scancode scancode) const {
    const KeyCode physical = FromScancode(scancode);
    if (physical == KeyCode::None) return physical;
    for (int i = 0; i < ActionCount; ++i)
        if (bound[i] == physical) return GameKey(static_cast<Action>(i));
    // A default key whose action moved elsewhere no longer does that action.
    for (int i = 0; i < ActionCount; ++i)
        if (GameKey(static_cast<Action>(i)) == physical) return KeyCode::None;
    return physical;
}

KeyCode KeyBindings::FromScancode(SDL_Scancode s) {
    // The range arithmetic needs KeyCode to number these keys consecutively, as SDL does: D lies 3
    // past A in both. SDL puts 0 after 9, so the switch handles it.
    if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (s - SDL_SCANCODE_A));
    if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha1) + (s - SDL_SCANCODE_1));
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

// Returns the lowest matching scancode, so Enter gives the main Return key and not the keypad one.
SDL_Scancode ScancodeForKey(KeyCode key) {
    for (int s = 0; s < SDL_NUM_SCANCODES; ++s)
        if (KeyBindings::FromScancode(static_cast<SDL_Scancode>(s)) == key)
            return static_cast<SDL_Scancode>(s);
    return SDL_SCANCODE_UNKNOWN;
}
