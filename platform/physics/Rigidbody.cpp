/*
 * Has the physics world work out again which colliders move whenever a body is enabled or
 * disabled, by raising its flag.
 */
#include "platform/physics/Rigidbody.h"

#include "platform/physics/Physics.h"
#include "platform/scene/TypeBuilder.h"

void Rigidbody::OnEnable() {
    Physics::Current().BodiesChanged();
}

void Rigidbody::OnDisable() {
    Physics::Current().BodiesChanged();
}

void Rigidbody::Reflect(TypeBuilder<Rigidbody>& t) {
    t.Field("freezeRotation", &Rigidbody::freezeRotation);
}

VELMO_REGISTER_COMPONENT(Rigidbody);
