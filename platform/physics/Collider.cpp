#include "platform/physics/Collider.h"

#include "platform/physics/Physics.h"
#include "platform/scene/SceneObject.h"

Collider::~Collider() {
    if (world) world->Remove(*this);
}

void Collider::OnEnable() {
    GetEngine().Service<Physics>().Add(*this);
}

void Collider::OnDisable() {
    // The world it is in, not the current engine's: the two differ when an
    // engine goes while another is current.
    if (world) world->Remove(*this);
}

Vector3 Collider::WorldCenter() const {
    return GetTransform().TransformPoint(center);
}

void Collider::WorldValuesStale() {
    if (world) world->MarkMoved(slot);
}
