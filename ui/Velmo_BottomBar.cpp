/*
 * Two buttons lead out of this bar: one asks the GUI manager for the settings screen, the other
 * hands a store link to the platform, and both give the same click feedback. A second bar that
 * wakes while the first is alive destroys its own object.
 */
#include "ui/Velmo_BottomBar.h"

#include "platform/scene/Application.h"
#include "platform/scene/Engine.h"
#include "platform/scene/TypeBuilder.h"
#include "services/KQSoundManager.h"
#include "services/KQVibrationsManager.h"
#include "ui/Velmo_GUIManager.h"

Ref<Velmo_BottomBar> Velmo_BottomBar::Instance;

namespace {
// Sound and haptics are looked up separately, so a scene lacking either manager loses that half of
// the feedback and the button still works.
void ButtonFeedback() {
    if (KQSoundManager* sounds = KQSoundManager::Instance.Get()) sounds->Play(SoundType::BUTTON);
    if (KQVibrationsManager* haptics = KQVibrationsManager::Instance.Get()) haptics->MediumImpact();
}
}  // namespace

void Velmo_BottomBar::Awake() {
    if (!Instance) {
        Instance = this;
    } else if (Instance.Get() != this) {
        Destroy(&Owner());
    }
}

void Velmo_BottomBar::Show() {
    Owner().SetActive(true);
}

void Velmo_BottomBar::Hide() {
    Owner().SetActive(false);
}

void Velmo_BottomBar::Button_SettingsClicked() {
    if (Velmo_GUIManager* gui = Velmo_GUIManager::Instance.Get())
        gui->OpenScreenExplicitly(VelmoScreenName::Settings);
    ButtonFeedback();
}

void Velmo_BottomBar::Button_MoreGameClicked() {
    ButtonFeedback();
    Application::OpenURL(moreGamesLink);
}

// The settings button is recorded under kScreenNeed, the same key that Velmo_GUIManager::Validate
// resolves.
void Velmo_BottomBar::Reflect(TypeBuilder<Velmo_BottomBar>& t) {
    t.Field("moreGamesLink", &Velmo_BottomBar::moreGamesLink)
        .Op("Show", &Velmo_BottomBar::Show)
        .Op("Hide", &Velmo_BottomBar::Hide)
        .Op("Button_SettingsClicked", &Velmo_BottomBar::Button_SettingsClicked)
        .Needs(kScreenNeed, VelmoScreenNameText(VelmoScreenName::Settings))
        .Op("Button_MoreGameClicked", &Velmo_BottomBar::Button_MoreGameClicked);
}

VELMO_REGISTER_COMPONENT(Velmo_BottomBar);
