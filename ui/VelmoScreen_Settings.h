#pragma once
// The settings screen: music and sound volume (sliders, plus and minus
// buttons, fill images), the vibration switch, the stored graphics quality
// (a display: the quality is chosen once for the device), the language (a
// button with its name that goes on to the next one), the Controls and
// Accessibility pages, the privacy-policy and more-games links and Close. It keeps no settings of
// its own: every refresh reads the sound, music and haptics managers and the
// app data store, and every change is written there at once.

#include <string>
#include <vector>

#include "platform/scene/Component.h"
#include "ui/VelmoScreen.h"

class SceneObject;
class UIImage;
class UISlider;
class UIText;
template <typename T>
class TypeBuilder;

class VelmoScreen_Settings : public VelmoScreen {
public:
    std::string titleName;
    Ref<UISlider> musicSlider;
    Ref<UISlider> soundSlider;
    Ref<UIImage> button_sound;
    Ref<UIImage> button_vibration;
    Ref<UIImage> image_vibrationOff;
    Ref<UIImage> image_vibrationOn;
    std::string sprite_soundOn;
    std::string sprite_soundOff;
    std::string sprite_vibrationOn;
    std::string sprite_vibrationOff;
    Ref<UIImage> imageMusicProgress;
    Ref<UIImage> imageSoundProgress;
    std::vector<Ref<SceneObject>> controlHighlighters;
    // One mark per graphics quality: LOW, MEDIUM, HIGH.
    std::vector<Ref<SceneObject>> graphicsHighlighters;
    Ref<UIText> text_language;  // the language's name, as its speakers write it
    // Where the two links lead; settings of the scene.
    std::string privacyPolicyLink = "https://velmo.example/privacy-policy";
    std::string developerPageLink = "market://dev?id=Velmo";

    void OnEnable() override;

    void SetValueOfMusic(float value);
    void SetValueOfSound(float value);
    void Slider_SoundValueChanged(float value);
    // `volume`: the step bound with the button in scene data.
    void Button_SoundClicked_Plus(float volume);
    void Button_SoundClicked_Negtive(float volume);
    void Button_MusicClicked_Plus(float volume);
    void Button_MusicClicked_Negtive(float volume);
    void Button_VibrationOnClicked();
    void Button_VibrationOffClicked();
    // The next shipped language, at once for every text, and stored.
    void Button_LanguageClicked();
    void Button_PrivacyClicked();
    void Button_MoreGameClicked();
    void Button_CloseClicked();
    // The two pages of further settings, over this screen.
    void Button_ControlsClicked();
    void Button_AccessibilityClicked();

    // Reports a graphics mark list too short for the highest quality.
    void Validate(LoadContext& ctx, const std::string& jsonPath) const override;

    static void Reflect(TypeBuilder<VelmoScreen_Settings>& t);

private:
    void UpdateUI();
};
