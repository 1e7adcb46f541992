/*
 * Reads and writes the app-wide values through the preference store. The getters for coins and
 * graphics quality replace an unusable stored number with a usable one as they read, and leave the
 * store as it was. AddCoins and TrySpendCoins start from that corrected balance and write back
 * through the COINS setter. Awake settles which object is in charge, and Start relies on that to
 * run one connection check.
 */
#include "progress/Velmo_AppDataManager.h"

#include <algorithm>
#include <climits>

#include "platform/core/Debug.h"
#include "platform/core/PreferenceStore.h"
#include "platform/scene/Application.h"
#include "platform/scene/Engine.h"
#include "platform/scene/TypeBuilder.h"
#include "ui/Velmo_GUIManager.h"

Ref<Velmo_AppDataManager> Velmo_AppDataManager::Instance;

void Velmo_AppDataManager::Awake() {
    if (!Instance)
        Instance = this;
    else if (Instance.Get() != this)
        Destroy(&Owner());
    DontDestroyOnLoad(Owner());
}

int Velmo_AppDataManager::LEVEL_SESSIONS() {
    return Prefs().GetInt(kLevelSessionsKey, 0);
}
void Velmo_AppDataManager::LEVEL_SESSIONS(int value) {
    Prefs().SetInt(kLevelSessionsKey, value);
}

// A missing key reads as 500, the starting balance, so a new player can spend before anything has
// been stored.
int Velmo_AppDataManager::COINS() {
    const int stored = Prefs().GetInt(kCoinsKey, 500);
    if (stored >= 0) return stored;
    // A balance below nothing is no balance a player can have (a hand-edited or damaged
    // store): it reads as 0, and stays stored as it is until the game next writes coins.
    static int reported = 0;
    // Remembers the last bad number, so repeated reads of -40 log once and a later -7 logs again.
    // Starting from 0 works because a value that gets here is below 0.
    if (reported != stored) {
        reported = stored;
        Debug::LogError(Prefs().Path().string() + ": key \"" + kCoinsKey + "\" holds " +
                        std::to_string(stored) + ", below 0; reading 0 coins");
    }
    return 0;
}
void Velmo_AppDataManager::COINS(int value) {
    Prefs().SetInt(kCoinsKey, value);
}

void Velmo_AppDataManager::AddCoins(int amount) {
    // Added in 64 bits because the int sum could overflow before the clamp sees it. A balance of
    // 500 and an amount of -800 give -300, which is stored as 0.
    const long long sum = static_cast<long long>(COINS()) + amount;
    COINS(static_cast<int>(std::clamp<long long>(sum, 0, INT_MAX)));
}

bool Velmo_AppDataManager::TrySpendCoins(int amount) {
    const int balance = COINS();
    // A negative amount has to be refused here, since subtracting it would raise the balance. Past
    // this line the result lies between 0 and the old balance, so it needs no clamp.
    if (amount < 0 || balance < amount) return false;
    COINS(balance - amount);
    return true;
}

int Velmo_AppDataManager::SHOW_FOOTSTEP() {
    return Prefs().GetInt(kShowFootstepKey, 1);
}
void Velmo_AppDataManager::SHOW_FOOTSTEP(int value) {
    Prefs().SetInt(kShowFootstepKey, value);
}

QualityType Velmo_AppDataManager::GRAPHICS_QUALITY() {
    const int stored = Prefs().GetInt(kGraphicsQualityKey, static_cast<int>(QualityType::HIGH));
    // Tested before the cast, so callers get one of the three named values and can switch on it.
    if (stored < static_cast<int>(QualityType::LOW) ||
        stored > static_cast<int>(QualityType::HIGH)) {
        Debug::LogError(Prefs().Path().string() + ": key \"" + kGraphicsQualityKey + "\" holds " +
                        std::to_string(stored) + ", expected 1, 2 or 3; using 3 (HIGH)");
        return QualityType::HIGH;
    }
    return static_cast<QualityType>(stored);
}
void Velmo_AppDataManager::GRAPHICS_QUALITY(QualityType value) {
    Prefs().SetInt(kGraphicsQualityKey, static_cast<int>(value));
}

int Velmo_AppDataManager::PRIVACY_POLICY_ID() {
    return Prefs().GetInt(kPrivacyPolicyIdKey, 0);
}
void Velmo_AppDataManager::PRIVACY_POLICY_ID(int value) {
    Prefs().SetInt(kPrivacyPolicyIdKey, value);
}

// A missing key reads as true, and so does any stored number other than 0.
bool Velmo_AppDataManager::AgeShow() {
    return Prefs().GetInt(kAgeShowKey, 1) != 0;
}
void Velmo_AppDataManager::AgeShow(bool value) {
    Prefs().SetInt(kAgeShowKey, value ? 1 : 0);
}

Routine Velmo_AppDataManager::CheckInternetConnection() {
    for (;;) {
        // The wait comes first, so the first look at the network is 5 s after the start. While it
        // stays unreachable the screen is asked for again each round.
        co_await WaitForSecondsRealtime(5.0);
        if (Application::InternetReachability() == NetworkReachability::NotReachable) {
            if (Velmo_GUIManager* gui = Velmo_GUIManager::Instance.Get())
                gui->OpenScreenExplicitly(VelmoScreenName::InternetCheck);
        }
    }
}

void Velmo_AppDataManager::Start() {
    // Awake has already chosen the instance, so a copy waiting to be destroyed does not start a
    // second check.
    if (checkInternetConnection && Instance.Get() == this) StartRoutine(CheckInternetConnection());
}

void Velmo_AppDataManager::Validate(LoadContext& ctx, const std::string& jsonPath) const {
    // It survives loads, so every scene it is authored in must carry the screen.
    if (checkInternetConnection)
        NeedScreen(ctx, VelmoScreenName::InternetCheck,
                   jsonPath + "/fields/checkInternetConnection", "Velmo_AppDataManager");
}

// Validate spells checkInternetConnection in its error path as it is spelled here, so the two must
// change together.
void Velmo_AppDataManager::Reflect(TypeBuilder<Velmo_AppDataManager>& t) {
    t.Field("currentGameMode", &Velmo_AppDataManager::currentGameMode)
        .Field("freeCurrencyReward", &Velmo_AppDataManager::freeCurrencyReward)
        .Field("reviveCurrencyCost", &Velmo_AppDataManager::reviveCurrencyCost)
        .Field("SCENE_MAIN", &Velmo_AppDataManager::SCENE_MAIN)
        .Field("SCENE_GAMEPLAY", &Velmo_AppDataManager::SCENE_GAMEPLAY)
        .Field("cameraHight", &Velmo_AppDataManager::cameraHight)
        .Field("cameraDistnce", &Velmo_AppDataManager::cameraDistnce)
        .Field("vehicleSize", &Velmo_AppDataManager::vehicleSize)
        .Field("isPrivacyAccept", &Velmo_AppDataManager::isPrivacyAccept)
        .Field("checkInternetConnection", &Velmo_AppDataManager::checkInternetConnection);
}

VELMO_REGISTER_COMPONENT(Velmo_AppDataManager);
