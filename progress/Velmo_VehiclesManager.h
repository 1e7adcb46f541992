#pragma once
// A catalogue of vehicles with a stored unlock mark each and a stored current
// selection; steps through the list with wrap-around both ways. It is the
// nursery shop's catalogue: entries are bought (the price and the unlock mark
// in one write of the store) and put in use, one of each category at a time.
// It keeps its object across scene loads; the first copy takes Instance and a
// later copy (the app's managers carried in by the next scene) removes itself.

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

    enum class BuyResult { Bought, AlreadyOwned, TooFewCoins, NoSuchItem };
    // The store key that records the purchase of the entry at `position`.
    std::string UnlockKeyAt(int position) const;
    // Free entries are owned from the start; the others once bought.
    bool IsOwned(int position) const;
    // Takes the price and marks the entry owned, in one write; with too few coins
    // nothing changes. A bought entry is put in use.
    BuyResult Buy(int position);
    // Puts an owned entry in play for its category; false (nothing changes) otherwise.
    bool Use(int position);
    // The entry of `category` in play: the one put in use, else the first owned one; -1: none.
    int InUse(const std::string& category) const;
    static std::string UseKey(const std::string& category) { return "ShopInUse" + category; }

    void Awake() override;
    void Validate(LoadContext& ctx, const std::string& jsonPath) const override;

    static void Reflect(TypeBuilder<Velmo_VehiclesManager>& t);

private:
    static int currentSelectedVehicle();
    static void currentSelectedVehicle(int position);
    std::string UnlockKey(const Velmo_Vehicle* vehicle) const;
};
