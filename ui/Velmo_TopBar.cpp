/*
 * Puts a timed run of adverts between the settings button and the settings screen. The click
 * starts a coroutine and gives its feedback at once, while the coroutine shows the loading
 * indicator, steps through the adverts and finally asks the GUI manager for the screen. A second
 * bar that wakes while the first is alive destroys its own object.
 */
#include "ui/Velmo_TopBar.h"

#include "ads/AdsManager.h"
#include "platform/scene/Engine.h"
#include "platform/scene/TypeBuilder.h"
#include "platform/ui/UIImage.h"
#include "services/KQSoundManager.h"
#include "services/KQVibrationsManager.h"
#include "ui/Velmo_GUIManager.h"

Ref<Velmo_TopBar> Velmo_TopBar::Instance;

void Velmo_TopBar::Awake() {
    if (!Instance) {
        Instance = this;
    } else if (Instance.Get() != this) {
        Destroy(&Owner());
    }
}

void Velmo_TopBar::Show() {
    Owner().SetActive(true);
}

void Velmo_TopBar::Hide() {
    Owner().SetActive(false);
}

void Velmo_TopBar::Button_SettingsClicked() {
    StartRoutine(ShowSettingsScreen());
    if (KQSoundManager* sounds = KQSoundManager::Instance.Get()) sounds->Play(SoundType::BUTTON);
    if (KQVibrationsManager* haptics = KQVibrationsManager::Instance.Get()) haptics->MediumImpact();
}

// From the click, the rectangle comes at 0.5 s, the interstitial at 0.8 s, and the settings screen
// at 2.1 s.
Routine Velmo_TopBar::ShowSettingsScreen() {
    if (UIImage* indicator = loading.Get()) indicator->Owner().SetActive(true);
    co_await WaitForSecondsRealtime(0.5);
    // The manager is looked up again after each wait, as it may have gone meanwhile. Without one
    // the waits still run and the screen opens at the same time.
    if (AdsManager* ads = AdsManager::Instance.Get()) ads->ShowRectangle();
    co_await WaitForSecondsRealtime(0.3);
    if (AdsManager* ads = AdsManager::Instance.Get()) ads->ShowInterstitial();
    co_await WaitForSecondsRealtime(1.3);
    if (AdsManager* ads = AdsManager::Instance.Get()) ads->HideRectangle();
    // The indicator is cleared before the screen opens, so it does not linger over the settings.
    if (UIImage* indicator = loading.Get()) indicator->Owner().SetActive(false);
    if (Velmo_GUIManager* gui = Velmo_GUIManager::Instance.Get())
        gui->OpenScreenExplicitly(VelmoScreenName::Settings);
    if (AdsManager* ads = AdsManager::Instance.Get()) ads->ShowBanner();
}

void Velmo_TopBar::Reflect(TypeBuilder<Velmo_TopBar>& t) {
    t.Field("loading", &Velmo_TopBar::loading)
        .Op("Show", &Velmo_TopBar::Show)
        .Op("Hide", &Velmo_TopBar::Hide)
        .Op("Button_SettingsClicked", &Velmo_TopBar::Button_SettingsClicked)
        .Needs(kScreenNeed, VelmoScreenNameText(VelmoScreenName::Settings));
}

VELMO_REGISTER_COMPONENT(Velmo_TopBar);
