#pragma once
// Runs one level of the gameplay scene: activates the selected level's
// content, counts the level time down in real-time seconds, fills the
// progress bar of a timed task, and ends the level: a win rates the run by
// stars and coins and opens the level-won screen; a loss opens the
// level-failed screen and freezes the game until a revive.
// The countdown waits in real time, so only isPaused stops it, never the time
// scale; and no second of it passes while a full-screen advert covers the game:
// it starts afresh when the advert closes (a level entered under an
// interstitial, a revive under its rewarded video).
// A level whose last task is done after its time ran out is not won then; a
// revive wins it as soon as the rewarded video closes, rated by the time that
// was left (none).

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "gameplay/LevelsList.h"
#include "gameplay/Velmo_Level.h"
#include "platform/core/RandomSeed.h"
#include "platform/scene/Component.h"

struct Material;
class SceneObject;
class UIImage;
class UIText;
template <typename T>
class TypeBuilder;

class Velmo_GameManager : public Component {
public:
    static Ref<Velmo_GameManager> Instance;

    static constexpr float kProgressStep = 0.009f;  // per rendered frame: full after 112 frames

    Ref<SceneObject> environment;
    std::vector<Ref<SceneObject>> levelPrefabs;
    std::shared_ptr<Velmo_Level> selectedLevel;
    LevelsList level;
    Ref<SceneObject> currentPosition;
    int collectedCoin = 0;
    float timer = 0.0f;
    bool isPaused = false;
    bool isLevelComplete = false;
    Ref<SceneObject> microOven_EmptyFood;
    Ref<SceneObject> microOven_WithFood;
    // Set by an item heated in one go (the MicroOven kind): what the heating shows when it
    // is done, in place of the microwave's own contents. Cleared once shown.
    Ref<SceneObject> heatingShows;
    Ref<SceneObject> cenfitiParticle;
    Ref<SceneObject> fpsMain;
    Ref<SceneObject> fpsPlayer;
    Ref<SceneObject> playerSpwner;
    // Shared: every highlighted item shows this one material, so they pulse together.
    std::shared_ptr<Material> glowMaterial;
    // The same for the player's high-contrast highlight (pattern and brightness, not
    // colour); it carries the glow's name, so either comes off an item alike.
    std::shared_ptr<Material> highContrastGlowMaterial;
    bool isProgressBarActive = false;
    bool isHandWashed = false;
    Ref<UIImage> progressBar;
    Ref<UIImage> progressPanel;
    Ref<UIText> progressText;
    // The text (a string table key) shown in place of the percentage while a
    // hold-to-use task waits for the use to be held.
    std::string holdToGoOnKey = "hud.hold_to_go_on";
    Ref<UIText> instructionText;
    bool isTesting = false;
    int testLevelNumber = 0;
    // The baby's calls beside the main chain (Velmo_ParallelNeed): the coins the answered
    // ones add to the reward, and how many were ignored, each costing a star.
    int needBonusCoins = 0;
    int missedNeeds = 0;

    // The highlight material of the player's choice (the glow when the other is missing).
    std::shared_ptr<Material> HighlightMaterial() const;
    void ShowProgressStatus();
    float CurrentProgress() const { return currentProgressValue; }
    void CurrentProgress(float value);
    void LevelCompleted();
    void LevelFailed();
    void ReviveGame();
    void PauseGame() { isPaused = true; }
    void ResumeGame() { isPaused = false; }
    void CoinsPicked() { collectedCoin += 10; }
    // Hours (modulo 24), minutes and seconds as "00:01:05".
    static std::string FormatToTimeString(float timer);
    void FPSMainController_Setting();
    void FPSController_Switch();

    bool IsLevelFailed() const { return isLevelFailed; }
    // The rating of the last win, for what reports on a run (the autopilot).
    int EarnedStars() const { return earnStars; }
    int EarnedCoins() const { return earnCoins; }

    void Awake() override;
    void Start() override;
    void Update() override;

    void Validate(LoadContext& ctx, const std::string& jsonPath) const override;

    static void Reflect(TypeBuilder<Velmo_GameManager>& t);

private:
    int EarnCoins();
    int AchievedStars();
    int SelectedLevelIndex();
    Routine EnableTimeScale();
    Routine Timer();
    Routine OpenLevelWinScreen();
    Routine FailDelay();
    Routine ResumeAfterAdvert();
    static bool AdvertCoversTheGame();

    Ref<SceneObject> currentLevelPrefab;
    int earnCoins = 0;
    int earnStars = 0;
    float currentProgressValue = 0.0f;
    bool isLevelFailed = false;
    bool isProgressShow = false;
    bool waitingForHold = false;  // the hold-to-use hint is up
    // The last task was done after the time ran out; a revive wins the level.
    bool winAfterRevive = false;
    RoutineHandle timerChain;
    std::mt19937 random{RandomSeed()};
};
