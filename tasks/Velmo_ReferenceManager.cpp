/*
 * Registers the shared scene references by name and publishes the component through Instance,
 * which users such as Velmo_PlayerController read and test for null.
 */
#include "tasks/Velmo_ReferenceManager.h"

#include "platform/scene/TypeBuilder.h"

Ref<Velmo_ReferenceManager> Velmo_ReferenceManager::Instance;

VELMO_REGISTER_COMPONENT(Velmo_ReferenceManager);

void Velmo_ReferenceManager::Reflect(TypeBuilder<Velmo_ReferenceManager>& t) {
    t.Field("playerHand", &Velmo_ReferenceManager::playerHand)
        .Field("diaper", &Velmo_ReferenceManager::diaper)
        .Field("sinkWaterParticle", &Velmo_ReferenceManager::sinkWaterParticle)
        .Field("player", &Velmo_ReferenceManager::player)
        .Field("babyBoy", &Velmo_ReferenceManager::babyBoy)
        .Field("cleanDaiper", &Velmo_ReferenceManager::cleanDaiper)
        .Field("dirtyDiaper", &Velmo_ReferenceManager::dirtyDiaper)
        .Field("cleanHand", &Velmo_ReferenceManager::cleanHand)
        .Field("dirtyHand", &Velmo_ReferenceManager::dirtyHand);
}

void Velmo_ReferenceManager::Awake() {
    // The first one awake is kept, so a second component in the scene does not take over its
    // references.
    if (!Instance) Instance = this;
}
