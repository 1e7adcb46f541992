/*
 * Tells the physics world when a rigid body comes or goes, so that which colliders move is worked
 * out again at that point.
 */
#include "platform/physics/Rigidbody.h"

#include "platform/physics/Physics.h"
#include "platform/scene/TypeBuilder.h"

void Rigidbody::OnEnable() {
    GetEngine().Service<Physics>().BodiesChanged();
}

void Rigidbody::OnDisable() {
    GetEngine().Service<Physics>().BodiesChanged();
}

void Rigidbody::Reflect(TypeBuilder<Rigidbody>& t) {
    t.Field("freezeRotation", &Rigidbody::freezeRotation);
}

VELMO_REGISTER_COMPONENT(Rigidbody);
