#pragma once
// The input switch of the first-person controller kit, on the player object.
// While it is enabled the player's walking and use action follow the input;
// switched off, both stop (the look is a separate component). What it reads
// comes from the Input service: keys, sticks and touches fed by the front end,
// or the autopilot feeding the same controls.

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

template <typename T>
class TypeBuilder;

class FirstPersonInput : public Component {
public:
    // Walking intent in -1..1 (x: strafe right, y: forward); zero while switched off.
    Vector2 Move() const;
    // The use action was triggered this frame (E, or a left click while the cursor is locked).
    bool UsePressed() const;
    // The use is held down now (E, the left button while the cursor is locked, or a
    // finger on the screen), switched off or not: a use that takes time can go on
    // only while it is held (PlayerSetting::HoldToUse).
    static bool UseHeld();

    static void Reflect(TypeBuilder<FirstPersonInput>& t);
};
