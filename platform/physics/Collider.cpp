/*
 * Ties a collider to the physics world: enabling adds it, disabling or destruction removes it, and
 * a transform change marks its slot moved.
 */
#include "platform/physics/Collider.h"

#include "platform/physics/Physics.h"
#include "platform/scene/SceneObject.h"

Collider::~Collider() {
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

void Collider::WorldValuesStale() {
    if (world) world->MarkMoved(slot);
}
