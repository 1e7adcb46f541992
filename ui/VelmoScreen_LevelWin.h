#pragma once
// The screen of a won level. Show records the result (the level's stored
// time when this run beat it, its best stars, the won-level count), fills in
// the texts, fills the run's stars in turn ("Perfect!" with three), and
// credits the coins 0.75 s of real time later, as its coin images fly into
// the balance counter. Restart replays the level; Next and Home load their
// scene and ask for an interstitial; Next goes home instead when the next
// level opens a day that waits for more stars.
// The coin credit is never lost: leaving the screen before the delay has run
// (a button, the scene unloading) credits it then, once.

#include <memory>
#include <string>
#include <vector>

#include "gameplay/Velmo_Level.h"
#include "platform/scene/Component.h"
#include "ui/VelmoScreen.h"

class SceneObject;
class UIImage;
class Velmo_CoinCounter;
class UIText;
template <typename T>
class TypeBuilder;

class VelmoScreen_LevelWin : public VelmoScreen {
public:
    std::string titleName;
    Ref<UIText> text_currentLevel;
    Ref<UIText> text_bestTime;
    Ref<UIText> text_currentTime;
    Ref<UIText> text_coinsGained;
    Ref<UIText> text_coinsDoubled;
    Ref<SceneObject> buttonNewRecord;
    Ref<SceneObject> buttonDoubleCoins;
    std::vector<Ref<UIImage>> image_starFill;  // first star first
    std::vector<Ref<UIImage>> image_coinsPrefabList;
    std::vector<Ref<UIImage>> image_coinsPrefabListDouble;
    Ref<Velmo_CoinCounter> coinCounter;  // where the coin images fly (optional)
    Ref<SceneObject> perfectBadge;       // shown for three stars (optional)

    using VelmoScreen::Show;
    // `levelTime`: the time left on the countdown at the win; `achievedStars`: 1..3.
    void Show(const std::shared_ptr<Velmo_Level>& level, float levelTime, int coinGained,
              int achievedStars);

    void Button_RestartClicked();
    void Button_NextLevelClicked();
    void Button_HomeClicked();
    void Button_DoubleCoinsClicked();
    // Asks for `sceneName` (it loads at the end of the frame), then for an interstitial.
    void LoadScene(std::string sceneName);

    // For the screen's own animations in scene data; no code of the game starts them.
    void CoinsAnimation();
    void CoinsAnimation_Double();
    void ShowAchievedStars(int achieveStar);
    void DestroyCoins();
    void StopCoinsMovement();

    // The coin reward of the last Show.
    int CoinsGained() const { return coinsGained; }

    void OnDisable() override;
    void OnDestroy() override;

    static void Reflect(TypeBuilder<VelmoScreen_LevelWin>& t);

private:
    Routine CreditCoinsAfterDelay();
    // Adds coinsGained to the balance if that has not been done for this Show.
    void CreditCoins();
    Routine ActivateInTurn(std::vector<Ref<UIImage>> images);
    Routine ShowStarsInTurn(int achieveStar);
    Routine FlyCoinsToTheCounter();

    int coinsGained = 0;
    // Set to the coin animation that runs, so StopCoinsMovement can end it.
    RoutineHandle stopCoinsAnimation;
    Ref<UIImage> coinsPrafab;  // nothing assigns it: DestroyCoins has nothing to remove
    bool coinCreditPending = false;
    RoutineHandle coinCredit;
};
