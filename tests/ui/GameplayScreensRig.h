#pragma once
// The gameplay scene's screens as the game authors them, on a headless world
// with the app-wide managers (levels, app data, sounds, adverts on simulated
// networks) and the scene's own (screen manager, haptics, gameplay manager,
// baby). Every button is a UIButton bound in scene data, so loading the scene
// also checks that each handler is registered under its name.
//
// The HUD is the first screen; the level-won, level-failed and pause screens
// are full-screen or pop-ups as a test asks. Steps are 1/64 s (from AdsRig),
// so 0.5 s and 0.75 s are whole numbers of frames.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "TestWorld.h"
#include "ads/AdsRig.h"
#include "gameplay/Velmo_GameManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/scene/Haptics.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIText.h"
#include "progress/Velmo_AppDataManager.h"
#include "progress/Velmo_LevelsManager.h"
#include "services/KQSoundManager.h"
#include "tasks/Velmo_BabyController.h"
#include "ui/VelmoScreen_GameplayHUD.h"
#include "ui/VelmoScreen_LevelFailed.h"
#include "ui/VelmoScreen_LevelWin.h"
#include "ui/VelmoScreen_Pause.h"
#include "ui/Velmo_GUIManager.h"

// Which result screens replace the HUD and which open over it.
struct GameplayScreensLayout {
    bool winFullScreen = true;
    bool loseFullScreen = false;
    bool pauseFullScreen = false;
};

class GameplayScreensRig {
public:
    using json = nlohmann::json;
    using Layout = GameplayScreensLayout;

    static constexpr int kEasyLevels = 12;

    explicit GameplayScreensRig(const std::string& adsSpec = "") : ads(adsSpec) {
        AudioSystem& audio = AudioSystem::Get();
        for (const char* clip : {"button", "fail", "star", "gamestart", "win", "alarm", "cry"})
            audio.AddClip(std::make_shared<AudioClip>(clip, 100, 1, std::vector<float>(50, 0.1f)));

        levels = world().engine().CreateObject("Levels")->AddComponent<Velmo_LevelsManager>();
        for (int i = 0; i < kEasyLevels; ++i) {
            Velmo_Level l;
            l.type = LevelType::EASY;
            l.levelTime = 60.0f;
            levels->easyLevels.Add(l);
        }
        Velmo_Level free;
        free.type = LevelType::FREE;
        free.levelTime = 60.0f;
        levels->freeLevels.Add(free);

        data = world().engine().CreateObject("AppData")->AddComponent<Velmo_AppDataManager>();

        SceneObject* soundObject = world().engine().CreateObject("Sounds");
        soundObject->AddComponent<AudioSource>()->playOnAwake = false;
        sounds = soundObject->AddComponent<KQSoundManager>();
        for (auto [kind, clip] :
             {std::pair{SoundType::BUTTON, "button"}, std::pair{SoundType::Fail, "fail"},
              std::pair{SoundType::Star, "star"}, std::pair{SoundType::GameStart, "gamestart"},
              std::pair{SoundType::Win, "win"}}) {
            KQSound s;
            s.type = kind;
            s.clips.push_back(audio.FindClip(clip));
            sounds->sounds.push_back(s);
        }
        world().WriteScene("MainMenu", R"({"objects": []})");
    }

    // Loads the gameplay scene for `level` and runs its first frame.
    void Play(const std::shared_ptr<Velmo_Level>& level, Layout layout = {}) {
        levels->currentSelectedLevel = level;
        world().WriteScene("GamePlay", Scene(layout).dump());
        std::vector<ContentError> errors;
        ASSERT_TRUE(world().LoadScene("GamePlay", &errors))
            << (errors.empty() ? "" : errors.front().ToString());
        // The baby only for its voice, built here: the scene check asks a
        // whole baby (every voice and mood) of scene files.
        SceneObject* babyObject = world().engine().CreateObject("Baby");
        babyObject->AddComponent<AudioSource>()->playOnAwake = false;
        Velmo_BabyController* baby = babyObject->AddComponent<Velmo_BabyController>();
        Velmo_BabyController::AudioClips cry;
        cry.clipName = "Cry";
        cry.clip = AudioSystem::Get().FindClip("cry");
        baby->audioClipsList.push_back(cry);
        world().Frames(1);
    }
    void Play(int easyIndex, Layout layout = {}) { Play(levels->easyLevels.At(easyIndex), layout); }
    // Plays on until the adverts of the start-up have loaded.
    void PlayUntilAdsLoaded(int easyIndex, Layout layout = {}) {
        Play(easyIndex, layout);
        ads.RunUntil(kLoaded + 0.1);
    }

    TestWorld& world() { return ads.world; }
    Velmo_GameManager& gm() { return Must(Velmo_GameManager::Instance.Get()); }
    Velmo_GUIManager& gui() { return Must(Velmo_GUIManager::Instance.Get()); }
    VelmoScreenName Screen() { return gui().currentScreenName(); }
    template <typename T>
    T& Get(const std::string& path) {
        return Must(Obj(path).GetComponent<T>());
    }
    const std::string& Text(const std::string& path) { return Get<UIText>(path).text; }
    void Click(const std::string& path) { Get<UIButton>(path).Click(); }
    SceneObject& Obj(const std::string& path) { return Must(world().FindPath(path)); }
    AudioSource& Alarm() { return Get<AudioSource>("Hud/Content/Timer"); }
    AudioSource& BabyVoice() { return Get<AudioSource>("Baby"); }

    // The clips that sounded since the last call, in order.
    static std::vector<std::string> Sounds() {
        std::vector<std::string> out;
        for (const auto& r : AudioSystem::Get().History()) out.push_back(r.clip);
        AudioSystem::Get().ClearHistory();
        return out;
    }
    // The haptics asked for since the last call, in order.
    static std::vector<HapticType> TakeHaptics() {
        std::vector<HapticType> out;
        for (const auto& r : Haptics::Get().Requests()) out.push_back(r.type);
        Haptics::Get().ClearRequests();
        return out;
    }
    // Interstitials put on screen, and interstitial loads asked of the networks.
    int InterstitialShows() {
        return ads.Sim().CountCalls(AdNetworkId::First, "InterstitialAd.Show") +
               ads.Sim().CountCalls(AdNetworkId::Second, "Show");
    }
    int InterstitialLoads() {
        return ads.Sim().CountCalls(AdNetworkId::First, "InterstitialAd.LoadAd") +
               ads.Sim().CountCalls(AdNetworkId::Second, "Load");
    }
    // Every time the game asked for an interstitial, it was shown or one was requested.
    int InterstitialAsks() { return InterstitialShows() + InterstitialLoads(); }
    int BannerShows() { return ads.Sim().CountCalls(AdNetworkId::First, "BannerView.Show"); }

    // A scene load asked for this frame takes effect at its end.
    std::string SceneAfterFrame() {
        world().Frames(1);
        return world().engine().ActiveSceneName();
    }

    template <typename T>
    static T& Must(T* p) {
        if (!p) std::abort();
        return *p;
    }

    AdsRig ads;
    Velmo_LevelsManager* levels = nullptr;
    Velmo_AppDataManager* data = nullptr;
    KQSoundManager* sounds = nullptr;

private:
    static json TextObject(const std::string& name, bool active = true) {
        return {{"name", name},
                {"active", active},
                {"components", json::array({{{"type", "UIText"}}})}};
    }
    static json Image(const std::string& name) {
        return {{"name", name},
                {"active", false},
                {"scale", {0, 0, 0}},
                {"components", json::array({{{"type", "UIImage"}}})}};
    }
    static json Button(const std::string& name, const std::string& screen, const std::string& type,
                       const std::string& op) {
        json call = {{"target", screen}, {"component", type}, {"op", op}};
        return {{"name", name},
                {"components",
                 json::array({{{"type", "UIButton"}, {"fields", {{"onClick", {call}}}}}})}};
    }
    // A screen object with its content under "Content".
    static json ScreenObject(const std::string& object, const std::string& type,
                             const std::string& screenName, bool fullScreen, bool first,
                             json fields, json content) {
        fields.update({{"screenName", screenName},
                       {"fullScreen", fullScreen},
                       {"firstScreen", first},
                       {"container", object + "/Content"}});
        return {{"name", object},
                {"active", false},
                {"components", json::array({{{"type", type}, {"fields", fields}}})},
                {"children", json::array({{{"name", "Content"}, {"children", content}}})}};
    }

    static json Scene(const Layout& layout) {
        json timer = TextObject("Timer");
        timer["components"].push_back(
            {{"type", "AudioSource"},
             {"fields", {{"clip", "alarm"}, {"loop", true}, {"playOnAwake", false}}}});
        const std::string hudType = "VelmoScreen_GameplayHUD";
        json hud =
            ScreenObject("Hud", hudType, "Hud", true, true,
                         {{"text_levelNumber", "Hud/Content/LevelNumber"},
                          {"text_levelTimer", "Hud/Content/Timer"},
                          {"text_goRace", "Hud/Content/Go"}},
                         json::array({TextObject("LevelNumber"), timer, TextObject("Go"),
                                      Button("Pause", "Hud", hudType, "Button_PauseClicked")}));

        const std::string winType = "VelmoScreen_LevelWin";
        json win = ScreenObject(
            "Win", winType, "Win", layout.winFullScreen, false,
            {{"text_currentLevel", "Win/Content/Level"},
             {"text_bestTime", "Win/Content/Best"},
             {"text_currentTime", "Win/Content/Time"},
             {"text_coinsGained", "Win/Content/Coins"},
             {"text_coinsDoubled", "Win/Content/Doubled"},
             {"image_starFill", {"Win/Content/S0", "Win/Content/S1", "Win/Content/S2"}},
             {"image_coinsPrefabList", {"Win/Content/C0", "Win/Content/C1", "Win/Content/C2"}},
             {"image_coinsPrefabListDouble", {"Win/Content/D0"}}},
            json::array({TextObject("Level"), TextObject("Best"), TextObject("Time"),
                         TextObject("Coins"), TextObject("Doubled"), Image("S0"), Image("S1"),
                         Image("S2"), Image("C0"), Image("C1"), Image("C2"), Image("D0"),
                         Button("Restart", "Win", winType, "Button_RestartClicked"),
                         Button("Next", "Win", winType, "Button_NextLevelClicked"),
                         Button("Home", "Win", winType, "Button_HomeClicked"),
                         Button("Double", "Win", winType, "Button_DoubleCoinsClicked")}));

        const std::string loseType = "VelmoScreen_LevelFailed";
        json lose =
            ScreenObject("Lose", loseType, "Lose", layout.loseFullScreen, false,
                         {{"text_levelNumber", "Lose/Content/Level"},
                          {"text_bestTime", "Lose/Content/Best"},
                          {"text_currentTime", "Lose/Content/Time"},
                          {"text_coinsGained", "Lose/Content/Coins"},
                          {"text_watchVideo", "Lose/Content/VideoLabel"}},
                         json::array({TextObject("Level"), TextObject("Best"), TextObject("Time"),
                                      TextObject("Coins"), TextObject("VideoLabel"),
                                      Button("Video", "Lose", loseType, "Button_WatchVideoClicked"),
                                      Button("Restart", "Lose", loseType, "Button_RestartClicked"),
                                      Button("Home", "Lose", loseType, "Button_HomeClicked")}));

        const std::string pauseType = "VelmoScreen_Pause";
        json pause = ScreenObject(
            "Pause", pauseType, "Pause", layout.pauseFullScreen, false, json::object(),
            json::array({Button("Resume", "Pause", pauseType, "Button_ResumeClicked"),
                         Button("Restart", "Pause", pauseType, "Button_RestartClicked"),
                         Button("Home", "Pause", pauseType, "Button_HomeClicked")}));

        json prefabs = json::array(), prefabPaths = json::array();
        for (int i = 0; i < kEasyLevels; ++i) {
            prefabs.push_back({{"name", "L" + std::to_string(i)}, {"active", false}});
            prefabPaths.push_back("Content/L" + std::to_string(i));
        }
        // The screen manager's first frame comes before the gameplay manager's:
        // looking the selected level up retypes it EASY, so a free level's
        // label shows only when the HUD is enabled first.
        json objects = json::array({
            // First, so that a scene unload has already let it go when the HUD's goes.
            {{"name", "TopBar"}, {"components", json::array({{{"type", "Velmo_TopBar"}}})}},
            {{"name", "GUI"}, {"components", json::array({{{"type", "Velmo_GUIManager"}}})}},
            {{"name", "Game"},
             {"components", json::array({{{"type", "Velmo_GameManager"},
                                          {"fields", {{"levelPrefabs", prefabPaths}}}}})}},
            {{"name", "Haptics"}, {"components", json::array({{{"type", "KQVibrationsManager"}}})}},
            hud,
            win,
            lose,
            pause,
            {{"name", "Content"}, {"children", prefabs}},
        });
        return {{"objects", objects}};
    }
};
