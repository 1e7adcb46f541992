/*
 * Runs one level from its start to a win or a loss. Start shows the level's content and starts a
 * countdown, a chain of one-second routines that step aside while an advert covers the game. Timed
 * tasks fill a progress bar frame by frame, and a full bar reports to the player controller.
 * LevelCompleted and LevelFailed end the level through delayed routines that open the result
 * screen, and ReviveGame turns a loss back into play. These paths meet in a few shared flags
 * (isPaused, isLevelComplete, isLevelFailed, winAfterRevive), so the order in which they are set
 * matters.
 */
#include "gameplay/Velmo_GameManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ads/AdsManager.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Debug.h"
#include "platform/firstperson/FirstPersonInput.h"
#include "platform/firstperson/FirstPersonLook.h"
#include "platform/render/Material.h"
#include "platform/scene/Engine.h"
#include "platform/scene/PlayerSettings.h"
#include "platform/scene/RecordListCodec.h"
#include "platform/scene/TypeBuilder.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIText.h"
#include "progress/Velmo_LevelsManager.h"
#include "services/GameSettings.h"
#include "services/KQSoundManager.h"
#include "services/KQVibrationsManager.h"
#include "tasks/Velmo_BabyController.h"
#include "tasks/Velmo_LevelHandler.h"
#include "tasks/Velmo_PlayerController.h"
#include "tasks/Velmo_ReferenceManager.h"
// The manager and its HUD know each other by design: the manager starts and
// stops the HUD's timer alert, and the HUD shows the manager's countdown in the
// manager's own time format. It is the one loop between game files we keep.
#include "platform/scene/StringTable.h"
#include "ui/VelmoScreen_GameplayHUD.h"
#include "ui/VelmoScreen_LevelWin.h"
#include "ui/Velmo_GUIManager.h"

Ref<Velmo_GameManager> Velmo_GameManager::Instance;

namespace {
void StopBabyAudio() {
    if (const Velmo_BabyController* baby = Velmo_BabyController::Instance.Get())
        if (AudioSource* voice = baby->BabyAudioSource()) voice->Stop();
}

void PlaySound(SoundType kind) {
    if (KQSoundManager* sounds = KQSoundManager::Instance.Get()) sounds->Play(kind);
}
}  // namespace

// The first manager claims Instance; a later one asks for its own object to be destroyed. There is
// no early return, so the resets below run for the later one too.
void Velmo_GameManager::Awake() {
    if (!Instance)
        Instance = this;
    else if (Instance.Get() != this)
        Destroy(&Owner());
    // The time scale outlives a level: FailDelay leaves it at 0, and a level begun after a loss
    // would stand still without this.
    Time::SetTimeScale(1.0f);
    AudioListener::SetPause(false);
    if (environment) environment->SetActive(true);
    if (AdsManager* ads = AdsManager::Instance.Get()) ads->HideRectangle();
}

// Gives -1 without a levels manager. Start treats that as no content, and EarnCoins then pays
// nothing for the position.
int Velmo_GameManager::SelectedLevelIndex() {
    Velmo_LevelsManager* levels = Velmo_LevelsManager::Instance.Get();
    return levels ? levels->GetLevelIndex(selectedLevel.get()) : -1;
}

void Velmo_GameManager::Start() {
    Time::SetTimeScale(1.0f);
    isPaused = false;
    StartRoutine(EnableTimeScale());
    if (Velmo_LevelsManager* levels = Velmo_LevelsManager::Instance.Get())
        selectedLevel = levels->currentSelectedLevel;

    // While testing, the content comes from testLevelNumber, but the time limit, stars and coins
    // still follow selectedLevel.
    const int index = isTesting ? testLevelNumber : SelectedLevelIndex();
    const int count = static_cast<int>(levelPrefabs.size());
    // Covers the -1 of an unknown level, a number past the end and an empty slot. The error is
    // only logged: the countdown below starts even with no content shown.
    if (index >= 0 && index < count && levelPrefabs[static_cast<size_t>(index)]) {
        currentLevelPrefab = levelPrefabs[static_cast<size_t>(index)];
        currentLevelPrefab->SetActive(true);
    } else {
        Debug::LogError("Velmo_GameManager: no level content at position " + std::to_string(index) +
                        " of levelPrefabs (" + std::to_string(count) + " entries)");
    }
    // Without a selected level the timer keeps the value it already had.
    if (selectedLevel) timer = selectedLevel->levelTime;
    timerChain = StartRoutine(Timer());
}

// Puts the time scale back to 1 four times, about 0.1, 0.2, 0.3 and 0.4 s after the start, so a
// change made by something else in those moments does not last. The waits use real time because a
// scaled wait would not end at scale 0.
Routine Velmo_GameManager::EnableTimeScale() {
    co_await WaitForSecondsRealtime(0.1);
    for (int i = 0; i < 4; ++i) {
        Time::SetTimeScale(1.0f);
        if (i < 3) co_await WaitForSecondsRealtime(0.1);
    }
}

bool Velmo_GameManager::AdvertCoversTheGame() {
    const AdsManager* ads = AdsManager::Instance.Get();
    return ads && ads->IsFullScreenAdShowing();
}

// One pass of the countdown: take a second off, act on the result, wait, start the next pass. A
// limit of 60 reads 59 after the first pass and 0 after the sixtieth. The wait is in real seconds,
// so passes go on at time scale 0; it is isPaused that holds the timer, not the scale. timerChain
// holds the newest routine, so that ReviveGame can stop it.
Routine Velmo_GameManager::Timer() {
    // The pass ends before taking its second, so time under an advert costs the player nothing.
    if (AdvertCoversTheGame() && !isLevelComplete) {
        timerChain = StartRoutine(ResumeAfterAdvert());
        co_return;
    }
    if (!isPaused && !isLevelComplete) timer -= 1.0f;
    VelmoScreen_GameplayHUD* hud = VelmoScreen_GameplayHUD::Instance.Get();
    // The window is one second wide, the size of a step, so a running countdown lands in it once
    // whatever fraction the limit has: from 60 it is hit at 19, on pass 41.
    if (timer >= 19.0f && timer < 20.0f && hud) hud->StartTimerAlert();
    if (timer <= 0.0f) {
        // Does nothing on a level already won, which is how a win with no time left survives the
        // passes that follow it.
        LevelFailed();
        timer = 0.0f;
        if (hud) hud->StopTimerAlert();
    }
    co_await WaitForSecondsRealtime(1.0);
    // A failure in this pass or during the wait ends the chain here; ReviveGame starts a new one.
    if (isLevelFailed) co_return;
    timerChain = StartRoutine(Timer());
}

Routine Velmo_GameManager::ResumeAfterAdvert() {
    while (AdvertCoversTheGame()) co_await NextFrame();
    // The player left the game while the advert was up: the level that starts
    // now waits behind the pause screen instead.
    if (!Engine::Current().App().windowFocused)
        if (VelmoScreen_GameplayHUD* hud = VelmoScreen_GameplayHUD::Instance.Get())
            hud->OnApplicationPause(true);
    // Pays out the win that LevelCompleted put off. It comes before the countdown restarts because
    // the timer may stand at 0, and the next pass would fail the level if isLevelComplete were not
    // yet set.
    if (winAfterRevive && !isLevelFailed) {
        winAfterRevive = false;
        LevelCompleted();
    }
    timerChain = StartRoutine(Timer());
}

// Moves the running task on by kProgressStep per frame, with no frame time in it, so how long a
// task takes follows the frame rate.
void Velmo_GameManager::Update() {
    if (!isProgressBarActive) return;
    // With hold-to-use the timed task goes on only while the player holds the use.
    if (PlayerSettings::Current().IsOn(PlayerSetting::HoldToUse) && !FirstPersonInput::UseHeld()) {
        // The hint is written once per release, not every frame. When the hold resumes,
        // CurrentProgress writes the percentage over it.
        if (!waitingForHold)
            if (UIText* text = progressText.Get())
                text->SetText(StringTable::Get().Text(holdToGoOnKey));
        waitingForHold = true;
        return;
    }
    waitingForHold = false;
    CurrentProgress(currentProgressValue + kProgressStep);
}

// Stores the value as given but judges it by the clamped fill, taken from the bar when there is
// one. Without a bar the task can still finish, and NaN counts as empty.
void Velmo_GameManager::CurrentProgress(float value) {
    currentProgressValue = value;
    float fill = std::isnan(value) ? 0.0f : Mathf::Clamp01(value);
    if (UIImage* bar = progressBar.Get()) {
        bar->SetFillAmount(value);
        fill = bar->FillAmount();
    }
    if (fill >= 1.0f && isProgressBarActive) {
        // Copied before the call below, so the branch after it follows the flag as it was when the
        // bar filled, whatever ProgressBarCompleted does to it.
        const bool washedHands = isHandWashed;
        if (Velmo_PlayerController* player = Velmo_PlayerController::Instance.Get())
            player->ProgressBarCompleted();
        if (!washedHands) {
            if (SceneObject* heated = heatingShows.Get()) {
                // The object is shown once and then forgotten, so a later task falls back to the
                // oven pair unless heatingShows is set again.
                heated->SetActive(true);
                heatingShows = nullptr;
            } else {
                if (microOven_WithFood) microOven_WithFood->SetActive(true);
                if (microOven_EmptyFood) microOven_EmptyFood->SetActive(false);
            }
            if (Velmo_LevelHandler* sequence = Velmo_LevelHandler::Instance.Get())
                sequence->canActiveNextObject = true;
        }
        // Stops Update from adding more and keeps a further full value from completing the task
        // twice.
        isProgressBarActive = false;
        // A longer level may hold a second timed task (the sink after the microwave);
        // a show while the bar fills is still ignored.
        isProgressShow = false;
    }
    if (UIText* text = progressText.Get()) {
        StringTable& strings = StringTable::Get();
        text->SetText(strings.Text(
            "hud.progress", {{"percent", strings.Number(static_cast<double>(fill) * 100.0, 2)}}));
    }
}

// High contrast applies only when its material is set; otherwise the normal glow is used.
std::shared_ptr<Material> Velmo_GameManager::HighlightMaterial() const {
    const bool clear =
        static_cast<int>(PlayerSettings::Current().Get(GameSetting::HighlightStyle)) ==
        GameSetting::kHighlightHighContrast;
    return clear && highContrastGlowMaterial ? highContrastGlowMaterial : glowMaterial;
}

// Starts a timed task; calls are ignored until the bar has filled. Movement input goes off for
// both kinds of task, the camera look only for those other than hand washing.
void Velmo_GameManager::ShowProgressStatus() {
    if (isProgressShow) return;
    isProgressShow = true;
    const Velmo_ReferenceManager* refs = Velmo_ReferenceManager::Instance.Get();
    if (SceneObject* player = refs ? refs->player.Get() : nullptr)
        if (auto* input = player->GetComponent<FirstPersonInput>()) input->SetEnabled(false);
    if (UIImage* panel = progressPanel.Get()) panel->Owner().SetActive(true);
    currentProgressValue = 0.0f;  // a level's second timed task fills from empty
    isProgressBarActive = true;
    if (isHandWashed) {
        if (SceneObject* water = refs ? refs->sinkWaterParticle.Get() : nullptr)
            water->SetActive(true);
        if (Velmo_PlayerController* player = Velmo_PlayerController::Instance.Get())
            player->MotherHandWashing();
    } else if (const Velmo_PlayerController* player = Velmo_PlayerController::Instance.Get()) {
        if (SceneObject* camera = player->fpsCamera.Get())
            if (FirstPersonLook* look = camera->GetComponent<FirstPersonLook>())
                look->SetEnabled(false);
    }
}

void Velmo_GameManager::LevelCompleted() {
    // A task finished during the fail delay or behind the level-failed screen
    // must not open the level-won screen over it, nor record a lost level as
    // won; but the task is used up, so a revive must win the level.
    if (isLevelFailed) {
        if (!isLevelComplete) winAfterRevive = true;
        return;
    }
    if (isLevelComplete) return;
    // Set at once, not after the delay: it freezes the timer at the value the stars are rated by,
    // and makes LevelFailed do nothing during the wait.
    isLevelComplete = true;
    StartRoutine(OpenLevelWinScreen());
    PlaySound(SoundType::Win);
}

Routine Velmo_GameManager::OpenLevelWinScreen() {
    // Position 7, the eighth level of its list, waits twice as long as the others.
    co_await WaitForSecondsRealtime(SelectedLevelIndex() == 7 ? 5.0 : 2.5);
    Time::SetTimeScale(1.0f);
    SceneObject* screenObject = nullptr;
    if (Velmo_GUIManager* gui = Velmo_GUIManager::Instance.Get()) {
        gui->OpenScreenExplicitly(VelmoScreenName::Win);
        screenObject = gui->currentScreenObject();
    }
    // In the order of Show's arguments; the coins depend on the stars.
    const int coins = EarnCoins();
    // EarnCoins has already rated the level once; nothing waits in between, so both calls see the
    // same timer and give the same stars.
    const int stars = AchievedStars();
    if (VelmoScreen_LevelWin* win =
            screenObject ? screenObject->GetComponent<VelmoScreen_LevelWin>() : nullptr)
        win->Show(selectedLevel, timer, coins, stars);
    if (Velmo_LevelsManager* levels = Velmo_LevelsManager::Instance.Get()) levels->LevelCompleted();
    if (KQVibrationsManager* haptics = KQVibrationsManager::Instance.Get()) haptics->Success();
    StopBabyAudio();
    if (cenfitiParticle) cenfitiParticle->SetActive(true);
}

// With a limit of 60, 48 s left or more gives three stars, 30 or more two, less one. Without a
// selected level the limit is 0, so a timer of 0 or more gives three.
int Velmo_GameManager::AchievedStars() {
    const float limit = selectedLevel ? selectedLevel->levelTime : 0.0f;
    // Shares of the limit compared without division, so 48 s of 60 is exactly 80 %.
    if (timer * 5.0f >= limit * 4.0f)
        earnStars = 3;
    else if (timer * 2.0f >= limit)
        earnStars = 2;
    else
        earnStars = 1;
    // Each missed need costs a star, down to one: 40 s left of 60 with two missed is 2 - 2, raised
    // to 1. A negative count adds nothing.
    earnStars = std::max(1, earnStars - std::max(0, missedNeeds));
    return earnStars;
}

// Each call draws a new bonus, so call it once per win. For the third EASY level, a draw of 20
// with three stars and no need bonus gives 3 * 100 + 20 * 3 = 360. Kinds other than EASY, and no
// selected level, count 150 per position.
int Velmo_GameManager::EarnCoins() {
    const bool easy = selectedLevel && selectedLevel->type == LevelType::EASY;
    const int perPosition = easy ? 100 : 150;
    const int index = SelectedLevelIndex();
    std::uniform_int_distribution<int> bonus(10, 49);
    earnCoins =
        (index + 1) * perPosition + bonus(random) * AchievedStars() + std::max(0, needBonusCoins);
    return earnCoins;
}

void Velmo_GameManager::LevelFailed() {
    if (isLevelComplete) return;
    StartRoutine(FailDelay());
    // Holds the timer during the delay, while the time scale is still running.
    isPaused = true;
    isLevelFailed = true;
}

Routine Velmo_GameManager::FailDelay() {
    co_await WaitForSecondsRealtime(1.5);
    if (Velmo_GUIManager* gui = Velmo_GUIManager::Instance.Get())
        gui->OpenScreenExplicitly(VelmoScreenName::Lose);
    if (KQVibrationsManager* haptics = KQVibrationsManager::Instance.Get()) haptics->Failure();
    PlaySound(SoundType::GameStart);
    StopBabyAudio();
    // Freezes the game behind the result screen; ReviveGame sets it running again.
    Time::SetTimeScale(0.0f);
}

// The failed flag is cleared before any routine starts, because ResumeAfterAdvert grants an owed
// win only on a level that is not failed, and Timer ends its chain on one that is.
void Velmo_GameManager::ReviveGame() {
    isLevelFailed = false;
    // A level already done keeps the time it was done with (none left): it is
    // won when the video closes, and a full timer would rate it three stars.
    if (selectedLevel && !winAfterRevive) timer = selectedLevel->levelTime;
    isPaused = false;
    // One countdown at a time, even when a revive comes within a second of the failure.
    timerChain.Stop();
    // An owed win takes the advert route even if no advert is up; it is then granted without
    // waiting.
    timerChain = StartRoutine(winAfterRevive ? ResumeAfterAdvert() : Timer());
    if (Velmo_GUIManager* gui = Velmo_GUIManager::Instance.Get()) gui->Back();
    Time::SetTimeScale(1.0f);
}

// Gives hours, minutes and seconds, with hours starting over after 23: 90000 s reads 01:00:00.
// Infinity and NaN are caught first, as llround has no defined result for them.
std::string Velmo_GameManager::FormatToTimeString(float timer) {
    if (!std::isfinite(timer)) return "00:00:00";
    // Rounds to milliseconds, then drops the fraction: 59.9996 becomes 60000 ms and reads as one
    // minute, while 59.9 still reads as 59 seconds.
    const long long total =
        static_cast<long long>(std::llround(static_cast<double>(timer) * 1000.0) / 1000);
    const long long hours = (total / 3600) % 24;
    const long long minutes = (total / 60) % 60;
    const long long seconds = total % 60;
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%02lld:%02lld:%02lld", hours, minutes, seconds);
    return buffer;
}

// Puts the player back at the spawn point, moving it while inactive. Without a spawn object it is
// only switched off and on where it stands; without fpsMain nothing happens, not even the time
// scale reset.
void Velmo_GameManager::FPSMainController_Setting() {
    SceneObject* mainObject = fpsMain.Get();
    if (!mainObject) return;
    mainObject->SetActive(false);
    if (SceneObject* spawn = playerSpwner.Get()) {
        mainObject->transform.SetPosition(spawn->transform.Position());
        mainObject->transform.SetRotation(spawn->transform.Rotation());
    }
    if (SceneObject* body = fpsPlayer.Get()) body->transform.localPosition = Vector3::Zero();
    mainObject->SetActive(true);
    Time::SetTimeScale(1.0f);
}

// Slows the game to a tenth. The countdown waits in real seconds, so it keeps its full pace.
void Velmo_GameManager::FPSController_Switch() {
    Time::SetTimeScale(0.1f);
}

// Asks for the two result screens this class opens by name, so a screen opened by new code here
// belongs in this list too.
void Velmo_GameManager::Validate(LoadContext& ctx, const std::string& jsonPath) const {
    NeedScreen(ctx, VelmoScreenName::Win, jsonPath, "Velmo_GameManager");
    NeedScreen(ctx, VelmoScreenName::Lose, jsonPath, "Velmo_GameManager");
}

// The quoted names are the ones content refers to, so they must keep their spelling even if a
// member is renamed.
void Velmo_GameManager::Reflect(TypeBuilder<Velmo_GameManager>& t) {
    t.Field("environment", &Velmo_GameManager::environment)
        .Field("levelPrefabs", &Velmo_GameManager::levelPrefabs)
        .Field("level", &Velmo_GameManager::level)
        .Field("currentPosition", &Velmo_GameManager::currentPosition)
        .Field("microOven_EmptyFood", &Velmo_GameManager::microOven_EmptyFood)
        .Field("microOven_WithFood", &Velmo_GameManager::microOven_WithFood)
        .Field("cenfitiParticle", &Velmo_GameManager::cenfitiParticle)
        .Field("fpsMain", &Velmo_GameManager::fpsMain)
        .Field("fpsPlayer", &Velmo_GameManager::fpsPlayer)
        .Field("playerSpwner", &Velmo_GameManager::playerSpwner)
        .Field("glowMaterial", &Velmo_GameManager::glowMaterial)
        .Field("progressBar", &Velmo_GameManager::progressBar)
        .Field("progressPanel", &Velmo_GameManager::progressPanel)
        .Field("progressText", &Velmo_GameManager::progressText)
        .Field("instructionText", &Velmo_GameManager::instructionText)
        .Field("isTesting", &Velmo_GameManager::isTesting)
        .Field("testLevelNumber", &Velmo_GameManager::testLevelNumber)
        .Field("highContrastGlowMaterial", &Velmo_GameManager::highContrastGlowMaterial)
        .Field("holdToGoOnKey", &Velmo_GameManager::holdToGoOnKey)
        .Op("ShowProgressStatus", &Velmo_GameManager::ShowProgressStatus)
        .Op("LevelCompleted", &Velmo_GameManager::LevelCompleted)
        .Op("LevelFailed", &Velmo_GameManager::LevelFailed)
        .Op("ReviveGame", &Velmo_GameManager::ReviveGame)
        .Op("PauseGame", &Velmo_GameManager::PauseGame)
        .Op("ResumeGame", &Velmo_GameManager::ResumeGame)
        .Op("CoinsPicked", &Velmo_GameManager::CoinsPicked)
        .Op("FPSMainController_Setting", &Velmo_GameManager::FPSMainController_Setting)
        .Op("FPSController_Switch", &Velmo_GameManager::FPSController_Switch);
}

VELMO_REGISTER_COMPONENT(Velmo_GameManager);
