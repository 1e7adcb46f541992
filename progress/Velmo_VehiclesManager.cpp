/*
 * Sells catalogue entries and records which one is in use for each category, with the position in
 * vehicleList as an entry's identity. Buy takes the coins through Velmo_AppDataManager, writes the
 * unlock mark and calls Use, which stores the position under the category's key; InUse reads it
 * back and checks it again. Beside this, the currentSelectedVehicle methods keep one selection for
 * the whole list and step through it in a ring. Stored positions and generated unlock keys change
 * their meaning if the list is reordered.
 */
#include "progress/Velmo_VehiclesManager.h"

#include <map>
#include <regex>

#include "platform/core/Debug.h"
#include "platform/core/PreferenceStore.h"
#include "platform/scene/Engine.h"
#include "platform/scene/LoadContext.h"
#include "platform/scene/RecordListCodec.h"
#include "platform/scene/TypeBuilder.h"
#include "progress/Velmo_AppDataManager.h"

Ref<Velmo_VehiclesManager> Velmo_VehiclesManager::Instance;

void Velmo_VehiclesManager::Awake() {
    if (!Instance)
        Instance = this;
    else if (Instance.Get() != this)
        Destroy(&Owner());
    DontDestroyOnLoad(Owner());
}

namespace {
// Keys the game itself stores: a purchase recorded under one would overwrite it.
bool IsGameKey(const std::string& key) {
    // The optional minus covers keys that Velmo_LevelsManager builds for a level outside its list,
    // at position -1. The whole key has to match, so a longer name that merely contains such a key
    // is allowed.
    static const std::regex levelKey(
        "(EASY|HARD|FREE)Level-?[0-9]+(Unlocked|StarsAchieved|TimeCompleted)");
    // A new preference key of the game has to be added here, or a catalogue entry could claim it
    // unnoticed.
    static const char* const fixed[] = {"LEVEL_SESSIONS",     "COINS",
                                        "SHOW_FOOTSTEP",      "GRAPHICS_QUALITY",
                                        "PRIVACY_POLICY_ID",  "AgeShow",
                                        "SOUND_VOLUME",       "MUSIC_VOLUME",
                                        "IsVibrationEnabled", "currentSelectedVehicle",
                                        "DailyGiftDay"};
    for (const char* k : fixed)
        if (key == k) return true;
    // rfind with position 0 tests the start of the key, so any name beginning with Next or
    // ShopInUse is refused, whatever follows.
    return key.rfind("Next", 0) == 0 || key.rfind("ShopInUse", 0) == 0 ||
           std::regex_match(key, levelKey);
}
}  // namespace

void Velmo_VehiclesManager::Validate(LoadContext& ctx, const std::string& jsonPath) const {
    // Maps each unlock key to the first position that uses it.
    std::map<std::string, int> keys;
    for (int i = 0; i < vehicleList.Count(); ++i) {
        const Velmo_Vehicle& v = *vehicleList.At(i);
        const std::string at = jsonPath + "/fields/vehicleList/" + std::to_string(i);
        if (v.vehiclePrice < 0)
            ctx.Error(at + "/vehiclePrice",
                      "expected a price of 0 coins or more, got " + std::to_string(v.vehiclePrice));
        // Checks the key in effect, not just the authored one: an entry whose unlockKey is
        // "Vehicle5Unlocked" clashes with entry 5 if that one has none of its own.
        const std::string key = UnlockKeyAt(i);
        if (IsGameKey(key))
            ctx.Error(at + "/unlockKey", "the unlock key \"" + key +
                                             "\" is one the game stores for itself; a purchase "
                                             "would overwrite it");
        // emplace leaves an existing entry alone, so a third user of a key is also reported
        // against the first.
        const auto [seen, fresh] = keys.emplace(key, i);
        if (!fresh)
            ctx.Error(at + "/unlockKey", "the unlock key \"" + key + "\" is also entry " +
                                             std::to_string(seen->second) +
                                             "'s: buying one would own both");
    }
}

std::string Velmo_VehiclesManager::UnlockKeyAt(int position) const {
    const std::shared_ptr<Velmo_Vehicle> v = vehicleList.At(position);
    if (v && !v->unlockKey.empty()) return v->unlockKey;
    return "Vehicle" + std::to_string(position) + "Unlocked";
}

bool Velmo_VehiclesManager::IsOwned(int position) const {
    const std::shared_ptr<Velmo_Vehicle> v = vehicleList.At(position);
    if (!v) return false;
    // A free entry needs no mark. If its price is later raised above 0, it counts as owned only
    // where a mark of 1 is stored.
    return v->vehiclePrice <= 0 || Prefs().GetInt(UnlockKeyAt(position), 0) == 1;
}

Velmo_VehiclesManager::BuyResult Velmo_VehiclesManager::Buy(int position) {
    const std::shared_ptr<Velmo_Vehicle> v = vehicleList.At(position);
    if (!v) return BuyResult::NoSuchItem;
    // Tested before any coins move, so buying the same entry twice costs nothing.
    if (IsOwned(position)) return BuyResult::AlreadyOwned;
    // The price, the mark and the choice reach the file together: a kill leaves all or none.
    PreferenceStore::Together purchase(Prefs());
    // Tests and takes in one call: with 500 coins a price of 300 leaves 200, while a price of 600
    // returns here with nothing written.
    if (!Velmo_AppDataManager::TrySpendCoins(v->vehiclePrice)) return BuyResult::TooFewCoins;
    Prefs().SetInt(UnlockKeyAt(position), 1);
    // Has to follow the mark, because Use checks IsOwned and would otherwise refuse the new entry.
    Use(position);
    return BuyResult::Bought;
}

bool Velmo_VehiclesManager::Use(int position) {
    const std::shared_ptr<Velmo_Vehicle> v = vehicleList.At(position);
    if (!v || !IsOwned(position)) return false;
    // One position is kept for each category, so this replaces the entry of that kind used before.
    Prefs().SetInt(UseKey(v->vehicleCategoryName), position);
    return true;
}

int Velmo_VehiclesManager::InUse(const std::string& category) const {
    // With nothing stored, -1 matches no entry and the search below decides.
    const int stored = Prefs().GetInt(UseKey(category), -1);
    const std::shared_ptr<Velmo_Vehicle> chosen = vehicleList.At(stored);
    // The stored position is checked again because the list may have changed since it was saved:
    // the entry there may now be of another category or not be owned.
    if (chosen && chosen->vehicleCategoryName == category && IsOwned(stored)) return stored;
    // Falls back to the first owned entry of the category in list order, which may be a free one;
    // -1 means the player owns none.
    for (int i = 0; i < vehicleList.Count(); ++i)
        if (vehicleList.At(i)->vehicleCategoryName == category && IsOwned(i)) return i;
    return -1;
}

int Velmo_VehiclesManager::currentSelectedVehicle() {
    return Prefs().GetInt(kCurrentSelectedVehicleKey, 0);
}

void Velmo_VehiclesManager::currentSelectedVehicle(int position) {
    Prefs().SetInt(kCurrentSelectedVehicleKey, position);
}

// Uses the position alone and does not look at the entry's own unlockKey, so it agrees with
// UnlockKeyAt where that field is empty.
std::string Velmo_VehiclesManager::UnlockKey(const Velmo_Vehicle* vehicle) const {
    return "Vehicle" + std::to_string(GetCurrentVehicleIndex(vehicle)) + "Unlocked";
}

// Looks at the mark alone; unlike in IsOwned, a price of 0 does not count as unlocked.
bool Velmo_VehiclesManager::IsVehicleUnlocked(const Velmo_Vehicle* vehicle) const {
    return Prefs().GetInt(UnlockKey(vehicle), 0) == 1;
}

// Writes the mark without taking coins; Buy is the path that charges for an entry.
void Velmo_VehiclesManager::UnlockVehicle(const Velmo_Vehicle* vehicle) {
    Prefs().SetInt(UnlockKey(vehicle), 1);
}

int Velmo_VehiclesManager::GetCurrentVehicleIndex(const Velmo_Vehicle* vehicle) const {
    return vehicleList.IndexOf(vehicle);
}

std::shared_ptr<Velmo_Vehicle> Velmo_VehiclesManager::GetCurrentSelectedVehicle() const {
    const int stored = currentSelectedVehicle();
    // Must come before the fallback below, which needs a position 0 to return.
    if (vehicleList.Count() == 0) return nullptr;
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
    // Wraps to the end: in a list of 4, stepping back from position 0 gives -1 and then 3.
    if (p < 0) p = vehicleList.Count() - 1;
    return vehicleList.At(p);
}

std::shared_ptr<Velmo_Vehicle> Velmo_VehiclesManager::GetNextVehicle(
    const Velmo_Vehicle* vehicle) const {
    int p = GetCurrentVehicleIndex(vehicle) + 1;
    // Wraps to the start: in a list of 4, stepping on from position 3 gives 4 and then 0.
    if (p >= vehicleList.Count()) p = 0;
    return vehicleList.At(p);
}

// The list is the one authored field; ownership and selection come from the preference store.
void Velmo_VehiclesManager::Reflect(TypeBuilder<Velmo_VehiclesManager>& t) {
    t.Field("vehicleList", &Velmo_VehiclesManager::vehicleList);
}

VELMO_REGISTER_COMPONENT(Velmo_VehiclesManager);
