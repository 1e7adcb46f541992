/*
 * Reads walking and use from the current Input service on each call and keeps no state; Move and
 * UsePressed go quiet while the component is inactive, UseHeld does not.
 */
#include "platform/firstperson/FirstPersonInput.h"

#include "platform/input/Input.h"
#include "platform/scene/TypeBuilder.h"

VELMO_REGISTER_COMPONENT(FirstPersonInput);

void FirstPersonInput::Reflect(TypeBuilder<FirstPersonInput>&) {}

Vector2 FirstPersonInput::Move() const {
    if (!IsActiveAndEnabled()) return {};
    Vector2 m = Input::Current().Movement();
    const float len = m.Magnitude();
    // Shorter vectors pass unscaled, so a half-pushed stick walks slower; (1, 1) becomes about
    // (0.71, 0.71).
    if (len > 1.0f) m = m * (1.0f / len);  // diagonal keys are no faster
    return m;
}

bool FirstPersonInput::UsePressed() const {
    if (!IsActiveAndEnabled()) return false;
    const Input& in = Input::Current();
    return in.GetKeyDown(KeyCode::E) || (in.GetMouseButtonDown(MouseButton::Left) &&
                                         in.Cursor().lockState == CursorLockMode::Locked);
}

bool FirstPersonInput::UseHeld() {
    const Input& in = Input::Current();
    if (in.GetKey(KeyCode::E)) return true;
    if (in.GetMouseButton(MouseButton::Left) && in.Cursor().lockState == CursorLockMode::Locked)
        return true;
    // A touch in its Ended or Canceled phase no longer counts as holding.
    for (const Touch& t : in.Touches())
        if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) return true;
    return false;
}
