#pragma once
// The screen of a level whose time ran out: the level number, its stored
// time, the time left and no coins, with the fail sound, refreshed at every
// activation (a second failure after a revive included). Watch-video revives
// through a rewarded advert; the coin revive spends the authored revive cost
// (Velmo_AppDataManager.reviveCurrencyCost) when the balance holds it, and
// says so when it does not, taking nothing; Restart and Home leave without an
// interstitial.

#include <string>

#include "platform/scene/Component.h"
#include "ui/VelmoScreen.h"

class UIText;
template <typename T>
class TypeBuilder;

class VelmoScreen_LevelFailed : public VelmoScreen {
public:
    // The best time of a level never won.
    static constexpr const char* kNoBestTime = "--:--:--";
    std::string titleName;
    Ref<UIText> text_levelNumber;
    Ref<UIText> text_bestTime;
    Ref<UIText> text_currentTime;
    Ref<UIText> text_coinsGained;
    // The watch-video button's label: it says so while no video is ready (authored, optional).
    Ref<UIText> text_watchVideo;
    // The coin revive button's label: "REVIVE ● 300" (authored, optional).
    Ref<UIText> text_reviveCoins;

    void OnEnable() override;

    // Revives only when the rewarded advert reports the reward; with none
    // ready (or one that fails to show) the ad manager requests one, the
    // button's label says that a video is on its way until one is ready, and
    // the screen stays. With no network none can come: the label says that no
    // video is available until the network is back (then a press asks again).
    void Button_WatchVideoClicked();
    void Button_ReviveCoinsClicked();
    static int ReviveCost();
    static constexpr const char* kNotEnoughCoins = "lose.not_enough_coins";
    void Button_RestartClicked();
    void Button_HomeClicked();

    static void Reflect(TypeBuilder<VelmoScreen_LevelFailed>& t);

    // Keys of the string catalogues.
    static constexpr const char* kVideoOnItsWay = "lose.video_on_its_way";
    static constexpr const char* kNoVideoAvailable = "lose.no_video";

private:
    void SayVideoOnItsWay();
    void RestoreWatchVideoLabel();
    Routine WatchVideoLabelUntilReady();

    Routine CoinReviveLabelBack();
    void WriteCoinReviveLabel();
    std::string watchVideoLabel;     // as authored
    std::string watchVideoKey;       // as authored, when it has one
    bool sayingOnItsWay = false;     // the label says "on its way" or "none available"
    bool sayingNoneOffline = false;  // ... "none available", for want of a network
};
