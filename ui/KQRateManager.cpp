#include "ui/KQRateManager.h"

#include "platform/scene/Application.h"
#include "platform/scene/Engine.h"
#include "platform/scene/TypeBuilder.h"
#include "ui/VelmoScreen_RatingPopUp.h"
#include "ui/Velmo_GUIManager.h"

Ref<KQRateManager> KQRateManager::Instance;

void KQRateManager::Awake() {
    if (!Instance)
        Instance = this;
    else if (Instance.Get() != this)
        Destroy(&Owner());
    DontDestroyOnLoad(Owner());
}

void KQRateManager::RateGame() {
    Velmo_GUIManager* gui = Velmo_GUIManager::Instance.Get();
    if (!gui) return;
    gui->OpenScreenExplicitly(VelmoScreenName::RatingPopUp);
    // The open completes at once, so the prompt is the current screen now (or
    // was already); a scene without one has nothing to hand the identifier to.
    SceneObject* current = gui->currentScreenObject();
    VelmoScreen_RatingPopUp* prompt =
        current ? current->GetComponent<VelmoScreen_RatingPopUp>() : nullptr;
    if (prompt) prompt->Show(Application::BundleIdentifier());
}

void KQRateManager::Reflect(TypeBuilder<KQRateManager>& t) {
    t.Op("RateGame", &KQRateManager::RateGame)
        .Needs(kScreenNeed, VelmoScreenNameText(VelmoScreenName::RatingPopUp));
}

VELMO_REGISTER_COMPONENT(KQRateManager);
