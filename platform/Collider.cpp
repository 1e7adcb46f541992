#include "platform/Collider.h"

#include "platform/Physics.h"
#include "platform/SceneObject.h"

void Collider::OnEnable() {
    Physics::Current().Add(*this);
}

void Collider::OnDisable() {
    Physics::Current().Remove(*this);
}

Vector3 Collider::WorldCenter() const {
    return GetTransform().TransformPoint(center);
}
