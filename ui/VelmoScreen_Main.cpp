/*
 * Drives the menu: it restores normal running when enabled, offers the gift when shown, and turns
 * button presses into screens, links or a scene load. Play picks the next level in
 * Velmo_LevelsManager and then either opens the level select or schedules LoadScene, so the
 * selection is in place before the gameplay scene is requested. Screens are opened by name through
 * Velmo_GUIManager, and a missing manager makes the step a no-op.
 */
#include "ui/VelmoScreen_Main.h"

#include "ads/AdsManager.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Debug.h"
#include "platform/scene/Application.h"
#include "platform/scene/Engine.h"
#include "platform/scene/TypeBuilder.h"
#include "platform/ui/UIImage.h"
#include "progress/Velmo_AppDataManager.h"
#include "progress/Velmo_LevelsManager.h"
#include "services/KQSoundManager.h"
#include "services/KQVibrationsManager.h"
#include "ui/VelmoScreen_DailyGift.h"
#include "ui/Velmo_GUIManager.h"

namespace {
// Sound and haptics are independent: either service may be absent without silencing the other.
void ButtonFeedback() {
    if (KQSoundManager* sounds = KQSoundManager::Instance.Get()) sounds->Play(SoundType::BUTTON);
    if (KQVibrationsManager* haptics = KQVibrationsManager::Instance.Get()) haptics->MediumImpact();
}

void OpenByName(VelmoScreenName name) {
    if (Velmo_GUIManager* gui = Velmo_GUIManager::Instance.Get()) gui->OpenScreenExplicitly(name);
}
}  // namespace

void VelmoScreen_Main::Show() {
    if (AdsManager* ads = AdsManager::Instance.Get()) ads->ShowBanner();
    // The day's gift, where the scene has the screen for it; after a claim it waits a day.
    // Once a visit of the menu: declined, it waits for the next one.
    Velmo_GUIManager* gui = Velmo_GUIManager::Instance.Get();
    // HasScreen is asked before GiftReady, so a scene without the gift screen never gets as far as
    // the readiness check. The flag belongs to this component, so a freshly loaded menu may offer
    // the gift again.
    if (!giftOffered && gui && gui->HasScreen(VelmoScreenName::DailyGift) &&
        VelmoScreen_DailyGift::GiftReady()) {
        // Set before the screen opens, so a Show that follows when the gift screen closes does not
        // offer it a second time.
        giftOffered = true;
        gui->OpenScreenExplicitly(VelmoScreenName::DailyGift);
    }
}

void VelmoScreen_Main::OnEnable() {
    // The menu is reached from a level that may have frozen time or paused the audio.
    Time::SetTimeScale(1.0f);
    AudioListener::SetPause(false);
    // Set both ways, so the authored state of the button does not matter.
    if (SceneObject* exit = exitButton.Get()) exit->SetActive(Application::CanQuit());
}

void VelmoScreen_Main::Button_PlayClicked() {
    if (UIImage* bar = image_LoadingBar.Get()) bar->Owner().SetActive(true);
    Velmo_LevelsManager* levels = Velmo_LevelsManager::Instance.Get();
    Velmo_AppDataManager* appData = Velmo_AppDataManager::Instance.Get();
    if (levels) {
        // Chosen on each press, so progress made since the last visit counts. Without app data the
        // mode falls back to FREE.
        levels->currentSelectedLevel =
            levels->GetNextLevel(appData ? appData->currentGameMode : LevelType::FREE);
        // A day that waits for more stars: the level select says how many.
        if (levels->WaitsForStars(levels->GetLevelIndex(levels->currentSelectedLevel.get()))) {
            // The bar came on at the top of the method; no load follows on this path, so it has to
            // go off again.
            if (UIImage* bar = image_LoadingBar.Get()) bar->Owner().SetActive(false);
            OpenByName(VelmoScreenName::LevelSelect);
            ButtonFeedback();
            return;
        }
    }
    // Comes after the star check, so the detour to the level select asks for no rectangle advert.
    if (AdsManager* ads = AdsManager::Instance.Get()) ads->ShowRectangle();
    // The string must keep matching the LoadScene name registered in Reflect, as the compiler does
    // not check it. The delay leaves the loading bar on screen for half a second before the load
    // is requested.
    Invoke("LoadScene", 0.5f);
}

void VelmoScreen_Main::Button_LevelsClicked() {
    OpenByName(VelmoScreenName::LevelSelect);
    ButtonFeedback();
}

void VelmoScreen_Main::Button_ShopClicked() {
    OpenByName(VelmoScreenName::Garage);
    ButtonFeedback();
}

// Looks the manager up again because it runs half a second after the press. Without it there is no
// scene name, so the menu stays and a warning is logged.
void VelmoScreen_Main::LoadScene() {
    Velmo_AppDataManager* appData = Velmo_AppDataManager::Instance.Get();
    if (!appData) {
        Debug::LogWarning(
            "VelmoScreen_Main: no Velmo_AppDataManager names the gameplay scene; not loading");
        return;
    }
    SceneManager::LoadScene(appData->SCENE_GAMEPLAY);
}

void VelmoScreen_Main::Button_SettingClicked() {
    OpenByName(VelmoScreenName::Settings);
    ButtonFeedback();
}

void VelmoScreen_Main::Button_PrivacyPolicyClicked() {
    // Review mode: the privacy screen offers Close instead of Accept until the app restarts.
    if (Velmo_AppDataManager* appData = Velmo_AppDataManager::Instance.Get())
        appData->isPrivacyAccept = false;
    // Has to come after the flag is lowered: the privacy component reads isPrivacyAccept in its
    // OnEnable to choose between its buttons.
    OpenByName(VelmoScreenName::PrivacyPolicy);
    ButtonFeedback();
}

void VelmoScreen_Main::ExitButtonClick() {
    Application::Quit();
}

void VelmoScreen_Main::Button_CrossPromoClicked() {
    Application::OpenURL(crossPromoLink);
}

void VelmoScreen_Main::Button_DummyAddCoins() {
    // Saturates instead of wrapping to a negative balance after many presses.
    Velmo_AppDataManager::AddCoins(kDummyCoins);
}

void VelmoScreen_Main::SetVehicleSetting(SceneObject* /*currentVehicle*/) {}

// Needs, placed after an op, names the screen that op opens. Play lists LevelSelect because of its
// detour for closed days. The gift screen is not listed, as Show tests for it with HasScreen and
// can do without it.
void VelmoScreen_Main::Reflect(TypeBuilder<VelmoScreen_Main>& t) {
    t.Inherit("VelmoScreen")
        .Field("titleName", &VelmoScreen_Main::titleName)
        .Field("vehicleParent", &VelmoScreen_Main::vehicleParent)
        .Field("image_LoadingBar", &VelmoScreen_Main::image_LoadingBar)
        .Field("exitButton", &VelmoScreen_Main::exitButton)
        .Field("crossPromoLink", &VelmoScreen_Main::crossPromoLink)
        .Op("Button_PlayClicked", &VelmoScreen_Main::Button_PlayClicked)
        .Needs(kScreenNeed, VelmoScreenNameText(VelmoScreenName::LevelSelect))
        .Op("Button_LevelsClicked", &VelmoScreen_Main::Button_LevelsClicked)
        .Needs(kScreenNeed, VelmoScreenNameText(VelmoScreenName::LevelSelect))
        .Op("Button_ShopClicked", &VelmoScreen_Main::Button_ShopClicked)
        .Needs(kScreenNeed, VelmoScreenNameText(VelmoScreenName::Garage))
        .Op("LoadScene", &VelmoScreen_Main::LoadScene)
        .Op("Button_SettingClicked", &VelmoScreen_Main::Button_SettingClicked)
        .Needs(kScreenNeed, VelmoScreenNameText(VelmoScreenName::Settings))
        .Op("Button_PrivacyPolicyClicked", &VelmoScreen_Main::Button_PrivacyPolicyClicked)
        .Needs(kScreenNeed, VelmoScreenNameText(VelmoScreenName::PrivacyPolicy))
        .Op("ExitButtonClick", &VelmoScreen_Main::ExitButtonClick)
        .Op("Button_CrossPromoClicked", &VelmoScreen_Main::Button_CrossPromoClicked)
        .Op("Button_DummyAddCoins", &VelmoScreen_Main::Button_DummyAddCoins)
        .Op("SetVehicleSetting", &VelmoScreen_Main::SetVehicleSetting);
}

VELMO_REGISTER_COMPONENT(VelmoScreen_Main);
