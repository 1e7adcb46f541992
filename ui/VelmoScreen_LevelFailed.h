#pragma once
// The screen of a level whose time ran out: the level number, its stored
// time, the time left and no coins, with the fail sound, refreshed at every
// activation (a second failure after a revive included). Watch-video revives
// through a rewarded advert; Restart and Home leave without an interstitial.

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

    void OnEnable() override;

    // Revives only when the rewarded advert reports the reward; with none
    // ready the ad manager requests one and the screen stays.
    void Button_WatchVideoClicked();
    void Button_RestartClicked();
    void Button_HomeClicked();

    static void Reflect(TypeBuilder<VelmoScreen_LevelFailed>& t);
};
