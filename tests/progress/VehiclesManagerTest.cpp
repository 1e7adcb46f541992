// The vehicle catalogue: unlock and selection keys, stepping with wrap-around;
// as the nursery shop's catalogue: buying (never with too few coins, never half
// done by a kill), the entry in use of each kind, and the entries the load refuses.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include "TestWorld.h"
#include "WasmSkip.h"
#include "platform/core/PreferenceStore.h"
#include "platform/scene/Engine.h"
#include "progress/Velmo_AppDataManager.h"
#include "progress/Velmo_VehiclesManager.h"

namespace {

// Every test gets its own world and a catalogue of four entries, car0 to car3, with no kind, price
// or unlock key set. Their store keys therefore come from their place in the list. No frame has
// run yet when SetUp fills the list.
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
    // Gives the address of the entry the list itself holds, so the tests compare identity: the
    // manager must hand back that very entry, not an equal copy.
    const Velmo_Vehicle* V(int i) { return vehicles->vehicleList.At(i).get(); }
};

TEST_F(VehiclesManagerTest, FreshStoreSelectsTheFirstAndNothingIsUnlocked) {
    EXPECT_EQ(vehicles->GetCurrentSelectedVehicle().get(), V(0));
    // Entry 0 is selected and still not unlocked, so selection and unlocking are separate facts.
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(vehicles->IsVehicleUnlocked(V(i)));
}

TEST_F(VehiclesManagerTest, TheFirstCopyIsInChargeAndALaterOneRemovesItself) {
    world.Frames(1);
    EXPECT_EQ(Velmo_VehiclesManager::Instance.Get(), vehicles);
    SceneObject* second = world.engine().CreateObject("Garage2");
    second->AddComponent<Velmo_VehiclesManager>();
    // The frame gives the second copy time to leave. Its whole object goes, not just the
    // component, which is why Garage2 can no longer be found.
    world.Frames(1);
    EXPECT_EQ(Velmo_VehiclesManager::Instance.Get(), vehicles);
    EXPECT_EQ(world.engine().Find("Garage2"), nullptr);
}

TEST_F(VehiclesManagerTest, UnlockAndSelectionKeys) {
    // The key carries the list index: entry 2 is marked as 1 under "Vehicle2Unlocked". The store
    // is read directly to pin that spelling, because progress already saved depends on it.
    // Reordering the list would move the marks to other entries.
    vehicles->UnlockVehicle(V(2));
    EXPECT_EQ(world.engine().Prefs().GetInt("Vehicle2Unlocked"), 1);
    EXPECT_TRUE(vehicles->IsVehicleUnlocked(V(2)));
    EXPECT_FALSE(vehicles->IsVehicleUnlocked(V(1)));
    // Entry 3 was never unlocked, yet it can be selected: the setter stores the index and leaves
    // ownership to its caller.
    vehicles->SetCurrentSelectedVehicle(V(3));
    EXPECT_EQ(world.engine().Prefs().GetInt("currentSelectedVehicle"), 3);
    EXPECT_EQ(vehicles->GetCurrentSelectedVehicle().get(), V(3));
}

TEST_F(VehiclesManagerTest, SteppingWrapsBothWays) {
    EXPECT_EQ(vehicles->GetNextVehicle(V(3)).get(), V(0));
    EXPECT_EQ(vehicles->GetPreviousVehicle(V(0)).get(), V(3));
    EXPECT_EQ(vehicles->GetNextVehicle(V(1)).get(), V(2));
    // An entry that is not in the list counts as index -1, as the key written below shows.
    // Stepping forward from it gives entry 0 and stepping back gives the last one, 3.
    Velmo_Vehicle stranger;
    EXPECT_EQ(vehicles->GetNextVehicle(&stranger).get(), V(0));
    EXPECT_EQ(vehicles->GetPreviousVehicle(&stranger).get(), V(3));
    vehicles->UnlockVehicle(&stranger);
    EXPECT_EQ(world.engine().Prefs().GetInt("Vehicle-1Unlocked"), 1);
}

TEST_F(VehiclesManagerTest, StoredSelectionOutsideTheListReadsTheFirst) {
    // The last valid index is 3, so 9 points past the end. The read falls back to entry 0 and logs
    // a message that names the key.
    world.engine().Prefs().SetInt("currentSelectedVehicle", 9);
    EXPECT_EQ(vehicles->GetCurrentSelectedVehicle().get(), V(0));
    EXPECT_TRUE(world.LogContains("currentSelectedVehicle"));
}

// The shop's catalogue: kinds, prices, keys.
class ShopCatalogueTest : public ::testing::Test {
protected:
    TestWorld world;
    Velmo_VehiclesManager* shop = nullptr;
    void SetUp() override {
        shop = world.engine().CreateObject("Shop")->AddComponent<Velmo_VehiclesManager>();
        // The order fixes the indexes the tests use: prams are 0 and 1, outfits 2 and 3. Each kind
        // starts with a free entry, so each has something owned to fall back to.
        Add("Pram", "Blue pram", 0);
        // The one entry with an authored key: buying it marks "PramRose" instead of a key made
        // from its index.
        Add("Pram", "Rose pram", 300, "PramRose");
        Add("Outfit", "Sunny romper", 0);
        Add("Outfit", "Sky romper", 200);
    }
    void Add(const std::string& kind, const std::string& name, int price,
             const std::string& key = "") {
        Velmo_Vehicle v;
        v.vehicleCategoryName = kind;
        v.vehicleName = name;
        v.vehiclePrice = price;
        v.unlockKey = key;
        shop->vehicleList.Add(v);
    }
    PreferenceStore& prefs() { return world.engine().Prefs(); }
};

TEST_F(ShopCatalogueTest, BuyingTakesThePriceOnceAndNeverWithTooFewCoins) {
    using R = Velmo_VehiclesManager::BuyResult;
    EXPECT_TRUE(shop->IsOwned(0)) << "a free entry is owned from the start";
    EXPECT_FALSE(shop->IsOwned(1));
    EXPECT_EQ(shop->InUse("Pram"), 0);
    // With an argument COINS sets the balance, without one it reads it. 250 is 50 short of the
    // price of 300.
    Velmo_AppDataManager::COINS(250);
    EXPECT_EQ(shop->Buy(1), R::TooFewCoins);
    EXPECT_EQ(Velmo_AppDataManager::COINS(), 250) << "nothing changes";
    EXPECT_FALSE(shop->IsOwned(1));
    EXPECT_FALSE(prefs().HasKey("PramRose"));
    EXPECT_FALSE(shop->Use(1)) << "not owned";
    EXPECT_EQ(shop->InUse("Pram"), 0);

    // 320 covers the price of 300 and leaves 20.
    Velmo_AppDataManager::COINS(320);
    EXPECT_EQ(shop->Buy(1), R::Bought);
    EXPECT_EQ(Velmo_AppDataManager::COINS(), 20);
    EXPECT_EQ(prefs().GetInt("PramRose"), 1);
    EXPECT_EQ(shop->InUse("Pram"), 1) << "a bought entry is put in use";
    // The 20 coins left would not pay for it again either, so this answer also shows that
    // ownership is checked before the balance.
    EXPECT_EQ(shop->Buy(1), R::AlreadyOwned);
    EXPECT_EQ(Velmo_AppDataManager::COINS(), 20);
    EXPECT_EQ(shop->Buy(9), R::NoSuchItem);
    // InUse answers with an index into the whole list, so the first outfit is 2, not 0.
    EXPECT_EQ(shop->InUse("Outfit"), 2) << "each kind has its own";
    EXPECT_TRUE(shop->Use(0));
    EXPECT_EQ(shop->InUse("Pram"), 0);
    // A kind with no entries has nothing to fall back to and gives -1.
    EXPECT_EQ(shop->InUse("Hat"), -1);
    // A stored choice of another kind or out of the list falls back to the first owned.
    prefs().SetInt(Velmo_VehiclesManager::UseKey("Pram"), 3);
    // Index 3 is in the list but is an outfit, so it cannot be the pram in use.
    EXPECT_EQ(shop->InUse("Pram"), 0);
    prefs().SetInt(Velmo_VehiclesManager::UseKey("Pram"), 42);
    EXPECT_EQ(shop->InUse("Pram"), 0);
}

// A buyer killed at any moment leaves the purchase whole or not begun: the
// coins and the mark of the entry always agree.
TEST_F(ShopCatalogueTest, AKillAtAnyMomentLeavesAPurchaseWholeOrNotBegun) {
    VELMO_SKIP_IN_WASM("forks a buyer and kills it, and wasm under Node has no fork or signals");
    // A fixed seed repeats the same delays on every run, though where the kill lands still depends
    // on scheduling.
    std::mt19937 random(0xC011);
    std::uniform_int_distribution<int> delayMicroseconds(0, 4000);
    const std::filesystem::path file = world.PrefsPath();
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Through this pipe the buyer tells the test that its first purchase is done.
        int ack[2];
        ASSERT_EQ(::pipe(ack), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(ack[0]);
            // The buyer resets and buys without end, so the kill can land at any step. It must
            // never return into the test runner, whose state it copied at the fork.
            for (int n = 0;; ++n) {
                {
                    // Groups both writes of the reset. Without it a kill between them could leave
                    // 1000 coins beside the mark of the previous round, and the check below would
                    // blame the purchase.
                    PreferenceStore::Together reset(prefs());
                    prefs().SetInt("COINS", 1000);
                    prefs().DeleteKey("PramRose");
                }
                shop->Buy(1);
                // Only the first round writes, so the pipe cannot fill up and block the buyer.
                if (n == 0 && ::write(ack[1], &n, sizeof n) != sizeof n) ::_exit(3);
            }
        }
        ::close(ack[1]);
        pollfd ready{ack[0], POLLIN, 0};
        // Waits up to ten seconds for the first purchase; before it the file might not hold the
        // coins at all.
        ASSERT_EQ(::poll(&ready, 1, 10000), 1) << "the buyer never bought";
        ::usleep(static_cast<useconds_t>(delayMicroseconds(random)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ::close(ack[0]);
        // Confirms that the signal ended the buyer and not its own exit after a failed write.
        EXPECT_TRUE(WIFSIGNALED(status));

        // A new store opened on the file sees what the buyer saved, not the values this process
        // held before the fork.
        PreferenceStore after;
        ASSERT_TRUE(after.Open(file));
        // A missing balance reads as -1, which fits neither allowed pair: 1000 and not owned, or
        // 1000 - 300 = 700 and owned.
        const int coins = after.GetInt("COINS", -1);
        const bool owned = after.GetInt("PramRose", 0) == 1;
        EXPECT_TRUE((coins == 1000 && !owned) || (coins == 700 && owned))
            << coins << " coins, " << (owned ? "owned" : "not owned");
    }
}

TEST_F(ShopCatalogueTest, TheLoadRefusesNegativePricesAndClashingUnlockKeys) {
    // Each case is a list with one mistake. A clash is blamed on the later entry and names the
    // earlier one: in the third case entry 0 has no authored key and so owns "Vehicle0Unlocked",
    // which entry 1 then claims.
    struct Case {
        const char* what;
        const char* list;
        const char* path;
        const char* message;
    } cases[] = {
        {"a price below 0", R"([{"vehicleName": "a", "vehiclePrice": -1}])",
         "/vehicleList/0/vehiclePrice", "0 coins or more, got -1"},
        {"two entries on one key",
         R"([{"vehicleName": "a", "unlockKey": "K"}, {"vehicleName": "b", "unlockKey": "K"}])",
         "/vehicleList/1/unlockKey", "also entry 0's"},
        {"an authored key on another entry's own",
         R"([{"vehicleName": "a"}, {"vehicleName": "b", "unlockKey": "Vehicle0Unlocked"}])",
         "/vehicleList/1/unlockKey", "also entry 0's"},
        {"the coins", R"([{"vehicleName": "a", "unlockKey": "COINS"}])", "/vehicleList/0/unlockKey",
         "one the game stores for itself"},
        {"a level's stars", R"([{"vehicleName": "a", "unlockKey": "EASYLevel3StarsAchieved"}])",
         "/vehicleList/0/unlockKey", "one the game stores for itself"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world.WriteScene("Shop", std::string(R"({"objects": [{"name": "Shop", "components": [)"
                                             R"({"type": "Velmo_VehiclesManager", "fields": )"
                                             R"({"vehicleList": )") +
                                     c.list + "}}]}]}");
        std::vector<ContentError> errors;
        EXPECT_FALSE(world.LoadScene("Shop", &errors));
        // Exactly one error: a clash is not reported a second time for the other entry.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].file.find("Shop.json"), std::string::npos);
        // Matched as a part, because the full path begins with the component's place in the scene.
        EXPECT_NE(errors[0].jsonPath.find(c.path), std::string::npos) << errors[0].ToString();
        EXPECT_NE(errors[0].message.find(c.message), std::string::npos) << errors[0].ToString();
    }
}

}  // namespace
