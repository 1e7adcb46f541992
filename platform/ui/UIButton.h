#pragma once
// A button: while interactable, a click invokes its authored event list.
// Pointer input reaches it through Canvas's hit-testing.

#include "platform/core/Reflection.h"
#include "platform/scene/Component.h"
#include "platform/scene/EventList.h"

template <typename T>
class TypeBuilder;

class UIButton : public Component {
public:
    bool interactable = true;
    EventList onClick;

    // Invokes onClick, unless the button is not interactable, disabled or inactive.
    void Click();

    static void Reflect(TypeBuilder<UIButton>& t);
};
