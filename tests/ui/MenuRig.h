#pragma once
// A headless world for the menu screens and bars: the app-wide objects made
// in code (app data, levels, sounds with a button click, music, adverts with
// a recording adapter and the display gate open) and a fixture scene read
// from JSON, so that buttons reach their handlers through scene data.
//
// One journal, in the order the player would notice things: screens shown
// ("show:Settings", at their onShow), advert calls and haptics as they
// happen; sounds, opened links and quits as they are seen at the next of
// those (or at Events()), which keeps their order among them.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "TestWorld.h"
#include "ads/AdsImplement.h"
#include "platform/scene/Haptics.h"

class AdsManager;
class KQMusicManager;
class KQSoundManager;
class SceneObject;
class Velmo_AppDataManager;
class Velmo_GUIManager;
class Velmo_LevelsManager;
class MenuRig;

// An ad network that only notes what the mediation manager asks of it.
class TestRecordingAdapter : public AdsImplement {
public:
    MenuRig* rig = nullptr;
    void ShowBanner() override { Note("ShowBanner"); }
    void HideBanner() override { Note("HideBanner"); }
    void ShowRectangle() override { Note("ShowRectangle"); }
    void HideRectangle() override { Note("HideRectangle"); }
    void ShowInterstitial() override { Note("ShowInterstitial"); }
    void RequestInterstitial() override { Note("RequestInterstitial"); }

private:
    void Note(const std::string& call);
};

class MenuRig : public Haptics::Device {
public:
    using json = nlohmann::json;
    struct Event {
        double at;  // real seconds
        std::string what;
    };

    MenuRig();
    ~MenuRig() override;

    // Loads the objects (plus the screen manager and the haptics manager) as
    // scene `name` and runs its first frame, which shows the first screen;
    // fails the test on content errors.
    void Load(const json& objects, const std::string& name = "MainMenu");

    // A screen object of `type` with its container child "Content" (which
    // holds `children`) and the authored `fields`; inactive unless first.
    static json Screen(const std::string& object, const std::string& type,
                       const std::string& screenName, bool fullScreen, bool first = false,
                       json fields = json::object(), json children = json::array());
    // A button whose click calls `op` of `component` on `target`, with `arg` if given.
    static json Button(const std::string& name, const std::string& target,
                       const std::string& component, const std::string& op,
                       const json& arg = nullptr);
    static json Image(const std::string& name, bool active = true, json fields = json::object());

    SceneObject& At(const std::string& path);
    // Clicks the button at `path`.
    void Click(const std::string& path);
    Velmo_GUIManager& gui();

    // The journal since the last call, with times.
    std::vector<Event> TakeEvents();
    // Only what happened, in order.
    std::vector<std::string> Events();
    void Note(const std::string& what);
    // The gain of the latest sound played, -1 for none.
    float LastSoundGain() const;

    void Play(HapticType type) override;

    double Now() { return world.clock().Now(); }

    TestWorld world{TestWorld::Options{false, 1.0 / 64}};
    Velmo_AppDataManager* appData = nullptr;
    Velmo_LevelsManager* levels = nullptr;
    KQSoundManager* sounds = nullptr;
    KQMusicManager* music = nullptr;
    AdsManager* ads = nullptr;
    TestRecordingAdapter* adapter = nullptr;

private:
    void Poll();
    std::vector<Event> journal;
    size_t soundsSeen = 0;
    size_t urlsSeen = 0;
    int quitsSeen = 0;
};
