#pragma once
// The look component of the first-person controller kit, on the camera: the
// look input turns the view, its vertical angle held within the limits (up is
// positive, in degrees). Walking follows where the view faces. The player's
// look sensitivity multiplies `sensitivity`, and their invert setting turns
// the vertical look around.

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

template <typename T>
class TypeBuilder;

class FirstPersonLook : public Component {
public:
    float sensitivity = 2.0f;  // degrees per unit of look input
    float minimumVertical = -85.0f;
    float maximumVertical = 85.0f;

    // Takes up the view as it stands: code may have turned the camera while the look was off.
    void OnEnable() override;
    void Update() override;
    void SetVerticalLimits(float minimum, float maximum);
    // Degrees the view turns per unit of look input across (x) and up (y), the
    // player's settings included (y is negative while the look is inverted).
    Vector2 DegreesPerLookUnit() const;
    float Yaw() const { return yaw; }
    float Vertical() const { return vertical; }

    static void Reflect(TypeBuilder<FirstPersonLook>& t);

private:
    void Apply();
    float yaw = 0.0f;
    float vertical = 0.0f;
};
