#include "ui/VelmoScreen_InternetCheck.h"

#include "gameplay/Velmo_GameManager.h"
#include "platform/core/Debug.h"
#include "platform/scene/Application.h"
#include "platform/scene/TypeBuilder.h"
#include "services/KQSoundManager.h"
#include "services/KQVibrationsManager.h"
#include "ui/Velmo_GUIManager.h"

void VelmoScreen_InternetCheck::OnEnable() {
    if (Velmo_GameManager* game = Velmo_GameManager::Instance.Get()) game->isPaused = true;
}

void VelmoScreen_InternetCheck::OnDisable() {
    Velmo_GameManager* game = Velmo_GameManager::Instance.Get();
    if (game && !UncoversStoppedGame()) game->isPaused = false;
}

bool VelmoScreen_InternetCheck::UncoversStoppedGame() const {
    const Velmo_GUIManager* gui = Velmo_GUIManager::Instance.Get();
    // The manager takes a screen away before it pops the stack, so this screen
    // is still on top and the one it uncovers lies beneath.
    if (!gui || gui->StackScreenName(0) != screenName) return false;
    const VelmoScreenName uncovered = gui->StackScreenName(1);
    return uncovered == VelmoScreenName::Pause || uncovered == VelmoScreenName::Lose;
}

void VelmoScreen_InternetCheck::Button_RetryClicked() {
    Velmo_GUIManager* gui = Velmo_GUIManager::Instance.Get();
    if (Application::InternetReachability() != NetworkReachability::NotReachable) {
        if (gui) gui->Back();
    } else {
        Debug::Log(kNoConnectionLine);
        // Already the current screen, so this keeps it up and changes nothing.
        if (gui) gui->OpenScreenExplicitly(VelmoScreenName::InternetCheck);
    }
    if (KQSoundManager* sounds = KQSoundManager::Instance.Get()) sounds->Play(SoundType::BUTTON);
    if (KQVibrationsManager* haptics = KQVibrationsManager::Instance.Get()) haptics->MediumImpact();
}

void VelmoScreen_InternetCheck::Reflect(TypeBuilder<VelmoScreen_InternetCheck>& t) {
    t.Inherit("VelmoScreen")
        .Op("Button_RetryClicked", &VelmoScreen_InternetCheck::Button_RetryClicked);
}

VELMO_REGISTER_COMPONENT(VelmoScreen_InternetCheck);
