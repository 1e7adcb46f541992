#pragma once
// A button: while interactable, a click invokes its authored event list.
// Pointer input reaches it through Canvas's hit-testing.

#include "platform/core/Reflection.h"
#include "platform/scene/EventList.h"
#include "platform/ui/UIPointerTarget.h"

template <typename T>
class TypeBuilder;

class UIButton : public UIPointerTarget {
public:
    bool interactable = true;
    EventList onClick;

    // Invokes onClick, unless the button is not interactable, disabled or inactive.
    void Click();

    bool TakesPointerHits() const override { return true; }
    bool IsControl() const override { return true; }
    bool Interactable() const override { return interactable; }
    void PointerReleasedOver() override { Click(); }

    static void Reflect(TypeBuilder<UIButton>& t);
};
