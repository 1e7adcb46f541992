#pragma once
// A catalogue of vehicles with a stored unlock mark each and a stored current
// selection; steps through the list with wrap-around both ways. It keeps its
// object across scene loads but takes no singleton: nothing assigns Instance.

#include <memory>
#include <string>

#include "platform/scene/Component.h"
#include "progress/VehicleList.h"

template <typename T>
class TypeBuilder;

class Velmo_VehiclesManager : public Component {
public:
    static Ref<Velmo_VehiclesManager> Instance;

    static constexpr const char* kCurrentSelectedVehicleKey = "currentSelectedVehicle";

    VehicleList vehicleList;

    bool IsVehicleUnlocked(const Velmo_Vehicle* vehicle) const;
    void UnlockVehicle(const Velmo_Vehicle* vehicle);
    int GetCurrentVehicleIndex(const Velmo_Vehicle* vehicle) const;
    // Null only when the catalogue is empty; a stored position outside the
    // list is reported and reads as the first vehicle.
    std::shared_ptr<Velmo_Vehicle> GetCurrentSelectedVehicle() const;
    void SetCurrentSelectedVehicle(const Velmo_Vehicle* vehicle);
    std::shared_ptr<Velmo_Vehicle> GetPreviousVehicle(const Velmo_Vehicle* vehicle) const;
    std::shared_ptr<Velmo_Vehicle> GetNextVehicle(const Velmo_Vehicle* vehicle) const;

    void Awake() override;

    static void Reflect(TypeBuilder<Velmo_VehiclesManager>& t);

private:
    static int currentSelectedVehicle();
    static void currentSelectedVehicle(int position);
    std::string UnlockKey(const Velmo_Vehicle* vehicle) const;
};
