/*
 * Sets up the app-wide managers once on a headless world, then loads menu scenes built from JSON
 * and records what they cause in one timed journal. Screens, haptics and adverts report through
 * Note as they happen, while sounds, opened URLs and quits are picked up by Poll from the
 * histories kept elsewhere. Note polls before it writes, which keeps the two kinds in order. Tests
 * load a scene, click buttons by path and then take the events, which empties the journal.
 */
#include "ui/MenuRig.h"

#include <cstdlib>

#include "ads/AdsManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/scene/Engine.h"
#include "platform/scene/TypeBuilder.h"
#include "platform/ui/UIButton.h"
#include "progress/Velmo_AppDataManager.h"
#include "progress/Velmo_LevelsManager.h"
#include "services/KQMusicManager.h"
#include "services/KQSoundManager.h"
#include "ui/Velmo_GUIManager.h"

// Calls made before the rig has set its pointer are dropped silently.
void TestRecordingAdapter::Note(const std::string& call) {
    if (rig) rig->Note("ad:" + call);
}

MenuRig::MenuRig() {
    Engine& e = world.engine();
    appData = e.CreateObject("AppData")->AddComponent<Velmo_AppDataManager>();
    levels = e.CreateObject("Levels")->AddComponent<Velmo_LevelsManager>();
    for (int i = 0; i < 5; ++i) {
        // One value serves both lists: it is added as EASY, then retyped and added as HARD, which
        // gives five levels of each with 60 s.
        Velmo_Level l;
        l.type = LevelType::EASY;
        l.levelTime = 60.0f;
        levels->easyLevels.Add(l);
        l.type = LevelType::HARD;
        levels->hardLevels.Add(l);
    }

    SceneObject* soundObject = e.CreateObject("Sounds");
    soundObject->AddComponent<AudioSource>()->playOnAwake = false;
    sounds = soundObject->AddComponent<KQSoundManager>();
    KQSound click;
    click.type = SoundType::BUTTON;
    click.clips.push_back(
        std::make_shared<AudioClip>("click", 100, 1, std::vector<float>(50, 0.1f)));
    sounds->sounds.push_back(click);

    SceneObject* musicObject = e.CreateObject("Music");
    musicObject->AddComponent<AudioSource>()->playOnAwake = false;
    music = musicObject->AddComponent<KQMusicManager>();

    // The manager is kept from starting its networks: the recording adapter
    // stands for them, and the display gate is opened by hand.
    SceneObject* adsObject = e.CreateObject("Ads");
    ads = adsObject->AddComponent<AdsManager>();
    ads->SetEnabled(false);
    adapter = adsObject->AddComponent<TestRecordingAdapter>();
    adapter->rig = this;
    ads->menualDate = DateTime::Midnight(2024, 1, 1);
    ads->currentDateTime = DateTime::Midnight(2024, 6, 1);
    // One adapter fills the rectangle, banner and interstitial slots, so their calls land in the
    // same journal under the "ad:" prefix.
    ads->rectangleImplement = adapter;
    ads->bannerReadyImplement = adapter;
    ads->interstitialQueue = {adapter};
    ads->interstitialImplements = std::vector<Ref<AdsImplement>>{adapter};

    Haptics::Get().SetDevice(this);
}

// The haptics must not keep pointing at a rig that is gone. With no current engine there is
// nothing to detach from, hence the check.
MenuRig::~MenuRig() {
    if (Engine::TryCurrent()) Haptics::Get().SetDevice(nullptr);
}

// Takes an array of objects and puts the screen manager and haptics in front of them. A failed
// load returns from here alone, so the test itself carries on.
void MenuRig::Load(const json& objects, const std::string& name) {
    json list = json::array(
        {{{"name", "GUI"}, {"components", json::array({{{"type", "Velmo_GUIManager"}}})}},
         {{"name", "Haptics"}, {"components", json::array({{{"type", "KQVibrationsManager"}}})}}});
    for (const json& o : objects) list.push_back(o);
    world.WriteScene(name, json{{"objects", list}}.dump());
    std::vector<ContentError> errors;
    ASSERT_TRUE(world.LoadScene(name, &errors)) << (errors.empty() ? "" : errors[0].ToString());
    // The listeners go on between the load and the first frame; added later, they would miss the
    // first screen's show. The text uses the screen name, not the object name.
    for (VelmoScreen* s : world.engine().FindObjectsOfType<VelmoScreen>(true)) {
        const std::string shown = "show:" + VelmoScreenNameText(s->screenName);
        s->onShow.AddListener([this, shown] { Note(shown); });
    }
    world.Frames(1);
}

MenuRig::json MenuRig::Screen(const std::string& object, const std::string& type,
                              const std::string& screenName, bool fullScreen, bool first,
                              json fields, json children) {
    // These four keys are written last and replace entries of the same name in the fields passed
    // in.
    fields["screenName"] = screenName;
    fields["fullScreen"] = fullScreen;
    fields["firstScreen"] = first;
    fields["container"] = object + "/Content";
    // Authored inactive but for the first, as the screens of a scene are: a
    // screen's own hooks run when the manager shows it, not at the load.
    return {{"name", object},
            {"active", first},
            {"components", json::array({{{"type", type}, {"fields", fields}}})},
            {"children", json::array({{{"name", "Content"}, {"children", children}}})}};
}

MenuRig::json MenuRig::Button(const std::string& name, const std::string& target,
                              const std::string& component, const std::string& op,
                              const json& arg) {
    json call = {{"target", target}, {"component", component}, {"op", op}};
    // The key is left out entirely when no argument is given, so the call carries no "arg": null.
    if (!arg.is_null()) call["arg"] = arg;
    return {
        {"name", name},
        {"components",
         json::array({{{"type", "UIButton"}, {"fields", {{"onClick", json::array({call})}}}}})}};
}

MenuRig::json MenuRig::Image(const std::string& name, bool active, json fields) {
    return {{"name", name},
            {"active", active},
            {"components", json::array({{{"type", "UIImage"}, {"fields", fields}}})}};
}

SceneObject& MenuRig::At(const std::string& path) {
    SceneObject* found = world.FindPath(path);
    if (!found) {
        // Reports the path before aborting, as the abort alone would not say which object was
        // missing. A fatal assertion cannot be used in a function that returns a reference.
        ADD_FAILURE() << "no object " << path;
        std::abort();
    }
    return *found;
}

void MenuRig::Click(const std::string& path) {
    UIButton* b = At(path).GetComponent<UIButton>();
    if (!b) {
        ADD_FAILURE() << path << " has no button";
        std::abort();
    }
    b->Click();
}

Velmo_GUIManager& MenuRig::gui() {
    Velmo_GUIManager* g = Velmo_GUIManager::Instance.Get();
    if (!g) std::abort();
    return *g;
}

// Three counters mark how far each source has been read. With three sounds in the history and
// soundsSeen at 1, entries 1 and 2 are added and the counter ends at 3. Entries get the time of
// the poll, and within one poll sounds come before URLs and URLs before quits. Clearing a history
// elsewhere would leave its counter too high, and later entries would be missed.
void MenuRig::Poll() {
    const auto& history = AudioSystem::Get().History();
    for (; soundsSeen < history.size(); ++soundsSeen)
        journal.push_back({Now(), "sound:" + history[soundsSeen].clip});
    const auto& urls = world.platform().openedUrls;
    for (; urlsSeen < urls.size(); ++urlsSeen) journal.push_back({Now(), "url:" + urls[urlsSeen]});
    for (; quitsSeen < world.platform().quitCount; ++quitsSeen) journal.push_back({Now(), "quit"});
}

void MenuRig::Note(const std::string& what) {
    // Polling first puts a sound that was already played ahead of this entry, so a click's sound
    // followed by its haptic is journalled in that order.
    Poll();
    journal.push_back({Now(), what});
}

// Called by the haptics because the constructor registered the rig as their device.
void MenuRig::Play(HapticType type) {
    Note(std::string("haptic:") + HapticTypeName(type));
}

std::vector<MenuRig::Event> MenuRig::TakeEvents() {
    Poll();
    return std::exchange(journal, {});
}

// Drops the times and keeps the texts. It takes the events like TakeEvents does, so a second call
// returns just what happened in between.
std::vector<std::string> MenuRig::Events() {
    std::vector<std::string> out;
    for (const Event& e : TakeEvents()) out.push_back(e.what);
    return out;
}

// Returns -1 when nothing has sounded, which tells silence apart from a sound at gain 0. It reads
// the history directly and takes nothing from the journal.
float MenuRig::LastSoundGain() const {
    const auto& history = AudioSystem::Get().History();
    return history.empty() ? -1.0f : history.back().gain;
}

VELMO_REGISTER_COMPONENT(TestRecordingAdapter);
