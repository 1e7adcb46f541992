/*
 * Fills the failed level's labels at each activation and offers two ways back into the level, an
 * advert or coins, and two ways out by loading a scene. Both revives end in the game manager's
 * ReviveGame, reached only after the reward is reported or the coins are spent. The advert
 * button's label has a temporary message: SayVideoOnItsWay saves the label's own text and starts a
 * polling routine, and RestoreWatchVideoLabel puts that text back. The flag sayingOnItsWay ties
 * these together and tells whether the saved text is in use.
 */
#include "ui/VelmoScreen_LevelFailed.h"

#include <algorithm>
#include <string>

#include "ads/AdsManager.h"
#include "gameplay/Velmo_GameManager.h"
#include "platform/scene/Application.h"
#include "platform/scene/Engine.h"
#include "platform/scene/StringTable.h"
#include "platform/scene/TypeBuilder.h"
#include "platform/ui/UIText.h"
#include "progress/Velmo_AppDataManager.h"
#include "progress/Velmo_LevelsManager.h"
#include "services/KQSoundManager.h"
#include "services/KQVibrationsManager.h"

namespace {
void SetText(const Ref<UIText>& text, std::string value) {
    if (UIText* t = text.Get()) t->SetText(std::move(value));
}

void ButtonFeedback() {
    if (KQSoundManager* sounds = KQSoundManager::Instance.Get()) sounds->Play(SoundType::BUTTON);
    if (KQVibrationsManager* haptics = KQVibrationsManager::Instance.Get()) haptics->MediumImpact();
}

bool Offline() {
    return Application::InternetReachability() == NetworkReachability::NotReachable;
}

// The caller picks the scene by naming a member of the data manager, so Restart and Home share one
// path. The time scale goes back to 1 before the load because the failed level stands frozen.
void LeaveFor(std::string Velmo_AppDataManager::*scene) {
    Time::SetTimeScale(1.0f);
    if (const Velmo_AppDataManager* data = Velmo_AppDataManager::Instance.Get())
        SceneManager::LoadScene(data->*scene);
    ButtonFeedback();
}
}  // namespace

void VelmoScreen_LevelFailed::OnEnable() {
    Velmo_LevelsManager* levels = Velmo_LevelsManager::Instance.Get();
    Velmo_Level* level = levels ? levels->currentSelectedLevel.get() : nullptr;
    // With no selected level, the number and the best time keep the text they had. The index
    // counts from 0, so index 4 shows as level 5.
    if (level) {
        SetText(text_levelNumber, StringTable::Get().Number(levels->GetLevelIndex(level) + 1));
        // A level never won has no best time to show (a stored time of 0 would read as one).
        const bool everWon = levels->GetLevelStarsAchieved(level) > 0;
        SetText(text_bestTime,
                everWon ? Velmo_GameManager::FormatToTimeString(levels->GetLevelTime(level))
                        : std::string(kNoBestTime));
    }
    SetText(text_coinsGained, StringTable::Get().Number(0));
    if (const Velmo_GameManager* game = Velmo_GameManager::Instance.Get())
        SetText(text_currentTime, Velmo_GameManager::FormatToTimeString(game->timer));
    if (KQSoundManager* sounds = KQSoundManager::Instance.Get()) sounds->Play(SoundType::Fail);
    // A message from the last time the screen was up may still stand on either button, so both
    // labels go back to their normal text here.
    RestoreWatchVideoLabel();
    WriteCoinReviveLabel();
}

int VelmoScreen_LevelFailed::ReviveCost() {
    const Velmo_AppDataManager* data = Velmo_AppDataManager::Instance.Get();
    // A negative authored cost counts as 0, as does a missing data manager. The label and the
    // charge both read the cost here, so they agree.
    return data ? std::max(0, data->reviveCurrencyCost) : 0;
}

void VelmoScreen_LevelFailed::WriteCoinReviveLabel() {
    if (UIText* label = text_reviveCoins.Get())
        label->SetText(StringTable::Get().Text(
            "lose.revive_coins", {{"cost", StringTable::Get().Number(ReviveCost())}}));
}

void VelmoScreen_LevelFailed::Button_ReviveCoinsClicked() {
    Velmo_GameManager* game = Velmo_GameManager::Instance.Get();
    // Checked before any coins are spent, so a press while the level is not failed costs nothing.
    if (!game || !game->IsLevelFailed()) return;
    if (!Velmo_AppDataManager::TrySpendCoins(ReviveCost())) {
        if (KQSoundManager* sounds = KQSoundManager::Instance.Get()) sounds->Play(12);
        if (UIText* label = text_reviveCoins.Get())
            label->SetText(StringTable::Get().Text(kNotEnoughCoins));
        // On an inactive object no routine is started; the next OnEnable rewrites the label
        // instead.
        if (Owner().ActiveInHierarchy()) StartRoutine(CoinReviveLabelBack());
        return;
    }
    ButtonFeedback();
    game->ReviveGame();
}

Routine VelmoScreen_LevelFailed::CoinReviveLabelBack() {
    co_await WaitForSecondsRealtime(1.5);  // real time: the game stands frozen behind it
    WriteCoinReviveLabel();
}

void VelmoScreen_LevelFailed::Button_WatchVideoClicked() {
    AdsManager* ads = AdsManager::Instance.Get();
    if (!ads) {
        SayVideoOnItsWay();
        return;
    }
    // The advert may answer much later, so the failure callback tests this reference before it
    // touches the screen.
    Ref<VelmoScreen_LevelFailed> self(this);
    // Looked up when the reward arrives: the level may have been left meanwhile.
    ads->ShowRewarded(
        [] {
            if (Velmo_GameManager* game = Velmo_GameManager::Instance.Get()) game->ReviveGame();
        },
        [self] {
            if (self) self->SayVideoOnItsWay();
        });
}

void VelmoScreen_LevelFailed::SayVideoOnItsWay() {
    UIText* label = text_watchVideo.Get();
    if (!label) return;
    const bool offline = Offline();
    const bool wasSaying = sayingOnItsWay;
    // A repeated press with the same network state changes nothing. If the first press was offline
    // and the network is back at the second, the flags differ and the message switches to the one
    // for a video on its way.
    if (wasSaying && offline == sayingNoneOffline) return;
    // Saved only when no message is up yet; a later save would take the message itself for the
    // label's own text.
    if (!wasSaying) {
        watchVideoLabel = label->text;
        watchVideoKey = label->key;
    }
    label->SetKey(offline ? kNoVideoAvailable : kVideoOnItsWay);
    sayingNoneOffline = offline;
    sayingOnItsWay = true;
    // Only the first message starts the routine; a switched message is served by the one already
    // running.
    if (!wasSaying && Owner().ActiveInHierarchy()) StartRoutine(WatchVideoLabelUntilReady());
}

void VelmoScreen_LevelFailed::RestoreWatchVideoLabel() {
    if (!sayingOnItsWay) return;
    // Cleared before the label is looked up, so the state ends even without a label, and a polling
    // routine still running leaves its loop at its next check.
    sayingOnItsWay = false;
    sayingNoneOffline = false;
    UIText* label = text_watchVideo.Get();
    if (!label) return;
    if (!watchVideoKey.empty())
        label->SetKey(watchVideoKey);
    else
        label->SetText(watchVideoLabel);
}

Routine VelmoScreen_LevelFailed::WatchVideoLabelUntilReady() {
    // Real time: the game stands frozen behind this screen.
    while (sayingOnItsWay) {
        // Checked four times a second. A ready video ends the wait under either message, while the
        // network check counts only for the "none available" one. If the flag was cleared
        // elsewhere, the restore after the loop returns at once.
        const AdsManager* ads = AdsManager::Instance.Get();
        if (ads && ads->IsRewardedAvailable()) break;
        // The network is back: the button again offers a video, which a press now asks for.
        if (sayingNoneOffline && !Offline()) break;
        co_await WaitForSecondsRealtime(0.25);
    }
    RestoreWatchVideoLabel();
}

void VelmoScreen_LevelFailed::Button_RestartClicked() {
    LeaveFor(&Velmo_AppDataManager::SCENE_GAMEPLAY);
}

void VelmoScreen_LevelFailed::Button_HomeClicked() {
    LeaveFor(&Velmo_AppDataManager::SCENE_MAIN);
}

void VelmoScreen_LevelFailed::Reflect(TypeBuilder<VelmoScreen_LevelFailed>& t) {
    t.Inherit("VelmoScreen")
        .Field("titleName", &VelmoScreen_LevelFailed::titleName)
        .Field("text_levelNumber", &VelmoScreen_LevelFailed::text_levelNumber)
        .Field("text_bestTime", &VelmoScreen_LevelFailed::text_bestTime)
        .Field("text_currentTime", &VelmoScreen_LevelFailed::text_currentTime)
        .Field("text_coinsGained", &VelmoScreen_LevelFailed::text_coinsGained)
        .Field("text_watchVideo", &VelmoScreen_LevelFailed::text_watchVideo)
        .Field("text_reviveCoins", &VelmoScreen_LevelFailed::text_reviveCoins)
        .Op("Button_ReviveCoinsClicked", &VelmoScreen_LevelFailed::Button_ReviveCoinsClicked)
        .Op("Button_WatchVideoClicked", &VelmoScreen_LevelFailed::Button_WatchVideoClicked)
        .Op("Button_RestartClicked", &VelmoScreen_LevelFailed::Button_RestartClicked)
        .Op("Button_HomeClicked", &VelmoScreen_LevelFailed::Button_HomeClicked);
}

VELMO_REGISTER_COMPONENT(VelmoScreen_LevelFailed);
