/*
 * Moves a stored setting by whole steps and writes its value into a text. The click passes its
 * step count to PlayerSettings and redraws at once, while Update redraws when the settings'
 * version has moved on for another reason. Refresh builds the line anew each time from the
 * untouched `format`, so the placeholder is still there for the next value.
 */
#include "ui/Velmo_SettingStepper.h"

#include <cmath>

#include "platform/scene/LoadContext.h"
#include "platform/scene/PlayerSettings.h"
#include "platform/scene/StringTable.h"
#include "platform/scene/TypeBuilder.h"
#include "platform/ui/UIText.h"
#include "services/GameSettings.h"
#include "services/KQSoundManager.h"
#include "services/KQVibrationsManager.h"

VELMO_REGISTER_COMPONENT(Velmo_SettingStepper);

void Velmo_SettingStepper::Reflect(TypeBuilder<Velmo_SettingStepper>& t) {
    using S = Velmo_SettingStepper;
    t.Field("setting", &S::setting)
        .Field("valueText", &S::valueText)
        .Field("format", &S::format)
        .Op("Button_StepClicked", &S::Button_StepClicked);
}

void Velmo_SettingStepper::Button_StepClicked(int steps) {
    if (const SettingRange* range = GameSetting::Find(setting))
        PlayerSettings::Current().Step(*range, steps);
    // Runs for an unknown key too, where it only records the version and leaves the text alone.
    Refresh();
    if (KQSoundManager* sounds = KQSoundManager::Instance.Get()) sounds->Play(SoundType::BUTTON);
    if (KQVibrationsManager* haptics = KQVibrationsManager::Instance.Get()) haptics->MediumImpact();
}

void Velmo_SettingStepper::OnEnable() {
    Refresh();
}

void Velmo_SettingStepper::Update() {
    if (shown != PlayerSettings::Current().Version()) Refresh();
}

void Velmo_SettingStepper::Refresh() {
    // Recorded before the early return, so a stepper with no range or no text tries again at the
    // next change of the settings and not every frame.
    shown = PlayerSettings::Current().Version();
    const SettingRange* range = GameSetting::Find(setting);
    UIText* text = valueText.Get();
    if (!range || !text) return;
    std::string shownText = format;
    // As the language writes numbers (1,25 in German), with no more places than the value has.
    const float value = PlayerSettings::Current().Get(*range);
    // 90 is whole and gets no decimals; 1.5 becomes 15 when multiplied by ten and gets one; 1.25
    // becomes 12.5 and gets two.
    const int places = std::floor(value) == value                   ? 0
                       : std::floor(value * 10.0f) == value * 10.0f ? 1
                                                                    : 2;
    const std::string number = StringTable::Get().Number(static_cast<double>(value), places);
    // 7 is the length of "{value}": "{value}°" with 75 becomes "75°". Only the first placeholder
    // is replaced, and a format without one is shown as it stands.
    if (const size_t at = shownText.find("{value}"); at != std::string::npos)
        shownText.replace(at, 7, number);
    text->SetText(shownText);
}

void Velmo_SettingStepper::Validate(LoadContext& ctx, const std::string& jsonPath) const {
    const std::string fields = jsonPath + "/fields";
    if (!GameSetting::Find(setting))
        ctx.Error(fields + "/setting",
                  "expected a player setting's key (\"FIELD_OF_VIEW\"), got \"" + setting + "\"");
    if (!valueText) ctx.Error(fields + "/valueText", "expected the text that shows the value");
    // Without the placeholder the text would stay the same whatever the value.
    if (format.find("{value}") == std::string::npos)
        ctx.Error(fields + "/format", "expected {value} where the value goes");
}
