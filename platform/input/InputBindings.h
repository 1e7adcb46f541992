#pragma once
// The player's keys and controller buttons for the game's actions, kept in the
// preference store ("KEY_Forward" = "W", "PAD_Use" = "A"); missing or unknown
// entries fall back to the defaults (an unknown one is logged with the file).
//
// What the game hears: the front ends pass each physical key through
// Translate. A key bound to an action reaches the game as that action's own
// key (Forward bound to Z walks on Z); the default key of an action bound
// elsewhere reaches it as nothing; every other key as itself. Escape always
// reaches it as Escape: it backs out of screens and adverts, so it cannot be
// given to another action (binding Pause elsewhere adds a key that pauses).
// A controller button reaches the game as the key of the action it is bound to.
//
// Remapping on screen: Capture(action) makes the next key (or button) the
// player presses the new binding. The front end offers every key and button
// press through OfferKey / OfferButton first, and while a capture waits the
// game hears nothing of it. Escape ends a capture unchanged. A key another
// action has is refused, and so are the keys kept for the window (F11): the
// capture ends Refused with the action that holds it, so the screen can say
// so. Each binding that changes is stored at once and moves Version().

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/input/Input.h"
#include "platform/scene/Engine.h"

enum class GamepadButton {
    None,
    A,
    B,
    X,
    Y,
    Back,
    Start,
    LeftShoulder,
    RightShoulder,
    LeftStick,
    RightStick,
    Count
};
// "A", "LeftShoulder" (the enumerator's name, any case); None for an unknown name.
GamepadButton GamepadButtonFromName(std::string_view name);
std::string_view GamepadButtonName(GamepadButton button);

enum class KeyAction { Forward, Back, Left, Right, Use, Pause, Count };
enum class PadAction { Use, Pause, Back, Count };

class InputBindings final : public EngineService {
public:
    explicit InputBindings(Engine& engine);
    static InputBindings& Current() { return Engine::Current().Service<InputBindings>(); }

    static constexpr size_t kKeyActions = static_cast<size_t>(KeyAction::Count);
    static constexpr size_t kPadActions = static_cast<size_t>(PadAction::Count);

    // Names as stored ("Forward") and the keys the game knows each action by.
    static const char* ActionName(KeyAction action);
    static const char* ActionName(PadAction action);
    static KeyCode DefaultKey(KeyAction action);
    static GamepadButton DefaultButton(PadAction action);
    // The game's key for a controller action (Use: E; Pause and Back: Escape).
    static KeyCode GameKey(PadAction action);

    KeyCode Key(KeyAction action) const { return keys[static_cast<size_t>(action)]; }
    GamepadButton Button(PadAction action) const { return buttons[static_cast<size_t>(action)]; }

    // What the game hears for a physical key; None when it means nothing to it.
    KeyCode Translate(KeyCode physical) const;
    // What the game hears for a controller button (None: nothing).
    KeyCode Translate(GamepadButton button) const;

    // Writes the defaults of missing entries, so a player who opens the file finds them.
    void WriteMissingDefaults();
    void ResetDefaults();

    // ---- remapping ----
    struct CaptureEnd {
        enum class Kind { Bound, Refused, Canceled };
        Kind kind = Kind::Canceled;
        bool pad = false;  // a controller action (padAction) or a key action (keyAction)
        KeyAction keyAction = KeyAction::Forward;
        PadAction padAction = PadAction::Use;
        KeyCode key = KeyCode::None;
        GamepadButton button = GamepadButton::None;
        // Refused: the action that has it ("Back"), or empty for a key kept for the window.
        std::string heldBy;
    };
    void Capture(KeyAction action);
    void Capture(PadAction action);
    void CancelCapture();
    bool Capturing() const { return capturing; }
    bool CapturingPad() const { return capturing && capturePad; }
    // What a capture waits for, while one does.
    KeyAction CaptureKeyAction() const { return captureKey; }
    PadAction CapturePadAction() const { return capturePadAction; }
    // The front end's offer of a key or button going down; true when a capture took it
    // (the game must not hear it).
    bool OfferKey(KeyCode physical);
    bool OfferButton(GamepadButton button);
    // How the last capture ended, once.
    std::optional<CaptureEnd> TakeCaptureEnd();

    uint64_t Version() const { return version; }

private:
    void Load();
    void Store(KeyAction action);
    void Store(PadAction action);
    void End(CaptureEnd end);

    Engine& engine;
    std::array<KeyCode, kKeyActions> keys{};
    std::array<GamepadButton, kPadActions> buttons{};
    bool capturing = false;
    bool capturePad = false;
    KeyAction captureKey = KeyAction::Forward;
    PadAction capturePadAction = PadAction::Use;
    std::optional<CaptureEnd> lastEnd;
    uint64_t version = 0;
};
