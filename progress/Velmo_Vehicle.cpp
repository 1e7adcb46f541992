/*
 * Binds the fields of a catalogue entry to the names they are authored under.
 */
#include "progress/Velmo_Vehicle.h"

#include "platform/scene/TypeBuilder.h"

// A field left out here would keep its default from the struct. Velmo_VehiclesManager::Validate
// puts vehiclePrice and unlockKey into its error paths, so a change to either name has to be made
// there too.
void Velmo_Vehicle::Reflect(FieldTable<Velmo_Vehicle>& t) {
    t.Field("vehiclePrefab", &Velmo_Vehicle::vehiclePrefab)
        .Field("vehicleCategoryName", &Velmo_Vehicle::vehicleCategoryName)
        .Field("vehicleName", &Velmo_Vehicle::vehicleName)
        .Field("vehiclePrice", &Velmo_Vehicle::vehiclePrice)
        .Field("engineSpeed", &Velmo_Vehicle::engineSpeed)
        .Field("engineTorque", &Velmo_Vehicle::engineTorque)
        .Field("steeringAngle", &Velmo_Vehicle::steeringAngle)
        .Field("brake", &Velmo_Vehicle::brake)
        .Field("uiSpeed", &Velmo_Vehicle::uiSpeed)
        .Field("uiHandling", &Velmo_Vehicle::uiHandling)
        .Field("uiAccelaration", &Velmo_Vehicle::uiAccelaration)
        .Field("uiNos", &Velmo_Vehicle::uiNos)
        .Field("unlockKey", &Velmo_Vehicle::unlockKey)
        .Field("lookColor", &Velmo_Vehicle::lookColor)
        .Field("lookParts", &Velmo_Vehicle::lookParts)
        .Field("lookClip", &Velmo_Vehicle::lookClip);
}
