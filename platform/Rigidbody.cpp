/*
 * Registers the component and lets scene files set freezeRotation.
 */
#include "platform/Rigidbody.h"

#include "platform/TypeBuilder.h"

void Rigidbody::Reflect(TypeBuilder<Rigidbody>& t) {
    t.Field("freezeRotation", &Rigidbody::freezeRotation);
}

VELMO_REGISTER_COMPONENT(Rigidbody);
