/*
 * Adds one fixed local turn per update.
 */
#include "tasks/Velmo_ObjectRotator.h"

#include "platform/scene/Transform.h"
#include "platform/scene/TypeBuilder.h"

VELMO_REGISTER_COMPONENT(Velmo_ObjectRotator);

void Velmo_ObjectRotator::Reflect(TypeBuilder<Velmo_ObjectRotator>& t) {
    t.Field("direction", &Velmo_ObjectRotator::direction)
        .Field("speed", &Velmo_ObjectRotator::speed);
}

void Velmo_ObjectRotator::Update() {
    Transform& t = GetTransform();
    // Multiplying on the right applies the step in local axes: direction (0, 1, 0) at speed 10
    // adds 10 degrees about y.
    t.localRotation = t.localRotation * Quaternion::Euler(direction * speed);
}
