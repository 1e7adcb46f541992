// The vehicle catalogue: unlock and selection keys, stepping with wrap-around.

#include <gtest/gtest.h>

#include "TestWorld.h"
#include "platform/core/PreferenceStore.h"
#include "platform/scene/Engine.h"
#include "progress/Velmo_VehiclesManager.h"

namespace {

// Fills a garage with four vehicles, car0 to car3. As with the levels, the manager finds a vehicle
// by address, so V(i) has to return the listed record itself.
class VehiclesManagerTest : public ::testing::Test {
protected:
    TestWorld world;
    Velmo_VehiclesManager* vehicles = nullptr;
    void SetUp() override {
        vehicles = world.engine().CreateObject("Garage")->AddComponent<Velmo_VehiclesManager>();
        for (int i = 0; i < 4; ++i) {
            Velmo_Vehicle v;
            v.vehicleName = "car" + std::to_string(i);
            vehicles->vehicleList.Add(v);
        }
    }
    const Velmo_Vehicle* V(int i) { return vehicles->vehicleList.At(i).get(); }
};

TEST_F(VehiclesManagerTest, FreshStoreSelectsTheFirstAndNothingIsUnlocked) {
    EXPECT_EQ(vehicles->GetCurrentSelectedVehicle().get(), V(0));
    // Being selected does not imply being unlocked: the first vehicle is the current one and still
    // reads as locked.
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(vehicles->IsVehicleUnlocked(V(i)));
    EXPECT_EQ(Velmo_VehiclesManager::Instance.Get(), nullptr);  // takes no singleton
}

TEST_F(VehiclesManagerTest, UnlockAndSelectionKeys) {
    vehicles->UnlockVehicle(V(2));
    // The key carries the vehicle's own position counted from zero, so V(2) becomes
    // Vehicle2Unlocked.
    EXPECT_EQ(world.engine().Prefs().GetInt("Vehicle2Unlocked"), 1);
    EXPECT_TRUE(vehicles->IsVehicleUnlocked(V(2)));
    EXPECT_FALSE(vehicles->IsVehicleUnlocked(V(1)));
    vehicles->SetCurrentSelectedVehicle(V(3));
    EXPECT_EQ(world.engine().Prefs().GetInt("currentSelectedVehicle"), 3);
    EXPECT_EQ(vehicles->GetCurrentSelectedVehicle().get(), V(3));
}

// Stepping works on the index: 3 + 1 passes the end and becomes 0, and 0 - 1 falls below the start
// and becomes 3.
TEST_F(VehiclesManagerTest, SteppingWrapsBothWays) {
    EXPECT_EQ(vehicles->GetNextVehicle(V(3)).get(), V(0));
    EXPECT_EQ(vehicles->GetPreviousVehicle(V(0)).get(), V(3));
    EXPECT_EQ(vehicles->GetNextVehicle(V(1)).get(), V(2));
    Velmo_Vehicle stranger;
    // A stranger has index -1. The next one is -1 + 1 = 0; the previous one would be -2, which
    // wraps to the last position, 3.
    EXPECT_EQ(vehicles->GetNextVehicle(&stranger).get(), V(0));
    EXPECT_EQ(vehicles->GetPreviousVehicle(&stranger).get(), V(3));
    vehicles->UnlockVehicle(&stranger);
    EXPECT_EQ(world.engine().Prefs().GetInt("Vehicle-1Unlocked"), 1);
}

TEST_F(VehiclesManagerTest, StoredSelectionOutsideTheListReadsTheFirst) {
    // With four vehicles the last valid position is 3, so 9 cannot be used. The manager reports
    // the key and answers with the first vehicle.
    world.engine().Prefs().SetInt("currentSelectedVehicle", 9);
    EXPECT_EQ(vehicles->GetCurrentSelectedVehicle().get(), V(0));
    EXPECT_TRUE(world.LogContains("currentSelectedVehicle"));
}

}  // namespace
