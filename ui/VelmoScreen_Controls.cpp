/*
 * Shows the current bindings and lets the player change them through the shared InputBindings
 * service. A click on a row starts a capture there or gives it up; Update later collects how the
 * capture ended, words it for the status line and has Refresh bring the row labels up to date.
 * Refresh remembers the version and the awaited action it last drew, so calling it every frame
 * rewrites nothing until one of them changes. Disabling the page or stepping to another part
 * cancels a waiting capture.
 */
#include "ui/VelmoScreen_Controls.h"

#include "platform/scene/Application.h"
#include "platform/scene/LoadContext.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/StringTable.h"
#include "platform/scene/TypeBuilder.h"
#include "platform/ui/UIText.h"
#include "services/KQSoundManager.h"
#include "services/KQVibrationsManager.h"

VELMO_REGISTER_COMPONENT(VelmoScreen_Controls);

namespace {
// Sound and haptics are each optional: a scene without one of the services still runs the click,
// just without that feedback.
void ButtonFeedback() {
    if (KQSoundManager* sounds = KQSoundManager::Instance.Get()) sounds->Play(SoundType::BUTTON);
    if (KQVibrationsManager* haptics = KQVibrationsManager::Instance.Get()) haptics->MediumImpact();
}

// The status line `key` with the action and the key filled in.
std::string Fill(const std::string& key, const std::string& action, const std::string& name) {
    // The prompts pass an empty name, since no key has been pressed yet when they are shown.
    return StringTable::Get().Text(key, {{"action", action}, {"key", name}});
}

// Leaves an unset label alone and skips text that is already there, so callers may repeat a line
// freely without setting the label's text again.
void SetLabel(const Ref<UIText>& label, const std::string& text) {
    if (UIText* t = label.Get(); t && t->text != text) t->SetText(text);
}
}  // namespace

void VelmoScreen_Controls::Reflect(TypeBuilder<VelmoScreen_Controls>& t) {
    using C = VelmoScreen_Controls;
    t.Inherit("VelmoScreen_SettingsPage")
        .Field("keyLabels", &C::keyLabels)
        .Field("buttonLabels", &C::buttonLabels)
        .Field("status", &C::status)
        .Field("fullScreenRow", &C::fullScreenRow)
        .Field("keyActionNames", &C::keyActionNames)
        .Field("buttonActionNames", &C::buttonActionNames)
        .Field("pressKeyText", &C::pressKeyText)
        .Field("pressButtonText", &C::pressButtonText)
        .Field("takenText", &C::takenText)
        .Field("keptText", &C::keptText)
        .Field("boundText", &C::boundText)
        .Field("resetText", &C::resetText)
        .Field("waitingLabel", &C::waitingLabel)
        .Op("Button_KeyClicked", &C::Button_KeyClicked)
        .Op("Button_ControllerButtonClicked", &C::Button_ControllerButtonClicked)
        .Op("Button_ResetClicked", &C::Button_ResetClicked);
}

// Arrows come back as symbols, keys with a worded name go through the string table, digits are
// worked out from their code, and the rest use the key code's own name. The result depends on the
// language at the time of the call, so it should not be kept across a language change.
std::string VelmoScreen_Controls::KeyLabel(KeyCode key) {
    const char* named = nullptr;
    switch (key) {
        case KeyCode::UpArrow:
            return "↑";
        case KeyCode::DownArrow:
            return "↓";
        case KeyCode::LeftArrow:
            return "←";
        case KeyCode::RightArrow:
            return "→";
        case KeyCode::Escape:
            named = "key.escape";
            break;
        case KeyCode::Space:
            named = "key.space";
            break;
        case KeyCode::Enter:
            named = "key.enter";
            break;
        case KeyCode::Tab:
            named = "key.tab";
            break;
        case KeyCode::Backspace:
            named = "key.backspace";
            break;
        case KeyCode::Delete:
            named = "key.delete";
            break;
        case KeyCode::LeftShift:
            named = "key.left_shift";
            break;
        case KeyCode::RightShift:
            named = "key.right_shift";
            break;
        case KeyCode::LeftControl:
            named = "key.left_ctrl";
            break;
        case KeyCode::RightControl:
            named = "key.right_ctrl";
            break;
        case KeyCode::LeftAlt:
            named = "key.left_alt";
            break;
        case KeyCode::RightAlt:
            named = "key.right_alt";
            break;
        default:
            break;
    }
    if (named) return StringTable::Get().Text(named);
    // Relies on the ten digit codes being consecutive: Alpha7 lies 7 above Alpha0, and '0' + 7 is
    // the character '7'.
    if (key >= KeyCode::Alpha0 && key <= KeyCode::Alpha9)
        return std::string(1, static_cast<char>('0' + (static_cast<int>(key) -
                                                       static_cast<int>(KeyCode::Alpha0))));
    return std::string(KeyCodeName(key));  // letters and F1..F12, as printed on the keys
}

// These short forms are the same in every language, so the string table is not asked; a button
// without one falls back to its GamepadButtonName.
std::string VelmoScreen_Controls::ButtonLabel(GamepadButton button) {
    switch (button) {
        case GamepadButton::LeftShoulder:
            return "LB";
        case GamepadButton::RightShoulder:
            return "RB";
        case GamepadButton::LeftStick:
            return "L3";
        case GamepadButton::RightStick:
            return "R3";
        default:
            return std::string(GamepadButtonName(button));
    }
}

// The index is the KeyAction's number, so the order of keyActionNames must follow that
// enumeration. An index past the authored list falls back to the binding's own action name instead
// of reading out of range.
std::string VelmoScreen_Controls::KeyActionName(size_t i) const {
    return i < keyActionNames.size()
               ? StringTable::Get().Text(keyActionNames[i])
               : std::string(InputBindings::ActionName(static_cast<KeyAction>(i)));
}

std::string VelmoScreen_Controls::ButtonActionName(size_t i) const {
    return i < buttonActionNames.size()
               ? StringTable::Get().Text(buttonActionNames[i])
               : std::string(InputBindings::ActionName(static_cast<PadAction>(i)));
}

namespace {
// A window's switch: a phone or the browser's page has none of the game's.
bool InADesktopWindow() {
    const RuntimePlatform platform = Application::Platform();
    return platform == RuntimePlatform::LinuxPlayer || platform == RuntimePlatform::WindowsPlayer ||
           platform == RuntimePlatform::OSXPlayer;
}
}  // namespace

// Holds back only the full screen row, and only outside a desktop window; any other object may
// show. OnEnable applies the same test to the row directly.
bool VelmoScreen_Controls::MayShow(const SceneObject& object) const {
    return &object != fullScreenRow.Get() || InADesktopWindow();
}

void VelmoScreen_Controls::PageChanged() {
    // The row that waits for a key is no longer in sight: give the key back to the game.
    if (Engine* engine = Engine::TryCurrent())
        if (InputBindings* bindings = engine->FindService<InputBindings>())
            bindings->CancelCapture();
}

void VelmoScreen_Controls::OnEnable() {
    if (SceneObject* row = fullScreenRow.Get()) row->SetActive(InADesktopWindow());
    VelmoScreen_SettingsPage::OnEnable();
    // Clears what an earlier visit left in the status line, such as a bound or refused message.
    Say("");
    // Marks the labels as stale: the bindings' version will not match the all-ones value, so the
    // Refresh below redraws every row. Without it, labels whose wording depends on the language
    // could stay in the old one after the page is reopened, as a language change is no part of
    // Refresh's test.
    shown = ~uint64_t{0};
    Refresh();
}

// Goes through TryCurrent and FindService, unlike the click handlers, so being disabled with no
// engine or no bindings service around does nothing.
void VelmoScreen_Controls::OnDisable() {
    // A capture must not outlive its page and swallow a key in play.
    if (Engine* engine = Engine::TryCurrent())
        if (InputBindings* bindings = engine->FindService<InputBindings>())
            bindings->CancelCapture();
    // A value Refresh never computes (nothing awaited is -1, actions start at 0), so the next
    // Refresh cannot take its early return.
    shownAwaited = -2;
}

// Starts a capture for the key action with this number, or gives up the one already waiting for
// it. Capturing is asked as well as CapturingPad because a false CapturingPad alone does not tell
// a key capture from no capture at all.
void VelmoScreen_Controls::Button_KeyClicked(int action) {
    // The number is cast straight to the enumeration below, so one out of range is dropped here,
    // before the bindings see it and without any click feedback.
    if (action < 0 || action >= static_cast<int>(InputBindings::kKeyActions)) return;
    InputBindings& bindings = InputBindings::Current();
    const auto a = static_cast<KeyAction>(action);
    // A second click on the button that waits gives up.
    if (bindings.Capturing() && !bindings.CapturingPad() && bindings.CaptureKeyAction() == a) {
        // The prompt stays in the status line for now; Update blanks it when it collects an end
        // that is neither bound nor refused.
        bindings.CancelCapture();
    } else {
        bindings.Capture(a);
        Say(Fill(pressKeyText, KeyActionName(static_cast<size_t>(action)), ""));
    }
    ButtonFeedback();
    // Puts the waiting label on the row, or takes it off, within the click instead of at the next
    // Update.
    Refresh();
}

// The controller's counterpart of Button_KeyClicked. The two kinds are numbered separately, each
// from 0, so a matching number counts as a second click only if the waiting capture is for the
// controller too.
void VelmoScreen_Controls::Button_ControllerButtonClicked(int action) {
    if (action < 0 || action >= static_cast<int>(InputBindings::kPadActions)) return;
    InputBindings& bindings = InputBindings::Current();
    const auto a = static_cast<PadAction>(action);
    if (bindings.CapturingPad() && bindings.CapturePadAction() == a) {
        bindings.CancelCapture();
    } else {
        bindings.Capture(a);
        Say(Fill(pressButtonText, ButtonActionName(static_cast<size_t>(action)), ""));
    }
    ButtonFeedback();
    Refresh();
}

void VelmoScreen_Controls::Button_ResetClicked() {
    InputBindings::Current().ResetDefaults();
    // Throws away a capture result not yet collected; otherwise the next Update would write its
    // message over the reset line.
    InputBindings::Current().TakeCaptureEnd();
    Say(StringTable::Get().Text(resetText));
    ButtonFeedback();
    Refresh();
}

void VelmoScreen_Controls::Update() {
    VelmoScreen_SettingsPage::Update();
    InputBindings& bindings = InputBindings::Current();
    // With no end to report the status line keeps its text, so a prompt or result stays readable
    // over many frames.
    if (std::optional<InputBindings::CaptureEnd> end = bindings.TakeCaptureEnd()) {
        using Kind = InputBindings::CaptureEnd::Kind;
        // The pad flag says which fields of the end apply: padAction and button for the
        // controller, keyAction and key for the keyboard.
        const std::string action = end->pad ? ButtonActionName(static_cast<size_t>(end->padAction))
                                            : KeyActionName(static_cast<size_t>(end->keyAction));
        const std::string key = end->pad ? ButtonLabel(end->button) : KeyLabel(end->key);
        std::string heldBy;
        // The holder comes as the binding's own action name, which is not what the page displays,
        // so its index is looked up first. A holder matching the name of key action 4 is shown as
        // the text for keyActionNames[4], by default "controls.use". Only actions of the same kind
        // are searched.
        if (!end->heldBy.empty()) {
            // The action's name as the page writes it.
            for (size_t i = 0;
                 i < (end->pad ? InputBindings::kPadActions : InputBindings::kKeyActions); ++i) {
                const char* name = end->pad ? InputBindings::ActionName(static_cast<PadAction>(i))
                                            : InputBindings::ActionName(static_cast<KeyAction>(i));
                if (end->heldBy == name) heldBy = end->pad ? ButtonActionName(i) : KeyActionName(i);
            }
        }
        // A refusal has two wordings. With a holder found, the line names that holder as the
        // action, not the one the player was binding; with none, it names the player's own action
        // and says it was kept.
        if (end->kind == Kind::Bound)
            Say(Fill(boundText, action, key));
        else if (end->kind == Kind::Refused)
            Say(heldBy.empty() ? Fill(keptText, action, key) : Fill(takenText, heldBy, key));
        else
            Say("");
    }
    Refresh();
}

void VelmoScreen_Controls::Refresh() {
    const InputBindings& bindings = InputBindings::Current();
    // Key and controller actions are folded into one number so that a single comparison notices a
    // change of either. With six key actions, controller action 2 becomes 6 + 2 = 8, apart from
    // key action 2.
    const bool waiting = bindings.Capturing();
    // What waits for a key: none (-1), a key action, or a controller action after them.
    const int awaited = !waiting ? -1
                        : bindings.CapturingPad()
                            ? static_cast<int>(InputBindings::kKeyActions) +
                                  static_cast<int>(bindings.CapturePadAction())
                            : static_cast<int>(bindings.CaptureKeyAction());
    // Both parts are needed: cancelling a capture changes what is awaited without changing a
    // binding, yet the row must lose its waiting label.
    if (bindings.Version() == shown && awaited == shownAwaited) return;
    shown = bindings.Version();
    shownAwaited = awaited;
    // Bounded by the authored list and by the number of actions, so a list of the wrong length
    // neither overruns nor asks for an action that does not exist.
    for (size_t i = 0; i < keyLabels.size() && i < InputBindings::kKeyActions; ++i) {
        const auto a = static_cast<KeyAction>(i);
        const bool this_one =
            waiting && !bindings.CapturingPad() && bindings.CaptureKeyAction() == a;
        SetLabel(keyLabels[i], this_one ? waitingLabel : KeyLabel(bindings.Key(a)));
    }
    for (size_t i = 0; i < buttonLabels.size() && i < InputBindings::kPadActions; ++i) {
        const auto a = static_cast<PadAction>(i);
        const bool this_one =
            waiting && bindings.CapturingPad() && bindings.CapturePadAction() == a;
        SetLabel(buttonLabels[i], this_one ? waitingLabel : ButtonLabel(bindings.Button(a)));
    }
}

void VelmoScreen_Controls::Say(const std::string& line) {
    SetLabel(status, line);
}

// Reports every problem it finds instead of stopping at the first, each under the path of the
// field concerned. The label counts and the status text are checked in any case, the string keys
// only with a loaded table.
void VelmoScreen_Controls::Validate(LoadContext& ctx, const std::string& jsonPath) const {
    VelmoScreen_SettingsPage::Validate(ctx, jsonPath);
    const std::string fields = jsonPath + "/fields";
    if (keyLabels.size() != InputBindings::kKeyActions)
        ctx.Error(fields + "/keyLabels",
                  "expected a label for each key action (Forward, Back, Left, Right, Use, "
                  "Pause), got " +
                      std::to_string(keyLabels.size()));
    if (buttonLabels.size() != InputBindings::kPadActions)
        ctx.Error(fields + "/buttonLabels",
                  "expected a label for each controller action (Use, Pause, Back), got " +
                      std::to_string(buttonLabels.size()));
    if (!status) ctx.Error(fields + "/status", "expected the status line's text");
    StringTable& strings = StringTable::Get();
    // Without a loaded table no key could be found, and each would be reported as lacking its
    // text.
    if (!strings.Loaded()) return;
    // The second argument completes the path: "keyActionNames/2" points at the third name in the
    // list. waitingLabel is not checked this way because it is literal text, not a key.
    auto need = [&](const std::string& key, const std::string& at) {
        if (!strings.Has(key)) ctx.Error(fields + "/" + at, "no text for \"" + key + "\"");
    };
    for (size_t i = 0; i < keyActionNames.size(); ++i)
        need(keyActionNames[i], "keyActionNames/" + std::to_string(i));
    for (size_t i = 0; i < buttonActionNames.size(); ++i)
        need(buttonActionNames[i], "buttonActionNames/" + std::to_string(i));
    need(pressKeyText, "pressKeyText");
    need(pressButtonText, "pressButtonText");
    need(takenText, "takenText");
    need(keptText, "keptText");
    need(boundText, "boundText");
    need(resetText, "resetText");
}
