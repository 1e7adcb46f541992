/*
 * Enables the referenced collider when something enters this trigger. It works one way: leaving
 * the trigger does not switch the collider off again, and without a reference nothing happens.
 */
#include "tasks/EdgeClimbTriggerActivate.h"

#include "platform/physics/BoxCollider.h"
#include "platform/scene/TypeBuilder.h"

VELMO_REGISTER_COMPONENT(EdgeClimbTriggerActivate);

void EdgeClimbTriggerActivate::Reflect(TypeBuilder<EdgeClimbTriggerActivate>& t) {
    t.Field("triggerToActivate", &EdgeClimbTriggerActivate::triggerToActivate);
}

void EdgeClimbTriggerActivate::OnTriggerEnter(Collider& /*other*/) {
    if (BoxCollider* collider = triggerToActivate.Get()) collider->SetEnabled(true);
}
