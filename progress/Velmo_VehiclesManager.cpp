/*
 * Stores which vehicle is selected and which are unlocked, and steps through the catalogue in a
 * circle. Callers pass vehicle records, but the preference store holds only positions in
 * vehicleList, so each method converts between the two. The order of the list is thus part of the
 * saved data.
 */
#include "progress/Velmo_VehiclesManager.h"

#include "platform/core/Debug.h"
#include "platform/core/PreferenceStore.h"
#include "platform/scene/Engine.h"
#include "platform/scene/RecordListCodec.h"
#include "platform/scene/TypeBuilder.h"

Ref<Velmo_VehiclesManager> Velmo_VehiclesManager::Instance;

void Velmo_VehiclesManager::Awake() {
    DontDestroyOnLoad(Owner());
}

int Velmo_VehiclesManager::currentSelectedVehicle() {
    return Prefs().GetInt(kCurrentSelectedVehicleKey, 0);
}

void Velmo_VehiclesManager::currentSelectedVehicle(int position) {
    Prefs().SetInt(kCurrentSelectedVehicleKey, position);
}

std::string Velmo_VehiclesManager::UnlockKey(const Velmo_Vehicle* vehicle) const {
    // The vehicle at position 3 gets "Vehicle3Unlocked". Inserting an entry before it would hand
    // its stored unlock to another vehicle.
    return "Vehicle" + std::to_string(GetCurrentVehicleIndex(vehicle)) + "Unlocked";
}

bool Velmo_VehiclesManager::IsVehicleUnlocked(const Velmo_Vehicle* vehicle) const {
    // A missing key means locked, and that goes for position 0 as well.
    return Prefs().GetInt(UnlockKey(vehicle), 0) == 1;
}

void Velmo_VehiclesManager::UnlockVehicle(const Velmo_Vehicle* vehicle) {
    Prefs().SetInt(UnlockKey(vehicle), 1);
}

int Velmo_VehiclesManager::GetCurrentVehicleIndex(const Velmo_Vehicle* vehicle) const {
    return vehicleList.IndexOf(vehicle);
}

std::shared_ptr<Velmo_Vehicle> Velmo_VehiclesManager::GetCurrentSelectedVehicle() const {
    const int stored = currentSelectedVehicle();
    if (vehicleList.Count() == 0) return nullptr;
    // A stored position can fall outside the list, for instance after the catalogue got shorter.
    // Only the result falls back to the first vehicle; the stored number stays as it is.
    if (!vehicleList.At(stored)) {
        Debug::LogWarning(Prefs().Path().string() + ": key \"" + kCurrentSelectedVehicleKey +
                          "\" holds " + std::to_string(stored) + ", outside the " +
                          std::to_string(vehicleList.Count()) + " vehicles; using position 0");
        return vehicleList.At(0);
    }
    return vehicleList.At(stored);
}

void Velmo_VehiclesManager::SetCurrentSelectedVehicle(const Velmo_Vehicle* vehicle) {
    currentSelectedVehicle(GetCurrentVehicleIndex(vehicle));
}

std::shared_ptr<Velmo_Vehicle> Velmo_VehiclesManager::GetPreviousVehicle(
    const Velmo_Vehicle* vehicle) const {
    int p = GetCurrentVehicleIndex(vehicle) - 1;
    // Stepping back from the first vehicle wraps to the last: with 5 vehicles, position 0 gives -1
    // and then 4.
    if (p < 0) p = vehicleList.Count() - 1;
    return vehicleList.At(p);
}

std::shared_ptr<Velmo_Vehicle> Velmo_VehiclesManager::GetNextVehicle(
    const Velmo_Vehicle* vehicle) const {
    int p = GetCurrentVehicleIndex(vehicle) + 1;
    // Stepping on from the last vehicle wraps to the first: with 5 vehicles, position 4 gives 5
    // and then 0.
    if (p >= vehicleList.Count()) p = 0;
    return vehicleList.At(p);
}

void Velmo_VehiclesManager::Reflect(TypeBuilder<Velmo_VehiclesManager>& t) {
    t.Field("vehicleList", &Velmo_VehiclesManager::vehicleList);
}

VELMO_REGISTER_COMPONENT(Velmo_VehiclesManager);
