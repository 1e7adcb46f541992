/*
 * Registers a screen type that adds nothing to what VelmoScreen reflects.
 */
#include "ui/VelmoScreen_Plain.h"

#include "platform/scene/TypeBuilder.h"

void VelmoScreen_Plain::Reflect(TypeBuilder<VelmoScreen_Plain>& t) {
    t.Inherit("VelmoScreen");
}

VELMO_REGISTER_COMPONENT(VelmoScreen_Plain);
