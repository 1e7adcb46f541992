/*
 * Ties a button to one value of a stored setting. A click writes the value to PlayerSettings and
 * redraws; Update compares the settings' version with the one last drawn, which is how the other
 * choices of that setting learn of the change without knowing each other. Both ways end in
 * Refresh, which asks IsChosen and switches the two looks.
 */
#include "ui/Velmo_SettingChoice.h"

#include "platform/scene/LoadContext.h"
#include "platform/scene/PlayerSettings.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/TypeBuilder.h"
#include "services/GameSettings.h"
#include "services/KQSoundManager.h"
#include "services/KQVibrationsManager.h"

VELMO_REGISTER_COMPONENT(Velmo_SettingChoice);

void Velmo_SettingChoice::Reflect(TypeBuilder<Velmo_SettingChoice>& t) {
    using C = Velmo_SettingChoice;
    t.Field("setting", &C::setting)
        .Field("value", &C::value)
        .Field("chosen", &C::chosen)
        .Field("notChosen", &C::notChosen)
        .Op("Button_ChoiceClicked", &C::Button_ChoiceClicked);
}

// The choice's value is fitted to the range before the exact comparison, and an unknown key is
// never chosen.
bool Velmo_SettingChoice::IsChosen() const {
    const SettingRange* range = GameSetting::Find(setting);
    return range && PlayerSettings::Current().Get(*range) == range->Fit(value);
}

void Velmo_SettingChoice::Button_ChoiceClicked() {
    if (const SettingRange* range = GameSetting::Find(setting))
        PlayerSettings::Current().Set(*range, value);
    // Redraws within the click, so the look does not wait for the next Update.
    Refresh();
    if (KQSoundManager* sounds = KQSoundManager::Instance.Get()) sounds->Play(SoundType::BUTTON);
    if (KQVibrationsManager* haptics = KQVibrationsManager::Instance.Get()) haptics->MediumImpact();
}

void Velmo_SettingChoice::OnEnable() {
    Refresh();
}

void Velmo_SettingChoice::Update() {
    // `shown` starts empty, and an empty optional differs from any version, so the first
    // comparison would refresh too.
    if (shown != PlayerSettings::Current().Version()) Refresh();
}

void Velmo_SettingChoice::Refresh() {
    shown = PlayerSettings::Current().Version();
    const bool on = IsChosen();
    // The looks are kept opposite to each other, and SetActive is called only on one whose flag
    // has to change. Either may be empty.
    if (SceneObject* o = chosen.Get(); o && o->ActiveSelf() != on) o->SetActive(on);
    if (SceneObject* o = notChosen.Get(); o && o->ActiveSelf() == on) o->SetActive(!on);
}

void Velmo_SettingChoice::Validate(LoadContext& ctx, const std::string& jsonPath) const {
    const std::string fields = jsonPath + "/fields";
    // A value that Fit would alter is an error, as the button would then stand for a different
    // figure from the one authored. The range is read only once the key is known.
    const SettingRange* range = GameSetting::Find(setting);
    if (!range)
        ctx.Error(fields + "/setting",
                  "expected a player setting's key (\"TEXT_SIZE\"), got \"" + setting + "\"");
    else if (range->Fit(value) != value)
        ctx.Error(fields + "/value", "expected one of " + std::string(range->key) + "'s values (" +
                                         GameSetting::NumberText(range->minimum) + ".." +
                                         GameSetting::NumberText(range->maximum) + ")");
    if (!chosen) ctx.Error(fields + "/chosen", "expected the chosen look's object");
    if (!notChosen) ctx.Error(fields + "/notChosen", "expected the look of a choice not chosen");
}
