/*
 * Chooses between the Accept and Close buttons on activation and decides where leaving the screen
 * leads. The choice comes from isPrivacyAccept, which the menu and the settings lower before they
 * lead to the policy, so the flag must be set before this component is enabled.
 */
#include "ui/VelmoScreen_PrivacyPolicy.h"

#include "platform/scene/Application.h"
#include "platform/scene/Engine.h"
#include "platform/scene/TypeBuilder.h"
#include "platform/ui/UIButton.h"
#include "progress/Velmo_AppDataManager.h"
#include "services/KQSoundManager.h"
#include "services/KQVibrationsManager.h"
#include "ui/Velmo_GUIManager.h"

void VelmoScreen_PrivacyPolicy::OnEnable() {
    // Whatever froze the game before, the privacy screen runs at normal speed.
    Time::SetTimeScale(1.0f);
    Velmo_AppDataManager::PRIVACY_POLICY_ID(1);
    const Velmo_AppDataManager* appData = Velmo_AppDataManager::Instance.Get();
    // Without app data the screen falls back to consent mode and offers Accept. The two calls
    // below use opposite values, so one button shows and the other hides.
    const bool consent = appData ? appData->isPrivacyAccept : true;
    if (UIButton* accept = button_Accept.Get()) accept->Owner().SetActive(consent);
    if (UIButton* close = button_Close.Get()) close->Owner().SetActive(!consent);
}

void VelmoScreen_PrivacyPolicy::Button_PrivacyPolicyLinkClicked() {
    if (KQSoundManager* sounds = KQSoundManager::Instance.Get()) sounds->Play(SoundType::BUTTON);
    if (KQVibrationsManager* haptics = KQVibrationsManager::Instance.Get()) haptics->MediumImpact();
    Application::OpenURL(privacyPolicyLink);
}

void VelmoScreen_PrivacyPolicy::Button_Back() {
    if (Velmo_GUIManager* gui = Velmo_GUIManager::Instance.Get()) {
        // Asked at the moment of leaving. While the age check is due it opens on top of the normal
        // flow; otherwise the previous screen returns.
        if (Velmo_AppDataManager::AgeShow())
            gui->OpenScreenExplicitly(VelmoScreenName::AgeChecker);
        else
            gui->Back();
    }
    if (KQSoundManager* sounds = KQSoundManager::Instance.Get()) sounds->Play(SoundType::BUTTON);
    if (KQVibrationsManager* haptics = KQVibrationsManager::Instance.Get()) haptics->MediumImpact();
}

// AgeChecker is declared as needed because Button_Back may open it.
void VelmoScreen_PrivacyPolicy::Reflect(TypeBuilder<VelmoScreen_PrivacyPolicy>& t) {
    t.Field("button_Accept", &VelmoScreen_PrivacyPolicy::button_Accept)
        .Field("button_Close", &VelmoScreen_PrivacyPolicy::button_Close)
        .Field("privacyPolicyLink", &VelmoScreen_PrivacyPolicy::privacyPolicyLink)
        .Op("Button_PrivacyPolicyLinkClicked",
            &VelmoScreen_PrivacyPolicy::Button_PrivacyPolicyLinkClicked)
        .Op("Button_Back", &VelmoScreen_PrivacyPolicy::Button_Back)
        .Needs(kScreenNeed, VelmoScreenNameText(VelmoScreenName::AgeChecker));
}

VELMO_REGISTER_COMPONENT(VelmoScreen_PrivacyPolicy);
