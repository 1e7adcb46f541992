/*
 * Queues the owner's removal once, in Start, so timeToDestroy is read there and not again
 * afterwards.
 */
#include "tasks/Velmo_ObjectDestroyer.h"

#include "platform/scene/Engine.h"
#include "platform/scene/TypeBuilder.h"

VELMO_REGISTER_COMPONENT(Velmo_ObjectDestroyer);

void Velmo_ObjectDestroyer::Reflect(TypeBuilder<Velmo_ObjectDestroyer>& t) {
    t.Field("timeToDestroy", &Velmo_ObjectDestroyer::timeToDestroy);
}

void Velmo_ObjectDestroyer::Start() {
    Destroy(&Owner(), timeToDestroy);
}
