#pragma once
// SDL's keys and controller buttons in the engine's terms, and through the
// player's bindings (InputBindings, in the preference store and changed on the
// Controls screen) into what the game hears. A key or button the player is
// binding on screen goes to the bindings alone.

#include <SDL.h>

#include "platform/input/Input.h"
#include "platform/input/InputBindings.h"

class KeyBindings {
public:
    explicit KeyBindings(InputBindings& player) : bindings(player) {}

    // Writes the defaults of missing entries, so the player finds them in the file.
    void Load() { bindings.WriteMissingDefaults(); }
    // What the game hears for a physical key going down or up (None: nothing); a
    // press taken by a capture on screen is heard as nothing.
    KeyCode Translate(SDL_Scancode scancode, bool down) const;
    KeyCode Translate(SDL_GameControllerButton button, bool down) const;

    static KeyCode FromScancode(SDL_Scancode scancode);
    static GamepadButton FromController(SDL_GameControllerButton button);

private:
    InputBindings& bindings;
};

// The physical key that reports `key` (for scripted input); SDL_SCANCODE_UNKNOWN for none.
SDL_Scancode ScancodeForKey(KeyCode key);
