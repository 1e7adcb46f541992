/*
 * Keeps two tables, the key of each KeyAction and the button of each PadAction, and translates
 * physical presses through them into the game's own keys. The constructor fills both with
 * defaults; Load then overlays the stored entries it accepts and resolves clashes. A remap runs as
 * a small state machine: Capture arms it, OfferKey or OfferButton changes a table entry and stores
 * it, and End leaves a result that TakeCaptureEnd hands out once. Keys stay distinct among key
 * actions and buttons among pad actions, which both Translate overloads rely on when they return
 * the first match.
 */
#include "platform/input/InputBindings.h"

#include <cctype>

#include "platform/core/Debug.h"
#include "platform/core/PreferenceStore.h"

namespace {
// Indexed by GamepadButton, so the order must match the enumerators. Too few names would still
// compile and leave null pointers at the end, which GamepadButtonFromName would then read.
constexpr std::array<const char*, static_cast<size_t>(GamepadButton::Count)> kButtonNames{
    "None",          "A",         "B",         "X", "Y", "Back", "Start", "LeftShoulder",
    "RightShoulder", "LeftStick", "RightStick"};

// In KeyAction order. These strings also form the preference names, so changing one orphans
// entries that players have already stored.
constexpr std::array<const char*, InputBindings::kKeyActions> kKeyActionNames{
    "Forward", "Back", "Left", "Right", "Use", "Pause"};
// These must stay distinct: the clash loop in Load ends only because two actions at their defaults
// cannot share a key. They are also what Translate hands to the game.
constexpr std::array<KeyCode, InputBindings::kKeyActions> kDefaultKeys{
    KeyCode::W, KeyCode::S, KeyCode::A, KeyCode::D, KeyCode::E, KeyCode::Escape};

constexpr std::array<const char*, InputBindings::kPadActions> kPadActionNames{"Use", "Pause",
                                                                              "Back"};
constexpr std::array<GamepadButton, InputBindings::kPadActions> kDefaultButtons{
    GamepadButton::A, GamepadButton::Start, GamepadButton::B};
// Pause and Back both give Escape, so two buttons can reach the game as one key while their
// bindings stay separate.
constexpr std::array<KeyCode, InputBindings::kPadActions> kPadGameKeys{KeyCode::E, KeyCode::Escape,
                                                                       KeyCode::Escape};

// The window's own key (full screen): never the game's.
bool KeptForWindow(KeyCode key) {
    return key == KeyCode::F11;
}

bool SameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // The cast to unsigned char matters because std::tolower is undefined for negative values
    // other than EOF, and a plain char can be negative.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The prefix keeps the two kinds apart: Use exists as a key action and as a pad action, stored as
// KEY_Use and PAD_Use.
std::string KeyPref(KeyAction a) {
    return std::string("KEY_") + InputBindings::ActionName(a);
}
std::string PadPref(PadAction a) {
    return std::string("PAD_") + InputBindings::ActionName(a);
}
}  // namespace

GamepadButton GamepadButtonFromName(std::string_view name) {
    // Starts at 1 because index 0 is None, which is also the result when nothing matches.
    for (size_t i = 1; i < kButtonNames.size(); ++i)
        if (SameLetters(kButtonNames[i], name)) return static_cast<GamepadButton>(i);
    return GamepadButton::None;
}

std::string_view GamepadButtonName(GamepadButton button) {
    const auto i = static_cast<size_t>(button);
    return i < kButtonNames.size() ? kButtonNames[i] : "None";
}

const char* InputBindings::ActionName(KeyAction a) {
    return kKeyActionNames[static_cast<size_t>(a)];
}
const char* InputBindings::ActionName(PadAction a) {
    return kPadActionNames[static_cast<size_t>(a)];
}
KeyCode InputBindings::DefaultKey(KeyAction a) {
    return kDefaultKeys[static_cast<size_t>(a)];
}
GamepadButton InputBindings::DefaultButton(PadAction a) {
    return kDefaultButtons[static_cast<size_t>(a)];
}
KeyCode InputBindings::GameKey(PadAction a) {
    return kPadGameKeys[static_cast<size_t>(a)];
}

InputBindings::InputBindings(Engine& e) : engine(e) {
    // Defaults go in first, since Load writes only the entries it accepts and leaves the others as
    // they are.
    keys = kDefaultKeys;
    buttons = kDefaultButtons;
    Load();
}

void InputBindings::Load() {
    PreferenceStore& prefs = engine.Prefs();
    for (size_t i = 0; i < kKeyActions; ++i) {
        const auto a = static_cast<KeyAction>(i);
        const std::string pref = KeyPref(a);
        if (!prefs.HasKey(pref)) continue;
        const std::string name = prefs.GetString(pref);
        const KeyCode k = KeyCodeFromName(name);
        // The first reason that applies goes into the log line; Escape passes for Pause alone. A
        // refused entry leaves the default in memory and its text in the store, because nothing is
        // written here.
        const char* refused = k == KeyCode::None ? "is not a key"
                              : KeptForWindow(k) ? "is kept for the window"
                              : (k == KeyCode::Escape && a != KeyAction::Pause)
                                  ? "is kept for going back"
                                  : nullptr;
        if (refused)
            Debug::LogWarning(prefs.Path().string() + ": " + pref + ": '" + name + "' " + refused +
                              ", using " + std::string(KeyCodeName(DefaultKey(a))));
        else
            keys[i] = k;
    }
    for (size_t i = 0; i < kPadActions; ++i) {
        const auto a = static_cast<PadAction>(i);
        const std::string pref = PadPref(a);
        if (!prefs.HasKey(pref)) continue;
        const std::string name = prefs.GetString(pref);
        const GamepadButton b = GamepadButtonFromName(name);
        if (b == GamepadButton::None)
            Debug::LogWarning(prefs.Path().string() + ": " + pref + ": '" + name +
                              "' is not a controller button, using " +
                              std::string(GamepadButtonName(DefaultButton(a))));
        else
            buttons[i] = b;
    }
    // A file edited by hand may give one key to two actions: the one not at its
    // default goes back to it (defaults never clash), until no key does two things.
    for (bool changed = true; changed;) {
        // Resetting one action can create a clash with a pair already checked, so the scan
        // repeats. With Forward on A and Back on W in the file, Forward clashes with Left and
        // returns to W; the next pass finds Back on W too and returns it to S. Each reset lowers
        // the number of non-default bindings, so the loop ends.
        changed = false;
        for (size_t i = 0; i < kKeyActions; ++i)
            for (size_t j = 0; j < i; ++j) {
                if (keys[j] != keys[i]) continue;
                // If i is at its default, j cannot be, as defaults differ, so the action reset
                // here is one that had moved.
                const size_t back = keys[i] != kDefaultKeys[i] ? i : j;
                const size_t other = back == i ? j : i;
                Debug::LogWarning(prefs.Path().string() + ": " +
                                  KeyPref(static_cast<KeyAction>(back)) + ": '" +
                                  std::string(KeyCodeName(keys[back])) + "' is " +
                                  ActionName(static_cast<KeyAction>(other)) + "'s key too, using " +
                                  std::string(KeyCodeName(kDefaultKeys[back])));
                keys[back] = kDefaultKeys[back];
                changed = true;
            }
        for (size_t i = 0; i < kPadActions; ++i)
            for (size_t j = 0; j < i; ++j) {
                if (buttons[j] != buttons[i]) continue;
                const size_t back = buttons[i] != kDefaultButtons[i] ? i : j;
                const size_t other = back == i ? j : i;
                Debug::LogWarning(
                    prefs.Path().string() + ": " + PadPref(static_cast<PadAction>(back)) + ": '" +
                    std::string(GamepadButtonName(buttons[back])) + "' is " +
                    ActionName(static_cast<PadAction>(other)) + "'s button too, using " +
                    std::string(GamepadButtonName(kDefaultButtons[back])));
                buttons[back] = kDefaultButtons[back];
                changed = true;
            }
    }
}

// Store writes the binding in force, which for a missing entry is still the default, because a
// capture stores its change right away. An entry that Load refused counts as present and keeps its
// text.
void InputBindings::WriteMissingDefaults() {
    PreferenceStore& prefs = engine.Prefs();
    for (size_t i = 0; i < kKeyActions; ++i)
        if (!prefs.HasKey(KeyPref(static_cast<KeyAction>(i)))) Store(static_cast<KeyAction>(i));
    for (size_t i = 0; i < kPadActions; ++i)
        if (!prefs.HasKey(PadPref(static_cast<PadAction>(i)))) Store(static_cast<PadAction>(i));
}

void InputBindings::Store(KeyAction a) {
    engine.Prefs().SetString(KeyPref(a), KeyCodeName(Key(a)));
}

void InputBindings::Store(PadAction a) {
    engine.Prefs().SetString(PadPref(a), GamepadButtonName(Button(a)));
}

void InputBindings::ResetDefaults() {
    // Done first so that a waiting capture ends with a Canceled result. After that all actions are
    // stored and the version moves, even if nothing differed from the defaults.
    CancelCapture();
    keys = kDefaultKeys;
    buttons = kDefaultButtons;
    for (size_t i = 0; i < kKeyActions; ++i) Store(static_cast<KeyAction>(i));
    for (size_t i = 0; i < kPadActions; ++i) Store(static_cast<PadAction>(i));
    ++version;
}

KeyCode InputBindings::Translate(KeyCode physical) const {
    // Without this early return, Escape would reach the second loop and become None once Pause is
    // bound to another key.
    if (physical == KeyCode::None || physical == KeyCode::Escape) return physical;
    // Bindings are tried before vacated defaults, because a key can be both. With Forward on Z and
    // Left on W, W gives A here; with the loops swapped it would give None.
    for (size_t i = 0; i < kKeyActions; ++i)
        if (keys[i] == physical) return kDefaultKeys[i];
    // A default key whose action moved elsewhere no longer does that action.
    for (size_t i = 0; i < kKeyActions; ++i)
        if (kDefaultKeys[i] == physical) return KeyCode::None;
    return physical;
}

// The result is already a game key and must not go through the key overload as well: with Use
// bound to F, that would turn E into None.
KeyCode InputBindings::Translate(GamepadButton button) const {
    if (button == GamepadButton::None) return KeyCode::None;
    for (size_t i = 0; i < kPadActions; ++i)
        if (buttons[i] == button) return kPadGameKeys[i];
    return KeyCode::None;
}

// Starting again while a capture waits replaces it without a Canceled result, and an earlier
// result not yet taken is dropped.
void InputBindings::Capture(KeyAction action) {
    capturing = true;
    capturePad = false;
    captureKey = action;
    lastEnd.reset();
}

void InputBindings::Capture(PadAction action) {
    capturing = true;
    capturePad = true;
    capturePadAction = action;
    lastEnd.reset();
}

void InputBindings::CancelCapture() {
    if (!capturing) return;
    // Both actions are copied, but only the one selected by pad belongs to this capture; the other
    // is left from an earlier capture or is the initial value.
    CaptureEnd end;
    end.kind = CaptureEnd::Kind::Canceled;
    end.pad = capturePad;
    end.keyAction = captureKey;
    end.padAction = capturePadAction;
    End(end);
}

void InputBindings::End(CaptureEnd end) {
    capturing = false;
    lastEnd = std::move(end);
}

// Returns true for any real key while a capture waits, even one refused or ignored, so the caller
// knows to withhold it from the game. The capture ends in every such case but one: a key other
// than Escape while a button is awaited.
bool InputBindings::OfferKey(KeyCode physical) {
    if (!capturing || physical == KeyCode::None) return false;
    if (physical == KeyCode::Escape) {
        CancelCapture();
        return true;
    }
    // Waiting for a controller button: keys other than Escape are not the player's answer.
    if (capturePad) return true;
    CaptureEnd end;
    end.keyAction = captureKey;
    end.key = physical;
    const size_t self = static_cast<size_t>(captureKey);
    // heldBy stays empty here, which tells this refusal from a key held by another action.
    if (KeptForWindow(physical)) {
        end.kind = CaptureEnd::Kind::Refused;
        End(end);
        return true;
    }
    for (size_t i = 0; i < kKeyActions; ++i)
        if (i != self && keys[i] == physical) {
            end.kind = CaptureEnd::Kind::Refused;
            end.heldBy = kKeyActionNames[i];
            End(end);
            return true;
        }
    end.kind = CaptureEnd::Kind::Bound;
    // Pressing the key already bound still ends as Bound, but writes nothing and leaves the
    // version alone.
    if (keys[self] != physical) {
        keys[self] = physical;
        Store(captureKey);
        ++version;
    }
    End(end);
    return true;
}

// Works like OfferKey, except that no button cancels or is reserved: an awaited button ends the
// capture as Bound or Refused.
bool InputBindings::OfferButton(GamepadButton button) {
    if (!capturing || button == GamepadButton::None) return false;
    // Waiting for a key: a button does not answer it.
    if (!capturePad) return true;
    CaptureEnd end;
    end.pad = true;
    end.padAction = capturePadAction;
    end.button = button;
    const size_t self = static_cast<size_t>(capturePadAction);
    for (size_t i = 0; i < kPadActions; ++i)
        if (i != self && buttons[i] == button) {
            end.kind = CaptureEnd::Kind::Refused;
            end.heldBy = kPadActionNames[i];
            End(end);
            return true;
        }
    end.kind = CaptureEnd::Kind::Bound;
    if (buttons[self] != button) {
        buttons[self] = button;
        Store(capturePadAction);
        ++version;
    }
    End(end);
    return true;
}

std::optional<InputBindings::CaptureEnd> InputBindings::TakeCaptureEnd() {
    // Moving from an optional leaves it engaged with a moved-from value, so the reset is what
    // makes a second call return nothing.
    std::optional<CaptureEnd> out = std::move(lastEnd);
    lastEnd.reset();
    return out;
}
