/*
 * Keeps a collider's place in the physics world in step with its being enabled.
 */
#include "platform/Collider.h"

#include "platform/Physics.h"
#include "platform/SceneObject.h"

Collider::~Collider() {
    // Null once the world has unlinked it, as after OnDisable.
    if (world) world->Remove(*this);
}

void Collider::OnEnable() {
    Physics::Current().Add(*this);
}

void Collider::OnDisable() {
    Physics::Current().Remove(*this);
}

Vector3 Collider::WorldCenter() const {
    return GetTransform().TransformPoint(center);
}
