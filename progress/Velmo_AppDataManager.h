#pragma once
// The app-wide stored values and constants. Every stored value reads and
// writes its preference key directly, with no copy in memory, so every reader
// sees the last write and everything survives a restart. The object survives
// scene loads; a copy in a later scene removes itself.

#include <string>

#include "gameplay/LevelType.h"
#include "platform/scene/Component.h"
#include "progress/QualityType.h"

template <typename T>
class TypeBuilder;

class Velmo_AppDataManager : public Component {
public:
    static Ref<Velmo_AppDataManager> Instance;

    // Preference keys, spelled as stored.
    static constexpr const char* kLevelSessionsKey = "LEVEL_SESSIONS";
    static constexpr const char* kCoinsKey = "COINS";
    static constexpr const char* kShowFootstepKey = "SHOW_FOOTSTEP";
    static constexpr const char* kGraphicsQualityKey = "GRAPHICS_QUALITY";
    static constexpr const char* kPrivacyPolicyIdKey = "PRIVACY_POLICY_ID";
    static constexpr const char* kAgeShowKey = "AgeShow";

    LevelType currentGameMode = LevelType::FREE;
    int freeCurrencyReward = 1000;
    int reviveCurrencyCost = 2000;
    std::string SCENE_MAIN = "MainMenu";
    std::string SCENE_GAMEPLAY = "GamePlay";
    float cameraHight = 6.0f;
    float cameraDistnce = 9.0f;
    float vehicleSize = 1.3f;
    bool isPrivacyAccept = true;  // in memory only; until the privacy page has been opened

    // Stored values. They hold no state of their own, so they are static:
    // `Velmo_AppDataManager::COINS()` and `Instance->COINS()` read the same key.
    static int LEVEL_SESSIONS();
    static void LEVEL_SESSIONS(int value);
    static int COINS();
    static void COINS(int value);  // stored unchanged, also below 0
    // Adds to the balance; the sum stops at 0 and at the top of a 32-bit integer
    // instead of wrapping round to a negative balance.
    static void AddCoins(int amount);
    // Takes `amount` (0 or more) from the balance if it holds that much; otherwise,
    // or for a negative amount, changes nothing and says so.
    static bool TrySpendCoins(int amount);
    static int SHOW_FOOTSTEP();
    static void SHOW_FOOTSTEP(int value);
    // A stored number outside 1..3 is reported with the file and key and reads as HIGH.
    static QualityType GRAPHICS_QUALITY();
    static void GRAPHICS_QUALITY(QualityType value);
    static int PRIVACY_POLICY_ID();
    static void PRIVACY_POLICY_ID(int value);
    static bool AgeShow();
    static void AgeShow(bool value);

    // Every 5 s of real time: asks for the no-connection screen while the
    // network is unreachable. Never ends by itself; the caller starts it.
    Routine CheckInternetConnection();
    // Where the check runs: this manager survives every scene load, so when
    // this is set the one in charge starts the check at its first frame and it
    // watches the menu and the levels alike.
    bool checkInternetConnection = false;

    void Awake() override;
    void Start() override;

    void Validate(LoadContext& ctx, const std::string& jsonPath) const override;

    static void Reflect(TypeBuilder<Velmo_AppDataManager>& t);
};
