/*
 * Guards a click behind the button's switch and active state before running its event list, for
 * pointer, key and reflected callers alike.
 */
#include "platform/ui/UIButton.h"

#include "platform/scene/TypeBuilder.h"

void UIButton::Click() {
    if (!interactable || !IsActiveAndEnabled()) return;
    onClick.Invoke();
}

void UIButton::Reflect(TypeBuilder<UIButton>& t) {
    t.Field("interactable", &UIButton::interactable)
        .Field("onClick", &UIButton::onClick)
        .Op("Click", &UIButton::Click);
}

VELMO_REGISTER_COMPONENT(UIButton);
