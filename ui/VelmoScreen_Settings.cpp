/*
 * Shows the stored sound, music, vibration, graphics and language settings, and writes the
 * player's changes back to their owners. The screen keeps no copy: a handler changes the manager
 * or the string table, then UpdateUI reads the stored values into the widgets. Sliders are
 * refreshed without notifying, which keeps that path from looping back into the handlers. Other
 * buttons open links or further screens, or step back.
 */
#include "ui/VelmoScreen_Settings.h"

#include "platform/scene/Application.h"
#include "platform/scene/StringTable.h"
#include "platform/scene/TypeBuilder.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UISlider.h"
#include "platform/ui/UIText.h"
#include "progress/Velmo_AppDataManager.h"
#include "services/KQMusicManager.h"
#include "services/KQSoundManager.h"
#include "services/KQVibrationsManager.h"
#include "ui/Velmo_GUIManager.h"

namespace {
void ButtonFeedback() {
    if (KQSoundManager* sounds = KQSoundManager::Instance.Get()) sounds->Play(SoundType::BUTTON);
    if (KQVibrationsManager* haptics = KQVibrationsManager::Instance.Get()) haptics->MediumImpact();
}

// Writes through the manager's one-argument overload; the overload without arguments reads the
// volume. Without a manager the change is dropped.
void SetSoundVolume(float value) {
    if (KQSoundManager* sounds = KQSoundManager::Instance.Get()) sounds->SOUND_VOLUME(value);
}

void SetMusicVolume(float value) {
    if (KQMusicManager* music = KQMusicManager::Instance.Get()) music->MUSIC_VOLUME(value);
}

void SetActive(const Ref<SceneObject>& object, bool value) {
    if (SceneObject* o = object.Get()) o->SetActive(value);
}

// Switches the image's whole object, so its children appear and vanish with it.
void SetActive(const Ref<UIImage>& image, bool value) {
    if (UIImage* i = image.Get()) i->Owner().SetActive(value);
}

// The smallest number of marks that Validate accepts.
constexpr size_t kQualityCount = 3;  // LOW, MEDIUM, HIGH
}  // namespace

// Refreshes on every activation, since the values may have changed while the screen was closed.
void VelmoScreen_Settings::OnEnable() {
    UpdateUI();
}

// Can be called at any time, as it reads the settings and changes only widgets. Each part is
// skipped when its manager or widget is missing, and those widgets keep their earlier look.
void VelmoScreen_Settings::UpdateUI() {
    KQSoundManager* sounds = KQSoundManager::Instance.Get();
    KQMusicManager* music = KQMusicManager::Instance.Get();
    if (sounds) {
        // Any volume above zero counts as on; the off sprite appears at exactly 0 or below.
        if (UIImage* image = button_sound.Get())
            image->sprite = sounds->SOUND_VOLUME() > 0.0f ? sprite_soundOn : sprite_soundOff;
        // Without notifying: a refresh shows the stored value and must not write it back.
        if (UISlider* slider = soundSlider.Get())
            slider->SetValueWithoutNotify(sounds->SOUND_VOLUME());
    }
    if (music) {
        if (UISlider* slider = musicSlider.Get())
            slider->SetValueWithoutNotify(music->MUSIC_VOLUME());
    }
    // Has to follow the slider updates above, because the fill is copied from the slider and not
    // from the manager.
    if (imageMusicProgress && musicSlider) imageMusicProgress->SetFillAmount(musicSlider->Value());
    if (imageSoundProgress && soundSlider) imageSoundProgress->SetFillAmount(soundSlider->Value());
    KQVibrationsManager* haptics = KQVibrationsManager::Instance.Get();
    // Both images are required, since they work as a pair: one shows while the other hides.
    if (haptics && image_vibrationOn && image_vibrationOff) {
        const bool on = haptics->IsVibrationEnabled();
        SetActive(image_vibrationOn, on);
        SetActive(image_vibrationOff, !on);
    }
    // Everything is cleared first so that the mark of an earlier quality does not stay lit beside
    // the new one.
    for (const Ref<SceneObject>& mark : controlHighlighters) SetActive(mark, false);
    for (const Ref<SceneObject>& mark : graphicsHighlighters) SetActive(mark, false);
    // The store reads any number outside 1..3 as HIGH, so the position is 0..2.
    const size_t quality =
        static_cast<size_t>(static_cast<int>(Velmo_AppDataManager::GRAPHICS_QUALITY()) - 1);
    // A stored 2 gives position 1, the second mark. The size check covers a scene with too few
    // marks, where nothing is lit.
    if (quality < graphicsHighlighters.size()) SetActive(graphicsHighlighters[quality], true);
    // Shows the name listed for the current language code. If no entry matches, the label keeps
    // its text.
    if (UIText* label = text_language.Get()) {
        StringTable& strings = StringTable::Get();
        for (const StringTable::Language& l : strings.Languages())
            if (l.code == strings.CurrentLanguage()) label->SetText(l.name);
    }
}

void VelmoScreen_Settings::SetValueOfMusic(float value) {
    SetMusicVolume(value);
    UpdateUI();
}

// May be bound to the slider itself: UpdateUI puts the value back without notifying, so this
// method is not called again by its own refresh.
void VelmoScreen_Settings::SetValueOfSound(float value) {
    SetSoundVolume(value);
    UpdateUI();
}

// Stores the volume without a refresh, so the icon and the fill follow at the next UpdateUI.
void VelmoScreen_Settings::Slider_SoundValueChanged(float value) {
    SetSoundVolume(value);
}

// Adds to the stored volume, not to the slider's position: 0.5 with a step of 0.1 asks for 0.6.
// UpdateUI then reads the volume back, so the widgets show what the manager kept.
void VelmoScreen_Settings::Button_SoundClicked_Plus(float volume) {
    if (KQSoundManager* sounds = KQSoundManager::Instance.Get())
        sounds->SOUND_VOLUME(sounds->SOUND_VOLUME() + volume);
    UpdateUI();
    ButtonFeedback();
}

// The step is passed as a positive number and subtracted here: 0.5 with 0.1 asks for 0.4. A
// negative step would raise the volume.
void VelmoScreen_Settings::Button_SoundClicked_Negtive(float volume) {
    if (KQSoundManager* sounds = KQSoundManager::Instance.Get())
        sounds->SOUND_VOLUME(sounds->SOUND_VOLUME() - volume);
    UpdateUI();
    ButtonFeedback();
}

// Works as its sound counterpart does, but has no on/off icon to change; the music slider and its
// fill show the result.
void VelmoScreen_Settings::Button_MusicClicked_Plus(float volume) {
    if (KQMusicManager* music = KQMusicManager::Instance.Get())
        music->MUSIC_VOLUME(music->MUSIC_VOLUME() + volume);
    UpdateUI();
    ButtonFeedback();
}

void VelmoScreen_Settings::Button_MusicClicked_Negtive(float volume) {
    if (KQMusicManager* music = KQMusicManager::Instance.Get())
        music->MUSIC_VOLUME(music->MUSIC_VOLUME() - volume);
    UpdateUI();
    ButtonFeedback();
}

// Toggles, so the same button can switch vibration off again; Button_VibrationOffClicked can only
// switch it off.
void VelmoScreen_Settings::Button_VibrationOnClicked() {
    if (KQVibrationsManager* haptics = KQVibrationsManager::Instance.Get())
        haptics->SetVibration(!haptics->IsVibrationEnabled());
    UpdateUI();
    // Comes after the switch, so the haptics service already holds the new setting when the tap
    // asks for an impact.
    ButtonFeedback();
}

void VelmoScreen_Settings::Button_VibrationOffClicked() {
    if (KQVibrationsManager* haptics = KQVibrationsManager::Instance.Get())
        haptics->SetVibration(false);
    UpdateUI();
    ButtonFeedback();
}

void VelmoScreen_Settings::Button_LanguageClicked() {
    StringTable& strings = StringTable::Get();
    const std::vector<StringTable::Language>& languages = strings.Languages();
    // An empty list would make the remainder below divide by zero.
    if (!languages.empty()) {
        size_t at = 0;
        while (at < languages.size() && languages[at].code != strings.CurrentLanguage()) ++at;
        // Steps to the next language and wraps round: with three, position 2 gives 3 % 3 = 0, the
        // first. If the current code is not in the list, the search ends at 3 and 4 % 3 = 1 picks
        // the second.
        strings.SetLanguage(languages[(at + 1) % languages.size()].code);
    }
    // The label is refreshed after the switch, as it looks up the table's current language.
    UpdateUI();
    ButtonFeedback();
}

void VelmoScreen_Settings::Button_PrivacyClicked() {
    // Review mode: the privacy screen offers Close instead of Accept until the app restarts.
    if (Velmo_AppDataManager* appData = Velmo_AppDataManager::Instance.Get())
        appData->isPrivacyAccept = false;
    // Feedback comes before the link opens, because the browser may take the foreground.
    ButtonFeedback();
    Application::OpenURL(privacyPolicyLink);
}

void VelmoScreen_Settings::Button_MoreGameClicked() {
    ButtonFeedback();
    Application::OpenURL(developerPageLink);
}

// Steps back to the screen beneath. Nothing needs saving here, as the handlers have already passed
// each change on.
void VelmoScreen_Settings::Button_CloseClicked() {
    if (Velmo_GUIManager* gui = Velmo_GUIManager::Instance.Get()) gui->Back();
    ButtonFeedback();
}

void VelmoScreen_Settings::Button_ControlsClicked() {
    ButtonFeedback();
    if (Velmo_GUIManager* gui = Velmo_GUIManager::Instance.Get())
        gui->OpenScreenExplicitly(VelmoScreenName::Controls);
}

void VelmoScreen_Settings::Button_AccessibilityClicked() {
    ButtonFeedback();
    if (Velmo_GUIManager* gui = Velmo_GUIManager::Instance.Get())
        gui->OpenScreenExplicitly(VelmoScreenName::Accessibility);
}

// Runs the base checks first, then reports too few marks at the field's own path. Two marks give
// an error; three or more pass.
void VelmoScreen_Settings::Validate(LoadContext& ctx, const std::string& jsonPath) const {
    VelmoScreen::Validate(ctx, jsonPath);
    if (graphicsHighlighters.size() < kQualityCount)
        ctx.Error(jsonPath + "/fields/graphicsHighlighters",
                  "expected a mark for each graphics quality (LOW, MEDIUM, HIGH), got " +
                      std::to_string(graphicsHighlighters.size()));
}

void VelmoScreen_Settings::Reflect(TypeBuilder<VelmoScreen_Settings>& t) {
    using S = VelmoScreen_Settings;
    // Controls and Accessibility are declared as needed since their buttons open them by name. The
    // privacy button has no such entry: it opens a link, not a screen.
    t.Inherit("VelmoScreen")
        .Field("titleName", &S::titleName)
        .Field("musicSlider", &S::musicSlider)
        .Field("soundSlider", &S::soundSlider)
        .Field("button_sound", &S::button_sound)
        .Field("button_vibration", &S::button_vibration)
        .Field("image_vibrationOff", &S::image_vibrationOff)
        .Field("image_vibrationOn", &S::image_vibrationOn)
        .Field("sprite_soundOn", &S::sprite_soundOn)
        .Field("sprite_soundOff", &S::sprite_soundOff)
        .Field("sprite_vibrationOn", &S::sprite_vibrationOn)
        .Field("sprite_vibrationOff", &S::sprite_vibrationOff)
        .Field("imageMusicProgress", &S::imageMusicProgress)
        .Field("imageSoundProgress", &S::imageSoundProgress)
        .Field("controlHighlighters", &S::controlHighlighters)
        .Field("graphicsHighlighters", &S::graphicsHighlighters)
        .Field("text_language", &S::text_language)
        .Field("privacyPolicyLink", &S::privacyPolicyLink)
        .Field("developerPageLink", &S::developerPageLink)
        .Op("Button_LanguageClicked", &S::Button_LanguageClicked)
        .Op("SetValueOfMusic", &S::SetValueOfMusic)
        .Op("SetValueOfSound", &S::SetValueOfSound)
        .Op("Slider_SoundValueChanged", &S::Slider_SoundValueChanged)
        .Op("Button_SoundClicked_Plus", &S::Button_SoundClicked_Plus)
        .Op("Button_SoundClicked_Negtive", &S::Button_SoundClicked_Negtive)
        .Op("Button_MusicClicked_Plus", &S::Button_MusicClicked_Plus)
        .Op("Button_MusicClicked_Negtive", &S::Button_MusicClicked_Negtive)
        .Op("Button_VibrationOnClicked", &S::Button_VibrationOnClicked)
        .Op("Button_VibrationOffClicked", &S::Button_VibrationOffClicked)
        .Op("Button_PrivacyClicked", &S::Button_PrivacyClicked)
        .Op("Button_MoreGameClicked", &S::Button_MoreGameClicked)
        .Op("Button_CloseClicked", &S::Button_CloseClicked)
        .Op("Button_ControlsClicked", &S::Button_ControlsClicked)
        .Needs(kScreenNeed, VelmoScreenNameText(VelmoScreenName::Controls))
        .Op("Button_AccessibilityClicked", &S::Button_AccessibilityClicked)
        .Needs(kScreenNeed, VelmoScreenNameText(VelmoScreenName::Accessibility));
}

VELMO_REGISTER_COMPONENT(VelmoScreen_Settings);
