/*
 * Turns a key press into a click on the button of the same object. Update asks the input service
 * whether the key went down, then asks the canvas what a pointer at the rectangle's centre would
 * hit, and clicks only if that is this button. Validate reports an unknown key name or an absent
 * button.
 */
#include "platform/ui/UIKeyShortcut.h"

#include "platform/input/Input.h"
#include "platform/scene/LoadContext.h"
#include "platform/scene/TypeBuilder.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIRect.h"

VELMO_REGISTER_COMPONENT(UIKeyShortcut);

void UIKeyShortcut::Reflect(TypeBuilder<UIKeyShortcut>& t) {
    t.Field("key", &UIKeyShortcut::key);
}

void UIKeyShortcut::Validate(LoadContext& ctx, const std::string& jsonPath) const {
    if (KeyCodeFromName(key) == KeyCode::None)
        ctx.Error(jsonPath + "/fields/key", "unknown key name \"" + key + "\"");
    if (!GetComponent<UIButton>())
        ctx.Error(jsonPath, "a key shortcut needs a UIButton on its object");
}

void UIKeyShortcut::Update() {
    if (key != resolvedName) {
        resolvedName = key;
        resolved = KeyCodeFromName(key);
    }
    const KeyCode code = resolved;
    if (code == KeyCode::None || !Input::Current().GetKeyDown(code)) return;
    UIButton* button = GetComponent<UIButton>();
    // The rectangle supplies the point to test and its canvas the scale to screen pixels; without
    // either the key does nothing.
    const UIRect* rect = GetComponent<UIRect>();
    const Canvas* canvas = rect ? rect->GetCanvas() : nullptr;
    if (!button || !canvas || !button->interactable) return;
    // Pressed only where a click would land on it.
    const Vector2 screen = rect->CanvasRect().Center() * canvas->ScaleFactor();
    if (Canvas::FindInteractableAtScreen(screen) == button) button->Click();
}
