/*
 * Holds the view as two angles, yaw and vertical, and rebuilds the camera's local rotation from
 * them on every Update. A rotation set by other code while this is enabled is therefore
 * overwritten; OnEnable reads the angles back from the transform.
 */
#include "platform/firstperson/FirstPersonLook.h"

#include "platform/input/Input.h"
#include "platform/scene/PlayerSettings.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/TypeBuilder.h"

VELMO_REGISTER_COMPONENT(FirstPersonLook);

void FirstPersonLook::Reflect(TypeBuilder<FirstPersonLook>& t) {
    t.Field("sensitivity", &FirstPersonLook::sensitivity)
        .Field("minimumVertical", &FirstPersonLook::minimumVertical)
        .Field("maximumVertical", &FirstPersonLook::maximumVertical);
}

void FirstPersonLook::OnEnable() {
    const Vector3 e = GetTransform().LocalEulerAngles();
    yaw = Mathf::WrapAngle(e.y);
    vertical = -Mathf::WrapAngle(e.x);  // a positive rotation about x looks down
}

void FirstPersonLook::SetVerticalLimits(float minimum, float maximum) {
    minimumVertical = minimum;
    maximumVertical = maximum;
    // While off, the camera belongs to whoever turned it; OnEnable takes it up again.
    if (IsActiveAndEnabled()) Apply();
}

void FirstPersonLook::Update() {
    const Vector2 look = Input::Current().LookDelta();
    const Vector2 turn = DegreesPerLookUnit();
    yaw = Mathf::WrapAngle(yaw + look.x * turn.x);
    // Left unwrapped, since Apply clamps it.
    vertical += look.y * turn.y;
    Apply();
}

Vector2 FirstPersonLook::DegreesPerLookUnit() const {
    const PlayerSettings& player = PlayerSettings::Current();
    // With sensitivity 2 and a player setting of 1.5, one unit turns 3 degrees.
    const float turn = sensitivity * player.Get(PlayerSetting::LookSensitivity);
    return {turn, player.IsOn(PlayerSetting::InvertLook) ? -turn : turn};
}

void FirstPersonLook::Apply() {
    // Sorting accepts limits given in either order.
    const float lo = std::min(minimumVertical, maximumVertical);
    const float hi = std::max(minimumVertical, maximumVertical);
    // The clamped value is stored, so overshoot is dropped and looking back responds at once.
    vertical = Mathf::Clamp(vertical, lo, hi);
    GetTransform().localRotation = Quaternion::Euler(-vertical, yaw, 0.0f);
}
