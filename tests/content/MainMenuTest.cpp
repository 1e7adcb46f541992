// The shipped menu scene: it loads and passes the content check; a fresh
// store starts at the privacy consent and the buttons lead through the age
// check to the main menu; later starts open the main menu; Play loads the
// gameplay scene half a second later; no button path here steps back off the
// bottom of the screen stack. Buttons are pressed as a player would, through
// hit-testing.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "TestWorld.h"
#include "VelmoRun.h"
#include "WasmSkip.h"
#include "ads/AdmobImplementation.h"
#include "ads/AdsManager.h"
#include "ads/UnityAdsImplementation.h"
#include "app/autoplay/MenuPilot.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/PreferenceStore.h"
#include "platform/input/Input.h"
#include "platform/scene/Engine.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImage.h"
#include "progress/Velmo_AppDataManager.h"
#include "progress/Velmo_LevelsManager.h"
#include "services/KQMusicManager.h"
#include "services/KQQualityLevelController.h"
#include "services/KQSceneTransitioner.h"
#include "services/KQSoundManager.h"
#include "services/KQVibrationsManager.h"
#include "ui/KQRateManager.h"
#include "ui/VelmoScreen_Main.h"
#include "ui/Velmo_BottomBar.h"
#include "ui/Velmo_GUIManager.h"
#include "ui/Velmo_TopBar.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// A test world whose content folder holds the shipped menu scene, its
// prefabs and the sounds, and a stand-in for the gameplay scene.
class Menu {
public:
    Menu() {
        const fs::path shipped = VELMO_CONTENT_DIR;
        const fs::path content = world.Dir() / "content";
        fs::copy(shipped / "prefabs", content / "prefabs", fs::copy_options::recursive);
        fs::copy(shipped / "sounds", content / "sounds", fs::copy_options::recursive);
        fs::copy_file(shipped / "scenes" / "MainMenu.json", content / "scenes" / "MainMenu.json");
        world.WriteScene("GamePlay", R"({"objects": [{"name": "GameplayStandIn"}]})");
        KQSceneTransitioner::isFirstTime = true;
    }

    json SceneJson() {
        std::ifstream in(world.Dir() / "content" / "scenes" / "MainMenu.json");
        return json::parse(in);
    }
    void WriteSceneJson(const json& scene) { world.WriteScene("MainMenu", scene.dump()); }

    // Loads the menu scene and runs its first frame; the errors, if any.
    std::vector<ContentError> Load() {
        std::vector<ContentError> errors;
        world.LoadScene("MainMenu", &errors);
        world.Frames(1);
        return errors;
    }
    // A new run of the game on the same store.
    void Restart() {
        world.Restart();
        KQSceneTransitioner::isFirstTime = true;
    }

    Velmo_GUIManager& Gui() {
        Velmo_GUIManager* gui = Velmo_GUIManager::Instance.Get();
        if (!gui) std::abort();
        return *gui;
    }
    // The current screen by name, readable in a failure.
    std::string Current() { return VelmoScreenNameText(Gui().currentScreenName()); }
    // Presses the on-screen button that calls `op` and runs a frame.
    bool Press(const std::string& op) {
        const bool pressed = MenuPilot::Press(op);
        world.Frames(1);
        return pressed;
    }
    int Quits() { return world.platform().quitCount; }
    // `velmo --check-content` on this world's content folder: its exit status
    // (-1 when it could not run) and, in `out`, what it printed.
    int CheckContent(std::string& out) {
        const VelmoRun run =
            RunVelmo("--check-content --content " + (world.Dir() / "content").string());
        out += run.out;
        return run.status;
    }

    TestWorld world{TestWorld::Options{false, 1.0 / 64}};
};

std::string Describe(const std::vector<ContentError>& errors) {
    std::string out;
    for (const ContentError& e : errors) out += e.ToString() + "\n";
    return out;
}

TEST(MainMenuScene, LoadsWithEveryAppWideManagerAndPassesTheContentCheck) {
    Menu menu;
    const std::vector<ContentError> errors = menu.Load();
    ASSERT_TRUE(errors.empty()) << Describe(errors);

    ASSERT_TRUE(Velmo_AppDataManager::Instance);
    EXPECT_EQ(Velmo_AppDataManager::Instance->currentGameMode, LevelType::EASY);
    EXPECT_TRUE(Velmo_AppDataManager::Instance->isPrivacyAccept);
    EXPECT_TRUE(KQVibrationsManager::Instance);
    EXPECT_TRUE(KQQualityLevelController::Instance);
    EXPECT_TRUE(KQRateManager::Instance);
    EXPECT_TRUE(KQSceneTransitioner::Instance);
    EXPECT_TRUE(Velmo_TopBar::Instance);
    EXPECT_TRUE(Velmo_BottomBar::Instance);

    // The easy levels in whole seconds (the level test checks their curve); a hard and a free list.
    Velmo_LevelsManager* levels = Velmo_LevelsManager::Instance.Get();
    ASSERT_TRUE(levels);
    ASSERT_GE(levels->easyLevels.Count(), 10);
    EXPECT_GT(levels->hardLevels.Count(), 0);
    EXPECT_GT(levels->freeLevels.Count(), 0);
    for (int i = 0; i < levels->easyLevels.Count(); ++i) {
        const float t = levels->easyLevels.At(i)->levelTime;
        EXPECT_EQ(t, static_cast<float>(static_cast<int>(t))) << "whole seconds, level " << i + 1;
    }

    // A sound entry with a clip for each kind 1 to 10.
    KQSoundManager* sounds = KQSoundManager::Instance.Get();
    ASSERT_TRUE(sounds);
    for (int kind = 1; kind <= 10; ++kind) {
        bool found = false;
        for (const KQSound& s : sounds->sounds)
            found = found || (static_cast<int>(s.type) == kind && !s.clips.empty() && s.clips[0]);
        EXPECT_TRUE(found) << "kind " << kind;
    }

    // The music loops on its own source and plays from the start.
    KQMusicManager* music = KQMusicManager::Instance.Get();
    ASSERT_TRUE(music && music->audioSource);
    EXPECT_TRUE(music->audioSource->Loop());
    ASSERT_TRUE(music->audioSource->Clip());
    EXPECT_EQ(music->audioSource->Clip()->Name(), "music_loop");
    EXPECT_TRUE(music->audioSource->IsPlaying());

    // Both adapters beside the ad manager, whose start date has passed.
    AdsManager* ads = AdsManager::Instance.Get();
    ASSERT_TRUE(ads);
    EXPECT_TRUE(ads->Owner().GetComponent<AdmobImplementation>());
    EXPECT_TRUE(ads->Owner().GetComponent<UnityAdsImplementation>());
    EXPECT_TRUE(ads->IsAdsDate());

    // The same folder through the command line's content check.
    VELMO_SKIP_IN_WASM(kWasmNoProcesses);
    std::string out;
    EXPECT_EQ(menu.CheckContent(out), 0) << out;
    EXPECT_NE(out.find("ok    " + (menu.world.Dir() / "content/scenes/MainMenu.json").string()),
              std::string::npos)
        << out;
}

TEST(MainMenuScene, AMisauthoredAgeCheckIsAContentErrorWithItsPlace) {
    struct Case {
        const char* what;
        void (*edit)(json& ageCheck);
        std::string place;
        const char* text;
    } cases[] = {
        {"object authored inactive", [](json& a) { a["active"] = false; }, "/components/0",
         "must be authored active"},
        {"leads on to itself",
         [](json& a) { a["components"][0]["fields"]["nextScreen"] = "AgeChecker"; },
         "/components/0/fields/nextScreen", "other than None and its own name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Menu menu;
        json scene = menu.SceneJson();
        json& canvas = scene["objects"][1];
        size_t index = 0;
        while (canvas["children"][index].value("name", "") != "AgeCheck") ++index;
        c.edit(canvas["children"][index]);
        menu.WriteSceneJson(scene);
        std::vector<ContentError> errors;
        EXPECT_FALSE(menu.world.LoadScene("MainMenu", &errors));
        ASSERT_EQ(errors.size(), 1u) << Describe(errors);
        EXPECT_NE(errors[0].file.find("MainMenu.json"), std::string::npos);
        EXPECT_EQ(errors[0].jsonPath, "/objects/1/children/" + std::to_string(index) + c.place);
        EXPECT_NE(errors[0].message.find(c.text), std::string::npos) << errors[0].message;
    }
}

TEST(MainMenuScene, AScreenOpenedByNameThatNoScreenCarriesFailsTheContentCheckAtEachOpener) {
    struct Case {
        const char* screen;            // the canvas child taken away
        const char* name;              // the screen name it carried
        std::vector<std::string> who;  // an opener that must be named for each
    } cases[] = {
        {"Settings",
         "Settings",
         {"VelmoScreen_Main.Button_SettingClicked", "Velmo_TopBar.Button_SettingsClicked"}},
        {"AgeCheck", "AgeChecker", {"VelmoScreen_PrivacyPolicy.Button_Back"}},
        {"Rating", "RatingPopUp", {"KQRateButton.Button_RateClicked"}},
        {"Privacy", "PrivacyPolicy", {"VelmoScreen_Main.Button_PrivacyPolicyClicked"}},
        {"Controls", "Controls", {"VelmoScreen_Settings.Button_ControlsClicked"}},
        {"Accessibility", "Accessibility", {"VelmoScreen_Settings.Button_AccessibilityClicked"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        Menu menu;
        json scene = menu.SceneJson();
        json& children = scene["objects"][1]["children"];
        size_t index = 0;
        while (children[index].value("name", "") != c.screen) ++index;
        children.erase(index);
        menu.WriteSceneJson(scene);
        std::vector<ContentError> errors;
        EXPECT_FALSE(menu.world.LoadScene("MainMenu", &errors));
        const std::string all = Describe(errors);
        for (const ContentError& e : errors) {
            EXPECT_NE(e.file.find("MainMenu.json"), std::string::npos);
            EXPECT_NE(e.jsonPath.find("/components/"), std::string::npos) << e.ToString();
        }
        for (const std::string& who : c.who)
            EXPECT_NE(all.find(who + " opens the screen '" + c.name +
                               "' by name, but no screen in this file carries that name"),
                      std::string::npos)
                << all;
    }

    // The command line's check says so and fails.
    VELMO_SKIP_IN_WASM(kWasmNoProcesses);
    Menu menu;
    json scene = menu.SceneJson();
    scene["objects"][1]["children"].erase(6);  // the rating prompt
    menu.WriteSceneJson(scene);
    std::string out;
    EXPECT_EQ(menu.CheckContent(out), 1) << out;
    EXPECT_NE(out.find("FAIL  " + (menu.world.Dir() / "content/scenes/MainMenu.json").string()),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("KQRateButton.Button_RateClicked opens the screen 'RatingPopUp'"),
              std::string::npos)
        << out;
}

TEST(MainMenuScene, AFreshStoreStartsAtTheConsentAndLeadsThroughTheAgeCheckToTheMenu) {
    Menu menu;
    ASSERT_TRUE(menu.Load().empty());
    EXPECT_EQ(menu.Current(), "PrivacyPolicy");
    EXPECT_EQ(menu.Gui().StackDepth(), 1);
    EXPECT_EQ(menu.world.engine().Prefs().GetInt("PRIVACY_POLICY_ID", 0), 1);
    // Consent mode: Accept is offered, Close is not; the policy's page is a tap
    // away and the corner's close leaves the screen as Accept does.
    UIButton* offered = MenuPilot::FindButtonCalling("Button_Back");
    ASSERT_TRUE(offered);
    EXPECT_EQ(offered->Owner().name, "Accept");
    EXPECT_FALSE(menu.world.FindPath("Canvas/Privacy/Content/Panel/Close")->ActiveSelf());
    EXPECT_TRUE(menu.world.FindPath("Canvas/Privacy/Content/Panel/Dismiss")->ActiveInHierarchy());
    ASSERT_TRUE(menu.Press("Button_PrivacyPolicyLinkClicked"));
    EXPECT_EQ(menu.world.platform().openedUrls,
              std::vector<std::string>{"https://velmo.example.com/privacy"});
    EXPECT_EQ(menu.Current(), "PrivacyPolicy") << "reading the policy leaves the choice open";
    // The main menu's Play is hidden under the consent.
    EXPECT_FALSE(MenuPilot::Press("Button_PlayClicked"));

    ASSERT_TRUE(menu.Press("Button_Back"));
    EXPECT_EQ(menu.Current(), "AgeChecker");
    ASSERT_TRUE(menu.Press("Button_AgeConfirmClicked"));
    EXPECT_EQ(menu.Current(), "Main");
    EXPECT_FALSE(Velmo_AppDataManager::AgeShow());
    EXPECT_EQ(menu.Quits(), 0);

    // The next run opens the main menu straight away, at the bottom of the stack.
    menu.Restart();
    ASSERT_TRUE(menu.Load().empty());
    EXPECT_EQ(menu.Current(), "Main");
    EXPECT_EQ(menu.Gui().StackDepth(), 1);
    EXPECT_TRUE(MenuPilot::FindButtonCalling("Button_PlayClicked"));
}

TEST(MainMenuScene, NoButtonPathThroughConsentAgeAndMenuQuits) {
    const std::vector<std::string> consent = {"Button_Back", "Button_AgeConfirmClicked"};
    struct Case {
        bool consentGiven;  // on an earlier run
        std::vector<std::string> presses;
        const char* ends;
    } cases[] = {
        {false, consent, "Main"},
        // The privacy page from the menu, in review mode, closes back to the menu.
        {false,
         {"Button_Back", "Button_AgeConfirmClicked", "Button_PrivacyPolicyClicked", "Button_Back"},
         "Main"},
        {true,
         {"Button_PrivacyPolicyClicked", "Button_Back", "Button_PrivacyPolicyClicked",
          "Button_Back"},
         "Main"},
        {true, {"Button_SettingClicked", "Button_PrivacyClicked", "Button_CloseClicked"}, "Main"},
        {true,
         {"Button_SettingClicked", "Button_SoundClicked_Negtive", "Button_CloseClicked"},
         "Main"},
        {true, {"Button_RateClicked", "Button_StarClicked", "Button_NotNowClicked"}, "Main"},
        // Submit takes a star first (it stays off until one is chosen).
        {true, {"Button_RateClicked", "Button_StarClicked", "Button_SubmitClicked"}, "Main"},
    };
    for (const Case& c : cases) {
        std::string trace = c.consentGiven ? "later run:" : "fresh store:";
        for (const std::string& op : c.presses) trace += " " + op;
        SCOPED_TRACE(trace);
        Menu menu;
        if (c.consentGiven) {
            ASSERT_TRUE(menu.Load().empty());
            for (const std::string& op : consent) ASSERT_TRUE(menu.Press(op));
            menu.Restart();
        }
        ASSERT_TRUE(menu.Load().empty());
        for (const std::string& op : c.presses) ASSERT_TRUE(menu.Press(op)) << op;
        EXPECT_EQ(menu.Current(), c.ends);
        EXPECT_EQ(menu.Quits(), 0);
    }
}

TEST(MainMenuScene, EscapeClosesWhatAButtonWouldCloseAndNeverQuits) {
    struct Case {
        bool consentGiven;  // on an earlier run
        std::vector<std::string> presses;
        const char* before;  // the screen Esc is pressed on
        const char* after;
    } cases[] = {
        {false,
         {},
         "PrivacyPolicy",
         "AgeChecker"},  // the corner's close, which leads on as Accept does
        {false, {"Button_Back"}, "AgeChecker", "AgeChecker"},
        {true, {}, "Main", "Main"},
        {true, {"Button_SettingClicked"}, "Settings", "Main"},
        {true, {"Button_RateClicked"}, "RatingPopUp", "Main"},
        {true, {"Button_PrivacyPolicyClicked"}, "PrivacyPolicy", "Main"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        Menu menu;
        if (c.consentGiven) {
            ASSERT_TRUE(menu.Load().empty());
            for (const char* op : {"Button_Back", "Button_AgeConfirmClicked"})
                ASSERT_TRUE(menu.Press(op));
            menu.Restart();
        }
        ASSERT_TRUE(menu.Load().empty());
        for (const std::string& op : c.presses) ASSERT_TRUE(menu.Press(op)) << op;
        ASSERT_EQ(menu.Current(), c.before);
        Input::Current().FeedKeyDown(KeyCode::Escape);
        Input::Current().FeedKeyUp(KeyCode::Escape);
        menu.world.Frames(2);
        EXPECT_EQ(menu.Current(), c.after);
        EXPECT_EQ(menu.Quits(), 0);
    }
}

TEST(MainMenuScene, PlayLoadsTheGameplaySceneHalfASecondLaterWithTheFirstLevel) {
    Menu menu;
    ASSERT_TRUE(menu.Load().empty());
    ASSERT_TRUE(menu.Press("Button_Back"));
    ASSERT_TRUE(menu.Press("Button_AgeConfirmClicked"));
    Velmo_LevelsManager* levels = Velmo_LevelsManager::Instance.Get();
    ASSERT_TRUE(levels);

    ASSERT_TRUE(MenuPilot::Press("Button_PlayClicked"));
    EXPECT_EQ(levels->currentSelectedLevel, levels->easyLevels.At(0));
    const VelmoScreen_Main* main = menu.world.engine().FindObjectOfType<VelmoScreen_Main>();
    ASSERT_TRUE(main && main->image_LoadingBar);
    EXPECT_TRUE(main->image_LoadingBar->Owner().ActiveInHierarchy());
    menu.world.RunFor(0.45);
    EXPECT_EQ(menu.world.engine().ActiveSceneName(), "MainMenu");
    menu.world.RunFor(0.1);
    EXPECT_EQ(menu.world.engine().ActiveSceneName(), "GamePlay");
    EXPECT_TRUE(menu.world.engine().Find("GameplayStandIn"));
    // The app-wide managers came along.
    EXPECT_EQ(Velmo_LevelsManager::Instance.Get(), levels);
    EXPECT_TRUE(Velmo_AppDataManager::Instance);
    EXPECT_EQ(menu.Quits(), 0);
}

}  // namespace
