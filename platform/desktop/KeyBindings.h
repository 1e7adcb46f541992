#pragma once
// The player's keys for the game's actions, kept in the preference store
// ("KEY_Forward" = "W", ...). A key bound to an action reaches the game as
// that action's own key (so "Forward" bound to Z walks on Z); every other key
// reaches it as itself. Missing or unknown entries fall back to the defaults.

#include <SDL.h>

#include <array>
#include <string>

#include "platform/input/Input.h"

class PreferenceStore;

class KeyBindings {
public:
    enum Action { Forward, Back, Left, Right, Use, Pause, ActionCount };

    // Reads the bindings, writing the defaults of missing ones so the player can edit them.
    void Load(PreferenceStore& prefs);
    // What the game sees for a physical key; None when the key means nothing to it.
    KeyCode Translate(SDL_Scancode scancode) const;

    static KeyCode FromScancode(SDL_Scancode scancode);
    static const char* ActionName(Action a);
    static KeyCode GameKey(Action a);
    KeyCode Bound(Action a) const { return bound[a]; }

private:
    std::array<KeyCode, ActionCount> bound{KeyCode::W, KeyCode::S, KeyCode::A,
                                           KeyCode::D, KeyCode::E, KeyCode::Escape};
};

// The physical key that reports `key` (for scripted input); SDL_SCANCODE_UNKNOWN for none.
SDL_Scancode ScancodeForKey(KeyCode key);
