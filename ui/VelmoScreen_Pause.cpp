#include "ui/VelmoScreen_Pause.h"

#include "ads/AdsManager.h"
#include "gameplay/Velmo_GameManager.h"
#include "platform/audio/AudioSystem.h"
#include "platform/scene/Engine.h"
#include "platform/scene/TypeBuilder.h"
#include "progress/Velmo_AppDataManager.h"
#include "services/KQSoundManager.h"
#include "services/KQVibrationsManager.h"
#include "tasks/Velmo_BabyController.h"
#include "ui/Velmo_GUIManager.h"

namespace {
void ButtonFeedback() {
    if (KQSoundManager* sounds = KQSoundManager::Instance.Get()) sounds->Play(SoundType::BUTTON);
    if (KQVibrationsManager* haptics = KQVibrationsManager::Instance.Get()) haptics->MediumImpact();
}

void AskForInterstitial() {
    if (AdsManager* ads = AdsManager::Instance.Get()) ads->ShowInterstitial();
}
}  // namespace

void VelmoScreen_Pause::OnEnable() {
    // Opened because the application went to the background: the player
    // would come back to an advert, which the networks' placement rules forbid.
    if (!Engine::Current().App().windowFocused) return;
    // The ad manager decides whether one is shown (readiness, its interval).
    AskForInterstitial();
}

void VelmoScreen_Pause::Button_ResumeClicked() {
    if (Velmo_GUIManager* gui = Velmo_GUIManager::Instance.Get()) gui->Back();
    // The baby takes up her voice again; before her first one there is none.
    Velmo_BabyController* baby = Velmo_BabyController::Instance.Get();
    if (baby && !baby->currentBabySoundPlay.empty())
        baby->PlayBabySound(baby->currentBabySoundPlay);
    // The flag, the time scale and the listener are separate switches, so resuming clears all
    // three.
    if (Velmo_GameManager* game = Velmo_GameManager::Instance.Get()) game->isPaused = false;
    Time::SetTimeScale(1.0f);
    AudioListener::SetPause(false);
    ButtonFeedback();
}

// Unlike Home, asks for no interstitial on the way out.
void VelmoScreen_Pause::Button_RestartClicked() {
    if (const Velmo_AppDataManager* data = Velmo_AppDataManager::Instance.Get())
        SceneManager::LoadScene(data->SCENE_GAMEPLAY);
    ButtonFeedback();
}

void VelmoScreen_Pause::Button_HomeClicked() {
    ButtonFeedback();
    if (const Velmo_AppDataManager* data = Velmo_AppDataManager::Instance.Get())
        SceneManager::LoadScene(data->SCENE_MAIN);
    // Asked for after the load request, as on the win screen, and also when no app data names a
    // scene.
    AskForInterstitial();
}

// Scene data binds the buttons by these strings, so they must stay as the scenes spell them.
void VelmoScreen_Pause::Reflect(TypeBuilder<VelmoScreen_Pause>& t) {
    t.Inherit("VelmoScreen")
        .Field("titleName", &VelmoScreen_Pause::titleName)
        .Op("Button_ResumeClicked", &VelmoScreen_Pause::Button_ResumeClicked)
        .Op("Button_RestartClicked", &VelmoScreen_Pause::Button_RestartClicked)
        .Op("Button_HomeClicked", &VelmoScreen_Pause::Button_HomeClicked);
}

VELMO_REGISTER_COMPONENT(VelmoScreen_Pause);
