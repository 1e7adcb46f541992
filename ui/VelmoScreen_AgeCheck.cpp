/*
 * Ends the first-start steps and keeps them from coming back. Confirming stores the age check as
 * done and opens nextScreen; on a later load Awake reads that stored flag and moves the
 * first-screen mark to the same nextScreen. Validate guards both paths at load time, since each
 * depends on nextScreen naming another screen that exists.
 */
#include "ui/VelmoScreen_AgeCheck.h"

#include "platform/core/Debug.h"
#include "platform/scene/Engine.h"
#include "platform/scene/LoadContext.h"
#include "platform/scene/TypeBuilder.h"
#include "progress/Velmo_AppDataManager.h"
#include "services/KQSoundManager.h"
#include "services/KQVibrationsManager.h"
#include "ui/Velmo_GUIManager.h"

void VelmoScreen_AgeCheck::Awake() {
    if (Velmo_AppDataManager::AgeShow()) return;
    // The steps were done on an earlier start: the scene opens at the next screen.
    const std::vector<VelmoScreen*> all = FindObjectsOfType<VelmoScreen>(true);
    bool found = false;
    for (const VelmoScreen* s : all) found = found || s->screenName == nextScreen;
    // Tested before a flag is touched: with no match, the loop below would clear every screen's
    // mark and leave the scene without a first screen.
    if (!found) {
        Debug::LogWarning("VelmoScreen_AgeCheck: no screen named " +
                          VelmoScreenNameText(nextScreen) +
                          " in this scene; the first screen stays as authored");
        return;
    }
    // One assignment both sets and clears, so the screen marked in the scene loses its mark as
    // nextScreen gains it.
    for (VelmoScreen* s : all) s->firstScreen = s->screenName == nextScreen;
}

void VelmoScreen_AgeCheck::Button_AgeConfirmClicked() {
    // Stored outside the manager check below, so the step counts as done even when no manager is
    // there to open the next screen.
    Velmo_AppDataManager::AgeShow(false);
    if (Velmo_GUIManager* gui = Velmo_GUIManager::Instance.Get())
        gui->OpenScreenExplicitly(nextScreen);
    if (KQSoundManager* sounds = KQSoundManager::Instance.Get()) sounds->Play(SoundType::BUTTON);
    if (KQVibrationsManager* haptics = KQVibrationsManager::Instance.Get()) haptics->MediumImpact();
}

void VelmoScreen_AgeCheck::Validate(LoadContext& ctx, const std::string& jsonPath) const {
    VelmoScreen::Validate(ctx, jsonPath);
    // This screen provides its own name, so a need for that name would be met without leading
    // anywhere; it is reported as an error below, as None is.
    if (nextScreen != VelmoScreenName::None && nextScreen != screenName)
        NeedScreen(ctx, nextScreen, jsonPath + "/fields/nextScreen", "VelmoScreen_AgeCheck");
    if (nextScreen == VelmoScreenName::None || nextScreen == screenName)
        ctx.Error(jsonPath + "/fields/nextScreen",
                  "expected the screen that the age check leads on to, other than None and "
                  "its own name, got " +
                      VelmoScreenNameText(nextScreen));
    if (!Owner().ActiveSelf())
        ctx.Error(jsonPath, "the age-check screen's object '" + Owner().name +
                                "' must be authored active, so that a later start can open " +
                                VelmoScreenNameText(nextScreen) +
                                " first (the screen manager hides it before the first frame)");
}

void VelmoScreen_AgeCheck::Reflect(TypeBuilder<VelmoScreen_AgeCheck>& t) {
    t.Inherit("VelmoScreen_Plain")
        .Field("nextScreen", &VelmoScreen_AgeCheck::nextScreen)
        .Op("Button_AgeConfirmClicked", &VelmoScreen_AgeCheck::Button_AgeConfirmClicked);
}

VELMO_REGISTER_COMPONENT(VelmoScreen_AgeCheck);
