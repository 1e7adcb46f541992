#include "ui/VelmoScreen_GameplayHUD.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "ads/AdsManager.h"
#include "gameplay/Velmo_GameManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/firstperson/FirstPersonUse.h"
#include "platform/firstperson/NavRoute.h"
#include "platform/input/Input.h"
#include "platform/render/ParticleEmitter.h"
#include "platform/scene/Application.h"
#include "platform/scene/Engine.h"
#include "platform/scene/StringTable.h"
#include "platform/scene/TypeBuilder.h"
#include "platform/ui/UIText.h"
#include "progress/Velmo_LevelsManager.h"
#include "services/KQSoundManager.h"
#include "services/KQVibrationsManager.h"
#include "tasks/Velmo_BabyController.h"
#include "tasks/Velmo_LevelHandler.h"
#include "ui/Velmo_Captions.h"
#include "ui/Velmo_GUIManager.h"
#include "ui/Velmo_TopBar.h"

Ref<VelmoScreen_GameplayHUD> VelmoScreen_GameplayHUD::Instance;

namespace {
constexpr const char* kAlarmCaptionSource = "alarm";
constexpr Color kAlertRed{1, 0, 0, 1};
constexpr Color kAlertBlack{0, 0, 0, 1};

AudioSource* AlarmSource(const Ref<UIText>& timerText) {
    UIText* text = timerText.Get();
    return text ? text->GetComponent<AudioSource>() : nullptr;
}
}  // namespace

void VelmoScreen_GameplayHUD::Show() {
    if (AdsManager* ads = AdsManager::Instance.Get()) ads->ShowBanner();
    // A level that starts with the player away missed the change: it waits
    // behind the pause screen too. One that starts under an advert does not:
    // its clock waits for the advert by itself (Velmo_GameManager).
    if (!shownBefore && !Engine::Current().App().windowFocused) StartRoutine(PauseIfInBackground());
    shownBefore = true;
}

Routine VelmoScreen_GameplayHUD::PauseIfInBackground() {
    co_await NextFrame();  // not from inside the screen manager's show
    if (!Engine::Current().App().windowFocused) OnApplicationPause(true);
}

void VelmoScreen_GameplayHUD::OnEnable() {
    if (!Instance) Instance = this;
    Time::SetTimeScale(1.0f);
    if (Velmo_TopBar* bar = Velmo_TopBar::Instance.Get()) bar->Hide();
    StartRoutine(PrintTimer());
    Invoke("HidGoText", 0.5f);
    ShowLevelLabel();
}

void VelmoScreen_GameplayHUD::OnDisable() {
    if (Velmo_TopBar* bar = Velmo_TopBar::Instance.Get()) bar->Show();
    // A full-screen screen hides the HUD, and a scene load destroys it: either way the level
    // is no longer played here.
    LockCursor(false);
}

void VelmoScreen_GameplayHUD::Update() {
    LockCursor(PlayingOverBareHud());
    WatchTasks();
    HoldAlertWhilePaused();
}

void VelmoScreen_GameplayHUD::PlaySound(int kind) const {
    if (KQSoundManager* sounds = KQSoundManager::Instance.Get()) sounds->Play(kind);
}

SceneObject* VelmoScreen_GameplayHUD::InstructionPanel() const {
    const Velmo_GameManager* game = Velmo_GameManager::Instance.Get();
    const UIText* text = game ? game->instructionText.Get() : nullptr;
    return text ? text->Owner().Parent() : nullptr;
}

void VelmoScreen_GameplayHUD::WatchTasks() {
    const Velmo_GameManager* game = Velmo_GameManager::Instance.Get();
    const Velmo_LevelHandler* tasks = Velmo_LevelHandler::Instance.Get();
    if (game && tasks) {
        // The sequencer moves its index on at every task but the last, which completes the level.
        const bool done = (seenPoint >= 0 && tasks->arrayIndex > seenPoint) ||
                          (game->isLevelComplete && !seenComplete);
        seenPoint = tasks->arrayIndex;
        seenComplete = game->isLevelComplete;
        if (done) {
            PlaySound(taskDoneSound);
            // One message at a time: the tick takes over from a note still up.
            if (SceneObject* note = nothingHereMark.Get()) note->SetActive(false);
            ++missGeneration;
            ++tasksDone;
            if (KQVibrationsManager* haptics = KQVibrationsManager::Instance.Get())
                haptics->LightImpact();
            // The baby answers her mother's care, unless she is crying about something.
            // The mood the task left her in: the next point's entry, or the last entry at the win.
            const size_t point = static_cast<size_t>(
                std::max(0, game->isLevelComplete ? tasks->arrayIndex : tasks->arrayIndex - 1));
            const bool upset =
                point < tasks->babyStae.size() && (tasks->babyStae[point] == BabyState::Cry ||
                                                   tasks->babyStae[point] == BabyState::Angry);
            if (!upset) PlaySound(tasksDone % 2 == 1 ? kSoundBabyGiggle : kSoundBabyCoo);
            if (taskDoneMark) StartRoutine(ShowMark(taskDoneMark, true, ++markGeneration));
            ParticleEmitter* burst = taskDoneBurst.Get();
            if (burst && seenItemPosition) {
                burst->GetTransform().SetPosition(*seenItemPosition);
                burst->Play();
            }
        }
        ShowTaskCount();
        const SceneObject* item = tasks->CurrentItem();
        seenItemPosition.reset();
        if (item) seenItemPosition = NavRoute::AimPoint(*item);
    }
    if (game && game->isLevelComplete && alerting) StopTimerAlert();
    if (!use) use = FindObjectOfType<FirstPersonUse>();
    if (const FirstPersonUse* u = use.Get()) {
        if (u->MissedUses() > seenMisses && nothingHereMark) {
            PlaySound(nothingHereSound);
            // While the tick is up the cue alone answers: one message at a time.
            const SceneObject* tick = taskDoneMark.Get();
            if (!tick || !tick->ActiveSelf())
                StartRoutine(ShowMark(nothingHereMark, false, ++missGeneration));
        }
        seenMisses = u->MissedUses();
    }
}

void VelmoScreen_GameplayHUD::ShowTaskCount() {
    UIText* text = text_taskCount.Get();
    const Velmo_LevelHandler* tasks = Velmo_LevelHandler::Instance.Get();
    if (!text || !tasks || tasks->totalPointNumber < 1) return;
    // The point being played, counted from 1; the last one stays once the level is won.
    const int current = std::clamp(tasks->arrayIndex, 1, tasks->totalPointNumber);
    if (current == countShown && tasks->totalPointNumber == countOf) return;  // nothing new
    countShown = current;
    countOf = tasks->totalPointNumber;
    StringTable& strings = StringTable::Get();
    const std::string count = strings.Text(
        "hud.task_count",
        {{"current", strings.Number(current)}, {"total", strings.Number(tasks->totalPointNumber)}});
    if (text->text != count) text->SetText(count);
}

void VelmoScreen_GameplayHUD::ShowNeed(const std::string& what, float secondsLeft) {
    const int seconds = static_cast<int>(std::ceil(std::max(0.0f, secondsLeft)));
    StringTable& strings = StringTable::Get();
    const std::string line = strings.Text(
        "hud.need", {{"what", StringTable::LooksLikeKey(what) ? strings.Text(what) : what},
                     {"seconds", strings.Number(seconds)}});
    if (SceneObject* panel = needPanel.Get()) panel->SetActive(true);
    if (UIText* text = text_need.Get(); text && text->text != line) text->SetText(line);
    needShown = line;
}

void VelmoScreen_GameplayHUD::HideNeed() {
    if (SceneObject* panel = needPanel.Get()) panel->SetActive(false);
    needShown.clear();
}

Routine VelmoScreen_GameplayHUD::ShowMark(Ref<SceneObject> mark, bool hidesInstruction,
                                          int generation) {
    if (SceneObject* m = mark.Get()) m->SetActive(true);
    SceneObject* panel = hidesInstruction ? InstructionPanel() : nullptr;
    if (panel) panel->SetActive(false);
    co_await WaitForSecondsRealtime(taskDoneSeconds);
    // A later mark of the same kind took over.
    if (generation != (hidesInstruction ? markGeneration : missGeneration)) co_return;
    if (SceneObject* m = mark.Get()) m->SetActive(false);
    const Velmo_GameManager* game = Velmo_GameManager::Instance.Get();
    // After the last task there is nothing left to do: the instruction stays away.
    if (hidesInstruction && (panel = InstructionPanel()) && game && !game->isLevelComplete)
        panel->SetActive(true);
}

void VelmoScreen_GameplayHUD::HoldAlertWhilePaused() {
    if (!alerting) return;
    const Velmo_GameManager* game = Velmo_GameManager::Instance.Get();
    AudioSource* alarm = AlarmSource(text_levelTimer);
    if (!game || !alarm) return;
    const KQSoundManager* sounds = KQSoundManager::Instance.Get();
    const float volume = sounds ? sounds->SOUND_VOLUME() : 1.0f;
    alarm->SetVolume(volume);
    const bool audible = !game->isPaused && volume > 0.0f;
    if (audible && !alarm->IsPlaying())
        alarm->Play();
    else if (!audible && alarm->IsPlaying())
        alarm->Stop();
}

bool VelmoScreen_GameplayHUD::PlayingOverBareHud() const {
    const Velmo_GameManager* game = Velmo_GameManager::Instance.Get();
    const Velmo_GUIManager* gui = Velmo_GUIManager::Instance.Get();
    return game && gui && Owner().ActiveInHierarchy() && !game->isPaused &&
           !game->IsLevelFailed() && gui->currentScreenName() == VelmoScreenName::Hud;
}

void VelmoScreen_GameplayHUD::LockCursor(bool locked) {
    if (!Engine::TryCurrent()) return;
    CursorState& cursor = Input::Current().Cursor();
    cursor.lockState = locked ? CursorLockMode::Locked : CursorLockMode::None;
    cursor.visible = !locked;
}

void VelmoScreen_GameplayHUD::ShowLevelLabel() {
    UIText* label = text_levelNumber.Get();
    Velmo_LevelsManager* levels = Velmo_LevelsManager::Instance.Get();
    if (!label || !levels || !levels->currentSelectedLevel) return;
    Velmo_Level* level = levels->currentSelectedLevel.get();
    // The type is read first: looking the index up makes the record EASY.
    if (level->type == LevelType::FREE) {
        label->SetText(StringTable::Get().Text("hud.free_mode"));
        return;
    }
    StringTable& strings = StringTable::Get();
    label->SetText(strings.Text(
        "hud.level", {{"level", strings.Number(levels->GetLevelIndex(level) + 1, 0, 2)}}));
}

Routine VelmoScreen_GameplayHUD::PrintTimer() {
    // Once a second of real time while the HUD is enabled.
    for (;;) {
        Velmo_GameManager* game = Velmo_GameManager::Instance.Get();
        UIText* text = text_levelTimer.Get();
        if (game && text) text->SetText(Velmo_GameManager::FormatToTimeString(game->timer));
        co_await WaitForSecondsRealtime(1.0);
    }
}

void VelmoScreen_GameplayHUD::HidGoText() {
    if (UIText* label = text_goRace.Get()) label->Owner().SetActive(false);
}

void VelmoScreen_GameplayHUD::Button_PauseClicked() {
    if (Velmo_GameManager* game = Velmo_GameManager::Instance.Get()) game->isPaused = true;
    if (Velmo_GUIManager* gui = Velmo_GUIManager::Instance.Get())
        gui->OpenScreenExplicitly(VelmoScreenName::Pause);
    if (Velmo_BabyController* baby = Velmo_BabyController::Instance.Get()) baby->StopBabySound();
    if (KQSoundManager* sounds = KQSoundManager::Instance.Get()) sounds->Play(SoundType::BUTTON);
    if (KQVibrationsManager* haptics = KQVibrationsManager::Instance.Get()) haptics->MediumImpact();
}

void VelmoScreen_GameplayHUD::OnApplicationPause(bool pauseStatus) {
    Velmo_GameManager* game = Velmo_GameManager::Instance.Get();
    Velmo_GUIManager* gui = Velmo_GUIManager::Instance.Get();
    if (!pauseStatus || !game || !gui || game->isPaused || game->isLevelComplete) return;
    // A full-screen advert sends the game to the background too; the level's
    // clock waits for it by itself, and the player comes back to the HUD.
    const ApplicationState& app = Engine::Current().App();
    if (app.coveredByAdvert && app.windowFocused) return;
    // Only over the bare HUD: a screen above it already holds the level.
    if (gui->currentScreenName() != VelmoScreenName::Hud) return;
    game->isPaused = true;
    gui->OpenScreenExplicitly(VelmoScreenName::Pause);
    if (Velmo_BabyController* baby = Velmo_BabyController::Instance.Get()) baby->StopBabySound();
}

void VelmoScreen_GameplayHUD::StartTimerAlert() {
    const Velmo_GameManager* game = Velmo_GameManager::Instance.Get();
    // Nothing is left to hurry once the last task is done; and one alert at a time: a
    // countdown held at 19 s asks again every second.
    if ((game && game->isLevelComplete) || alerting) return;
    KQSoundManager* sounds = KQSoundManager::Instance.Get();
    const float volume = sounds ? sounds->SOUND_VOLUME() : 1.0f;
    if (volume > 0.0f && !(game && game->isPaused))
        if (AudioSource* alarm = AlarmSource(text_levelTimer)) {
            alarm->SetVolume(volume);
            alarm->Play();
        }
    Velmo_Captions::Hold(kAlarmCaptionSource, alarmCaption);
    // Behind a full-screen screen the HUD is inactive and could not blink anyway.
    if (Owner().ActiveInHierarchy()) {
        if (const UIText* text = text_levelTimer.Get()) timerColour = text->color;
        alerting = true;
        StartRoutine(TimeAlert_Delay(alertGeneration));
    }
}

void VelmoScreen_GameplayHUD::StopTimerAlert() {
    if (AudioSource* alarm = AlarmSource(text_levelTimer)) alarm->Stop();
    Velmo_Captions::Release(kAlarmCaptionSource);
    ++alertGeneration;
    // Stopped on a red beat, the countdown would stay red after a revive.
    if (UIText* text = text_levelTimer.Get(); text && alerting) text->color = timerColour;
    alerting = false;
}

Routine VelmoScreen_GameplayHUD::TimeAlert_Delay(int generation) {
    // While paused the countdown text keeps its normal colour.
    auto paint = [this](Color c) {
        const Velmo_GameManager* game = Velmo_GameManager::Instance.Get();
        if (UIText* text = text_levelTimer.Get())
            text->color = game && game->isPaused ? timerColour : c;
    };
    co_await WaitForSecondsRealtime(0.5);
    if (generation != alertGeneration) co_return;
    paint(kAlertRed);
    co_await WaitForSecondsRealtime(0.5);
    if (generation != alertGeneration) co_return;
    paint(kAlertBlack);
    StartRoutine(TimeAlert_Delay(generation));
}

void VelmoScreen_GameplayHUD::Validate(LoadContext& ctx, const std::string& jsonPath) const {
    VelmoScreen::Validate(ctx, jsonPath);
    // Its pause button and a focus loss open the pause screen.
    NeedScreen(ctx, VelmoScreenName::Pause, jsonPath, "VelmoScreen_GameplayHUD");
    Velmo_Captions::ValidateCaption(ctx, alarmCaption, jsonPath + "/fields/alarmCaption");
}

void VelmoScreen_GameplayHUD::Reflect(TypeBuilder<VelmoScreen_GameplayHUD>& t) {
    t.Inherit("VelmoScreen")
        .Field("text_levelNumber", &VelmoScreen_GameplayHUD::text_levelNumber)
        .Field("text_levelTimer", &VelmoScreen_GameplayHUD::text_levelTimer)
        .Field("text_goRace", &VelmoScreen_GameplayHUD::text_goRace)
        .Field("taskDoneMark", &VelmoScreen_GameplayHUD::taskDoneMark)
        .Field("nothingHereMark", &VelmoScreen_GameplayHUD::nothingHereMark)
        .Field("taskDoneBurst", &VelmoScreen_GameplayHUD::taskDoneBurst)
        .Field("taskDoneSeconds", &VelmoScreen_GameplayHUD::taskDoneSeconds)
        .Field("taskDoneSound", &VelmoScreen_GameplayHUD::taskDoneSound)
        .Field("nothingHereSound", &VelmoScreen_GameplayHUD::nothingHereSound)
        .Field("alarmCaption", &VelmoScreen_GameplayHUD::alarmCaption)
        .Field("text_taskCount", &VelmoScreen_GameplayHUD::text_taskCount)
        .Field("needPanel", &VelmoScreen_GameplayHUD::needPanel)
        .Field("text_need", &VelmoScreen_GameplayHUD::text_need)
        .Op("Button_PauseClicked", &VelmoScreen_GameplayHUD::Button_PauseClicked)
        .Op("OnApplicationPause", &VelmoScreen_GameplayHUD::OnApplicationPause)
        .Op("StartTimerAlert", &VelmoScreen_GameplayHUD::StartTimerAlert)
        .Op("StopTimerAlert", &VelmoScreen_GameplayHUD::StopTimerAlert)
        .Op("HidGoText", &VelmoScreen_GameplayHUD::HidGoText);
}

VELMO_REGISTER_COMPONENT(VelmoScreen_GameplayHUD);
