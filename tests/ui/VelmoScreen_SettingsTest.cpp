// The settings screen: what a refresh shows, the volume and vibration
// controls, the links and Close, each with its feedback in order.

#include <gtest/gtest.h>

#include "platform/core/PreferenceStore.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UISlider.h"
#include "progress/Velmo_AppDataManager.h"
#include "services/KQMusicManager.h"
#include "services/KQSoundManager.h"
#include "ui/MenuRig.h"
#include "ui/VelmoScreen_PrivacyPolicy.h"
#include "ui/VelmoScreen_Settings.h"
#include "ui/Velmo_GUIManager.h"

namespace {

using json = nlohmann::json;
using Strings = std::vector<std::string>;

// Checks that the settings screen shows the stored values and that its controls write them back.
// Settings builds the screen with its sliders, buttons, icons and quality marks, and Scene places
// it beside the main, privacy and age screens. Open loads a scene, brings up the settings and
// clears the log, after which a test clicks or drags and compares the volume in the sound or music
// manager with the slider, the fill and the sprite. Tests that need stored preferences or links in
// place before loading create their own rig.
const char* kSettings = "VelmoScreen_Settings";
// What a click logs when its sound and haptic both happen, in that order.
const Strings kFeedback{"sound:click", "haptic:MediumImpact"};

// The call carries no argument of its own, so the operation receives the slider's new value:
// dragging to 0.4 sets the volume to 0.4.
json Slider(const std::string& name, const char* op) {
    json call = {{"target", "Settings"}, {"component", kSettings}, {"op", op}};
    return {{"name", name},
            {"components",
             json::array({{{"type", "UISlider"}, {"fields", {{"onValueChanged", {call}}}}}})}};
}

// The number of quality marks can be varied to build a scene that is refused, and the extra fields
// let a test supply its own links.
json Settings(int graphicsMarks = 3, json extra = json::object()) {
    auto button = [](const char* name, const char* op, json arg = nullptr) {
        return MenuRig::Button(name, "Settings", kSettings, op, arg);
    };
    json marks = json::array(), markPaths = json::array();
    // G0, G1 and so on become children and paths in the same order, so the position in the list is
    // the position of the mark.
    for (int i = 0; i < graphicsMarks; ++i) {
        marks.push_back({{"name", "G" + std::to_string(i)}});
        markPaths.push_back("Settings/Content/G" + std::to_string(i));
    }
    marks.push_back({{"name", "C0"}});
    marks.push_back({{"name", "C1"}});
    json fields = {{"musicSlider", "Settings/Content/MusicSlider"},
                   {"soundSlider", "Settings/Content/SoundSlider"},
                   {"button_sound", "Settings/Content/SoundIcon"},
                   {"image_vibrationOn", "Settings/Content/VibrationOn"},
                   {"image_vibrationOff", "Settings/Content/VibrationOff"},
                   {"sprite_soundOn", "sound_on"},
                   {"sprite_soundOff", "sound_off"},
                   {"imageMusicProgress", "Settings/Content/MusicFill"},
                   {"imageSoundProgress", "Settings/Content/SoundFill"},
                   {"controlHighlighters", {"Settings/Content/C0", "Settings/Content/C1"}},
                   {"graphicsHighlighters", markPaths}};
    // Merged last, so an extra field with the same name as one above replaces it.
    fields.update(extra);
    // The fill images start at 0, so the 1.0 a test finds later must have been written by the
    // screen. The step buttons pass 0.25, which makes four presses the way from full volume to
    // silence.
    json children = json::array(
        {Slider("MusicSlider", "SetValueOfMusic"), Slider("SoundSlider", "SetValueOfSound"),
         MenuRig::Image("SoundIcon"), MenuRig::Image("VibrationOn"), MenuRig::Image("VibrationOff"),
         MenuRig::Image("MusicFill", true, {{"type", "Filled"}, {"fillAmount", 0}}),
         MenuRig::Image("SoundFill", true, {{"type", "Filled"}, {"fillAmount", 0}}),
         button("SoundMinus", "Button_SoundClicked_Negtive", 0.25),
         button("SoundPlus", "Button_SoundClicked_Plus", 0.25),
         button("MusicMinus", "Button_MusicClicked_Negtive", 0.25),
         button("MusicPlus", "Button_MusicClicked_Plus", 0.25),
         button("Vibration", "Button_VibrationOnClicked"),
         button("VibrationOffButton", "Button_VibrationOffClicked"),
         button("Privacy", "Button_PrivacyClicked"), button("MoreGames", "Button_MoreGameClicked"),
         button("Close", "Button_CloseClicked")});
    for (const json& m : marks) children.push_back(m);
    return MenuRig::Screen("Settings", kSettings, "Settings", true, false, fields, children);
}

json Scene(json settings = Settings()) {
    json privacy = MenuRig::Screen(
        "Privacy", "VelmoScreen_Plain", "PrivacyPolicy", true, false, json::object(),
        json::array(
            {MenuRig::Button("Accept", "Privacy", "VelmoScreen_PrivacyPolicy", "Button_Back"),
             MenuRig::Button("Close", "Privacy", "VelmoScreen_PrivacyPolicy", "Button_Back")}));
    // Added to the Privacy object itself, since its two buttons look there for the component that
    // handles Button_Back.
    privacy["components"].push_back({{"type", "VelmoScreen_PrivacyPolicy"},
                                     {"fields",
                                      {{"button_Accept", "Privacy/Content/Accept"},
                                       {"button_Close", "Privacy/Content/Close"}}}});
    return json::array({MenuRig::Screen("Main", "VelmoScreen_Plain", "Main", true, true), settings,
                        privacy, MenuRig::Screen("Age", "VelmoScreen_Plain", "AgeChecker", true)});
}

class VelmoScreen_SettingsTest : public ::testing::Test {
protected:
    // Called by each test and not from SetUp, so that the content error test can begin without a
    // loaded scene. The events of loading and opening are dropped at the end.
    void Open(json scene = Scene()) {
        rig.Load(scene);
        rig.gui().OpenScreenExplicitly(VelmoScreenName::Settings);
        rig.Events();
    }
    bool Active(const std::string& child) {
        return rig.At("Settings/Content/" + child).ActiveSelf();
    }
    float Fill(const std::string& child) {
        return rig.At("Settings/Content/" + child).GetComponent<UIImage>()->FillAmount();
    }
    UISlider& SliderAt(const std::string& child) {
        return *rig.At("Settings/Content/" + child).GetComponent<UISlider>();
    }
    std::string SoundSprite() {
        return rig.At("Settings/Content/SoundIcon").GetComponent<UIImage>()->sprite;
    }
    float SoundVolume() { return rig.sounds->SOUND_VOLUME(); }
    float MusicVolume() { return rig.music->MUSIC_VOLUME(); }

    MenuRig rig;
};

}  // namespace

// No preference is set here, so these are the defaults: both volumes at 1.0, vibration on, and the
// third quality mark, G2, lit.
TEST_F(VelmoScreen_SettingsTest, FreshInstallShowsFullVolumesVibrationOnAndHighQuality) {
    Open();
    EXPECT_EQ(SliderAt("SoundSlider").Value(), 1.0f);
    EXPECT_EQ(SliderAt("MusicSlider").Value(), 1.0f);
    EXPECT_EQ(Fill("SoundFill"), 1.0f);
    EXPECT_EQ(Fill("MusicFill"), 1.0f);
    EXPECT_EQ(SoundSprite(), "sound_on");
    EXPECT_TRUE(Active("VibrationOn"));
    EXPECT_FALSE(Active("VibrationOff"));
    EXPECT_FALSE(Active("G0"));
    EXPECT_FALSE(Active("G1"));
    EXPECT_TRUE(Active("G2"));
    EXPECT_FALSE(Active("C0"));
    EXPECT_FALSE(Active("C1"));
    // Nothing was written by showing it.
    EXPECT_FALSE(rig.world.engine().Prefs().HasKey("SOUND_VOLUME"));
}

TEST_F(VelmoScreen_SettingsTest, SoundMinusStepsDownToZeroAndStaysThere) {
    Open();
    // Starting from 1.0, the fourth press reaches 0 and the fifth has to stay there instead of
    // going to -0.25. The icon changes only at 0; at 0.25 it still shows sound on.
    for (float expected : {0.75f, 0.5f, 0.25f, 0.0f, 0.0f}) {
        SCOPED_TRACE(expected);
        rig.Click("Settings/Content/SoundMinus");
        EXPECT_FLOAT_EQ(SoundVolume(), expected);
        EXPECT_FLOAT_EQ(SliderAt("SoundSlider").Value(), expected);
        EXPECT_FLOAT_EQ(Fill("SoundFill"), expected);
        EXPECT_EQ(SoundSprite(), expected > 0.0f ? "sound_on" : "sound_off");
        // The click itself plays at the volume just set.
        EXPECT_FLOAT_EQ(rig.LastSoundGain(), expected);
        // The click is logged even at volume 0: it is still played, with a gain of zero.
        EXPECT_EQ(rig.Events(), kFeedback);
    }
    // One step up from 0 gives exactly 0.25, so the extra press at the bottom left no hidden debt.
    // The music volume has stayed at 1.0 throughout.
    rig.Click("Settings/Content/SoundPlus");
    EXPECT_FLOAT_EQ(SoundVolume(), 0.25f);
    EXPECT_EQ(SoundSprite(), "sound_on");
    EXPECT_FLOAT_EQ(MusicVolume(), 1.0f);
}

TEST_F(VelmoScreen_SettingsTest, MusicButtonsStepWithinRange) {
    Open();
    // Already at full volume, so this press changes nothing. Had it gone to 1.25, the two steps
    // down would end at 0.75 and not at 0.5.
    rig.Click("Settings/Content/MusicPlus");
    EXPECT_FLOAT_EQ(MusicVolume(), 1.0f);
    rig.Click("Settings/Content/MusicMinus");
    rig.Click("Settings/Content/MusicMinus");
    EXPECT_FLOAT_EQ(MusicVolume(), 0.5f);
    EXPECT_FLOAT_EQ(SliderAt("MusicSlider").Value(), 0.5f);
    EXPECT_FLOAT_EQ(Fill("MusicFill"), 0.5f);
    EXPECT_FLOAT_EQ(SoundVolume(), 1.0f);
    // Three presses give three pairs, so the first one gets its feedback although the volume could
    // not rise.
    EXPECT_EQ(rig.Events(), (Strings{"sound:click", "haptic:MediumImpact", "sound:click",
                                     "haptic:MediumImpact", "sound:click", "haptic:MediumImpact"}));
}

TEST_F(VelmoScreen_SettingsTest, SlidersWriteTheVolumes) {
    Open();
    SliderAt("SoundSlider").SetValue(0.4f);
    SliderAt("MusicSlider").SetValue(0.3f);
    EXPECT_FLOAT_EQ(SoundVolume(), 0.4f);
    EXPECT_FLOAT_EQ(MusicVolume(), 0.3f);
    EXPECT_FLOAT_EQ(Fill("SoundFill"), 0.4f);
    EXPECT_FLOAT_EQ(Fill("MusicFill"), 0.3f);
    // Moving a slider refreshes the screen but gives no click and no haptic, unlike the step
    // buttons.
    EXPECT_TRUE(rig.Events().empty());

    // The plain sound setter stores without a refresh.
    rig.At("Settings").GetComponent<VelmoScreen_Settings>()->Slider_SoundValueChanged(0.0f);
    // The volume is now 0 while the icon and the 0.4 fill still show the earlier state, because
    // nothing has refreshed the screen since.
    EXPECT_FLOAT_EQ(SoundVolume(), 0.0f);
    EXPECT_EQ(SoundSprite(), "sound_on");
    EXPECT_FLOAT_EQ(Fill("SoundFill"), 0.4f);
}

TEST_F(VelmoScreen_SettingsTest, VibrationTogglesAndOffStaysOff) {
    Open();
    rig.Click("Settings/Content/Vibration");
    // With -1 as the fallback, a 0 here means that the choice was really stored.
    EXPECT_EQ(rig.world.engine().Prefs().GetInt("IsVibrationEnabled", -1), 0);
    EXPECT_FALSE(Active("VibrationOn"));
    EXPECT_TRUE(Active("VibrationOff"));
    EXPECT_EQ(rig.Events(), (Strings{"sound:click"}));  // haptics just went off

    rig.Click("Settings/Content/Vibration");
    EXPECT_TRUE(Active("VibrationOn"));
    EXPECT_FALSE(Active("VibrationOff"));
    // The switch is stored before the feedback runs, so turning vibration on is felt at once, just
    // as turning it off is not.
    EXPECT_EQ(rig.Events(), kFeedback);

    // Vibration is on at this point. The first press turns it off and the second leaves it off,
    // which sets this button apart from the toggle used above.
    rig.Click("Settings/Content/VibrationOffButton");
    rig.Click("Settings/Content/VibrationOffButton");
    EXPECT_EQ(rig.world.engine().Prefs().GetInt("IsVibrationEnabled", -1), 0);
    EXPECT_TRUE(Active("VibrationOff"));
    EXPECT_EQ(rig.Events(), (Strings{"sound:click", "sound:click"}));
}

// The order differs by button: the links give their feedback before the page opens, while Close
// changes the screen first. Each case has its own rig, so the log holds a single click.
TEST(VelmoScreen_SettingsButtons, LinksAndCloseGiveTheirFeedbackInOrder) {
    const struct {
        const char* button;
        Strings events;
    } cases[] = {
        {"Privacy", {"sound:click", "haptic:MediumImpact", "url:https://example.org/privacy"}},
        {"MoreGames", {"sound:click", "haptic:MediumImpact", "url:market://dev?id=Example"}},
        {"Close", {"show:Main", "sound:click", "haptic:MediumImpact"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        MenuRig fresh;
        fresh.Load(Scene(Settings(3, {{"privacyPolicyLink", "https://example.org/privacy"},
                                      {"developerPageLink", "market://dev?id=Example"}})));
        fresh.gui().OpenScreenExplicitly(VelmoScreenName::Settings);
        fresh.Events();
        fresh.Click(std::string("Settings/Content/") + c.button);
        EXPECT_EQ(fresh.Events(), c.events);
    }
}

TEST_F(VelmoScreen_SettingsTest, PrivacyLinkSwitchesTheConsentScreenToClose) {
    Open();
    rig.Click("Settings/Content/Privacy");
    // The settings button opens a web page and not the privacy screen, but it clears the same
    // flag, which the screen reads on its next visits.
    EXPECT_FALSE(rig.appData->isPrivacyAccept);
    ASSERT_EQ(rig.world.platform().openedUrls.size(), 1u);
    EXPECT_EQ(rig.world.platform().openedUrls[0].rfind("https://", 0), 0u);  // the default page
    rig.Click("Settings/Content/Close");
    // Two visits, because the flag must last beyond the first one.
    for (int visit = 0; visit < 2; ++visit) {
        rig.gui().OpenScreenExplicitly(VelmoScreenName::PrivacyPolicy);
        EXPECT_FALSE(rig.At("Privacy/Content/Accept").ActiveSelf());
        EXPECT_TRUE(rig.At("Privacy/Content/Close").ActiveSelf());
        rig.gui().Back();
    }
}

// Stored qualities count from 1 and marks from 0, so a stored 2 lights G1. The stored 7 has no
// mark of its own and lights G2, the same as 3.
TEST(VelmoScreen_SettingsQuality, StoredGraphicsQualityPicksItsMark) {
    const struct {
        int stored;
        int mark;
    } cases[] = {{1, 0}, {2, 1}, {3, 2}, {7, 2}};  // a number out of range reads as HIGH
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        MenuRig fresh;
        // Written before the load, so the value is there however early the screen reads it.
        fresh.world.engine().Prefs().SetInt("GRAPHICS_QUALITY", c.stored);
        fresh.Load(Scene());
        fresh.gui().OpenScreenExplicitly(VelmoScreenName::Settings);
        // All three marks are checked each time, so a second one left lit would fail too.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(fresh.At("Settings/Content/G" + std::to_string(i)).ActiveSelf(), i == c.mark);
    }
}

TEST_F(VelmoScreen_SettingsTest, TooFewGraphicsMarksAreAContentError) {
    // Only G0 and G1 are listed here, one fewer than the three qualities need, so the load has to
    // be refused and not left to fail when the third mark is wanted.
    rig.world.WriteScene("Broken", json{{"objects", Scene(Settings(2))}}.dump());
    std::vector<ContentError> errors;
    EXPECT_FALSE(rig.world.LoadScene("Broken", &errors));
    // Stops the test here if the list is empty, since the next check reads its first entry.
    ASSERT_FALSE(errors.empty());
    // Looks for the field's name and not the full text, so the message may be reworded as long as
    // it still says which field is at fault.
    EXPECT_NE(errors[0].ToString().find("graphicsHighlighters"), std::string::npos)
        << errors[0].ToString();
}
