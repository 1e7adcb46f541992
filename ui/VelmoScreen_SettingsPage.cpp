#include "ui/VelmoScreen_SettingsPage.h"

#include "platform/scene/TypeBuilder.h"
#include "services/KQSoundManager.h"
#include "services/KQVibrationsManager.h"
#include "ui/Velmo_GUIManager.h"

VELMO_REGISTER_COMPONENT(VelmoScreen_SettingsPage);

void VelmoScreen_SettingsPage::Reflect(TypeBuilder<VelmoScreen_SettingsPage>& t) {
    t.Inherit("VelmoScreen")
        .Op("Button_BackClicked", &VelmoScreen_SettingsPage::Button_BackClicked);
}

void VelmoScreen_SettingsPage::Button_BackClicked() {
    if (Velmo_GUIManager* gui = Velmo_GUIManager::Instance.Get()) gui->Back();
    if (KQSoundManager* sounds = KQSoundManager::Instance.Get()) sounds->Play(SoundType::BUTTON);
    if (KQVibrationsManager* haptics = KQVibrationsManager::Instance.Get()) haptics->MediumImpact();
}
