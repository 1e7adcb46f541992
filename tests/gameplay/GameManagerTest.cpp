// The gameplay manager on the virtual clock: countdown, fail and revive, the
// progress bar, and the win with its stars, coins and recorded progress.

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "TestWorld.h"
#include "ads/AdsImplement.h"
#include "ads/AdsManager.h"
#include "gameplay/Velmo_GameManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/PreferenceStore.h"
#include "platform/firstperson/FirstPersonInput.h"
#include "platform/firstperson/FirstPersonLook.h"
#include "platform/input/Input.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Haptics.h"
#include "platform/scene/PlayerSettings.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIText.h"
#include "progress/Velmo_AppDataManager.h"
#include "progress/Velmo_LevelsManager.h"
#include "services/KQSoundManager.h"
#include "services/KQVibrationsManager.h"
#include "tasks/Velmo_BabyController.h"
#include "tasks/Velmo_LevelHandler.h"
#include "ui/RecordingScreen.h"
#include "ui/VelmoScreen_LevelWin.h"
#include "ui/Velmo_GUIManager.h"

namespace {

using nlohmann::json;

// An ad adapter that only counts the hides of its medium rectangle.
class TestRectangleAdapter : public AdsImplement {
public:
    int hides = 0;
    void HideRectangle() override { ++hides; }
};

// What the level-won screen was handed, read back from the screen and the store.
struct WinShown {
    // LastWin() fills the four members by position, so their order must match its braced list: two
    // texts off the screen, the coins the screen holds, the stars from the levels manager.
    std::string levelNumber;
    std::string levelTime;
    int coins = -1;
    int stars = -1;
};

// Each test starts a level with Play(), which writes a scene file, loads it and runs one frame,
// then moves the virtual clock with RunFor() or Frames() and reads the result from the manager,
// the scene objects, the preferences and the recorded sounds and haptics. One world serves the
// whole test, so a test that calls Play() several times keeps its preferences and stars from one
// level to the next.
class GameManagerTest : public ::testing::Test {
protected:
    TestWorld world;
    // Created in SetUp() outside the scene file. It must outlive scene loads, because Play() uses
    // the same pointer before each of them.
    Velmo_LevelsManager* levels = nullptr;
    int sessionsBefore = 0;  // LEVEL_SESSIONS when the level started: each shown win adds 1

    void SetUp() override {
        levels = world.engine().CreateObject("Levels")->AddComponent<Velmo_LevelsManager>();
        for (int i = 0; i < 10; ++i) {
            Velmo_Level l;
            l.type = LevelType::EASY;
            // The level at index 5 alone has 45 s, so a timer of 44 after the first frame proves
            // that the time came from that level and not from a 60 s one, which would show 59.
            l.levelTime = i == 5 ? 45.0f : 60.0f;
            levels->easyLevels.Add(l);
        }
        // The app-wide sound player, with a clip for each kind the level plays.
        SceneObject* soundObject = world.engine().CreateObject("Sounds");
        soundObject->AddComponent<AudioSource>()->playOnAwake = false;
        KQSoundManager* player = soundObject->AddComponent<KQSoundManager>();
        // The clip names are what the audio history records, so they are the strings that tests
        // compare with the result of Sounds().
        for (auto [kind, clip] :
             {std::pair{SoundType::GameStart, "gamestart"}, std::pair{SoundType::Win, "win"}}) {
            KQSound s;
            s.type = kind;
            s.clips.push_back(
                std::make_shared<AudioClip>(clip, 100, 1, std::vector<float>(50, 0.1f)));
            player->sounds.push_back(s);
        }
        // The HUD's alarm, looping so that its stop shows.
        AudioSystem::Get().AddClip(
            std::make_shared<AudioClip>("alarm", 100, 1, std::vector<float>(50, 0.1f)));
    }

    // Overloads the Screen() further down: with a name it builds the JSON of a recording screen,
    // without arguments it asks the GUI manager which screen is up. The arrays are spelled
    // json::array because nlohmann::json reads a plain braced list as an object when each of its
    // elements is a pair led by a string.
    static json Screen(const std::string& name, bool first = false) {
        json fields = {{"screenName", name}, {"fullScreen", true}, {"firstScreen", first}};
        return {
            {"name", name},
            {"components", json::array({{{"type", "TestRecordingScreen"}, {"fields", fields}}})}};
    }
    // The gameplay scene with `prefabs` level content objects; `extra` fields go to the manager.
    void WriteScene(int prefabs = 10, const json& extra = json::object()) {
        // Both lists grow in one loop, so the path at position i names the content object of level
        // i. With fewer prefabs than levels the later indices have no content, which the
        // missing-content test uses.
        json levelObjects = json::array(), prefabPaths = json::array();
        for (int i = 0; i < prefabs; ++i) {
            levelObjects.push_back({{"name", "L" + std::to_string(i)}, {"active", false}});
            prefabPaths.push_back("Content/L" + std::to_string(i));
        }
        // The manager's references are given as scene paths. They must match the names and nesting
        // of the objects built below, so renaming or moving one of those means changing its path
        // here too.
        json fields = {{"environment", "House"},
                       {"levelPrefabs", prefabPaths},
                       {"microOven_EmptyFood", "House/EmptyFood"},
                       {"microOven_WithFood", "House/WithFood"},
                       {"cenfitiParticle", "Confetti"},
                       {"progressPanel", "Canvas/Panel"},
                       {"progressBar", "Canvas/Panel/Bar"},
                       {"progressText", "Canvas/Panel/Text"}};
        // Merged last, so a test can replace one of the fields above as well as add new ones such
        // as isTesting.
        fields.update(extra);
        json bar = {
            {"name", "Bar"},
            {"components", json::array({{{"type", "UIImage"},
                                         {"fields", {{"type", "Filled"}, {"fillAmount", 0}}}}})}};
        json text = {{"name", "Text"}, {"components", json::array({{{"type", "UIText"}}})}};
        // Starts hidden, so that a visible panel proves that ShowProgressStatus() opened it.
        json panel = {{"name", "Panel"},
                      {"active", false},
                      {"components", json::array({{{"type", "UIImage"}}})},
                      {"children", json::array({bar, text})}};
        // The house starts inactive because the manager is expected to switch it on at creation.
        // The two food objects start in opposite states, so the microwave's swap shows on both.
        json house = {{"name", "House"},
                      {"active", false},
                      {"children", json::array({{{"name", "EmptyFood"}},
                                                {{"name", "WithFood"}, {"active", false}}})}};
        // The HUD is the one screen marked as first. The player is given no position and so stands
        // at x = 0, while SinkSpot lies at x = -6: x alone tells whether the mother was moved to
        // the sink. The levels manager and the sound player are absent here because SetUp() makes
        // them.
        json objects = json::array({
            {{"name", "GUI"}, {"components", json::array({{{"type", "Velmo_GUIManager"}}})}},
            {{"name", "Haptics"}, {"components", json::array({{{"type", "KQVibrationsManager"}}})}},
            HudScreen(),
            WinScreen(),
            Screen("Lose"),
            Screen("Pause"),
            house,
            {{"name", "Content"}, {"children", levelObjects}},
            {{"name", "Confetti"}, {"active", false}},
            {{"name", "Canvas"}, {"children", json::array({panel})}},
            {{"name", "Player"},
             {"components", json::array({{{"type", "FirstPersonInput"}},
                                         {{"type", "Velmo_PlayerController"},
                                          {"fields",
                                           {{"fpsCamera", "Player/Camera"},
                                            {"sinkPlayerPosition", "SinkSpot"}}}}})},
             {"children",
              json::array({{{"name", "Camera"},
                            {"components", json::array({{{"type", "FirstPersonLook"}}})}}})}},
            {{"name", "SinkSpot"}, {"position", {-6, 0, 0}}},
            {{"name", "SinkWater"}, {"active", false}},
            {{"name", "References"},
             {"components",
              json::array(
                  {{{"type", "Velmo_ReferenceManager"},
                    {"fields", {{"player", "Player"}, {"sinkWaterParticle", "SinkWater"}}}}})}},
            // The level's task sequence, never started here: only its activation flag is read.
            {{"name", "Sequence"},
             {"active", false},
             {"components", json::array({{{"type", "Velmo_LevelHandler"},
                                          {"fields",
                                           {{"totalPointNumber", 1},
                                            {"interactable_ItemsList", {"Sequence/Feeder"}},
                                            {"instructionText", {""}},
                                            {"playerItemState", {0, 0}},
                                            {"babyItemState", {0, 0}},
                                            {"babyStae", {0, 0}}}}}})},
             {"children",
              json::array({{{"name", "Feeder"},
                            {"components", json::array({{{"type", "Velmo_PickableItem"}}})}}})}},
            {{"name", "Game"},
             {"components", json::array({{{"type", "Velmo_GameManager"}, {"fields", fields}}})}},
        });
        // Written under the same name at each call, so it has to come before the LoadScene() that
        // is meant to use it.
        world.WriteScene("GamePlay", json{{"objects", objects}}.dump());
    }
    static json Text(const std::string& name) {
        return {{"name", name}, {"components", json::array({{{"type", "UIText"}}})}};
    }
    // The HUD with its countdown text and the alarm source on it.
    static json HudScreen() {
        json timer = Text("Timer");
        // The clip is found by the name SetUp() registered it under. With playOnAwake off, a
        // recorded start is one that the low-time alert asked for.
        timer["components"].push_back(
            {{"type", "AudioSource"},
             {"fields", {{"clip", "alarm"}, {"loop", true}, {"playOnAwake", false}}}});
        json fields = {{"screenName", "Hud"},
                       {"fullScreen", true},
                       {"firstScreen", true},
                       {"text_levelTimer", "Hud/Timer"}};
        return {{"name", "Hud"},
                {"components",
                 json::array({{{"type", "VelmoScreen_GameplayHUD"}, {"fields", fields}}})},
                {"children", json::array({timer})}};
    }
    static json WinScreen() {
        // The three paths are the ones LastWin() reads back, so both places change together.
        json fields = {{"screenName", "Win"},
                       {"fullScreen", true},
                       {"text_currentLevel", "Win/Level"},
                       {"text_currentTime", "Win/Time"},
                       {"text_coinsGained", "Win/Coins"}};
        return {
            {"name", "Win"},
            {"components", json::array({{{"type", "VelmoScreen_LevelWin"}, {"fields", fields}}})},
            {"children", json::array({Text("Level"), Text("Time"), Text("Coins")})}};
    }
    // Loads the gameplay scene for the level at `index` and runs its first frame.
    void Play(int index, int prefabs = 10, const json& extra = json::object()) {
        // Taken before the load, so that WinsShown() counts the wins of this level and not those
        // of earlier Play() calls in the same test.
        sessionsBefore = Velmo_AppDataManager::LEVEL_SESSIONS();
        // Has to be set before the load, since the timer is already running on this level's time
        // after the first frame.
        levels->currentSelectedLevel = levels->easyLevels.At(index);
        WriteScene(prefabs, extra);
        ASSERT_TRUE(world.LoadScene("GamePlay"));
        world.Frames(1);
    }
    Velmo_GameManager& gm() { return Ref(Velmo_GameManager::Instance.Get()); }
    Velmo_GUIManager& gui() { return Ref(Velmo_GUIManager::Instance.Get()); }
    // Turns a pointer into a reference and aborts the whole test program on null. The gtest ASSERT
    // macros cannot do this here, because they need a function that returns void.
    template <typename T>
    static T& Ref(T* p) {
        if (!p) std::abort();
        return *p;
    }
    // Must find inactive objects too: tests look up the hidden panel, the confetti and the sink
    // water through it.
    SceneObject& Obj(const std::string& path) { return Ref(world.FindPath(path)); }
    VelmoScreenName Screen() { return gui().currentScreenName(); }
    // The clips that sounded since the last call, the HUD's alarm left out.
    static std::vector<std::string> Sounds() {
        std::vector<std::string> out;
        for (const auto& r : AudioSystem::Get().History())
            if (r.clip != "alarm") out.push_back(r.clip);
        // This drops the alarm's records as well, so a test that checks both calls AlarmStarts()
        // before Sounds().
        AudioSystem::Get().ClearHistory();
        return out;
    }
    // How often the low-time alert started its alarm (until the next Sounds()).
    static int AlarmStarts() {
        int n = 0;
        for (const auto& r : AudioSystem::Get().History()) n += r.clip == "alarm" ? 1 : 0;
        return n;
    }
    AudioSource& Alarm() { return Ref(Obj("Hud/Timer").GetComponent<AudioSource>()); }
    // The baby, crying (looped) on its own source; the win and the failure silence it.
    AudioSource& CryingBaby() {
        // Call it after Play(), so that the baby joins the level that was just loaded. A test that
        // plays several levels makes a new one for each.
        SceneObject* babyObject = world.engine().CreateObject("Baby");
        AudioSource* voice = babyObject->AddComponent<AudioSource>();
        voice->playOnAwake = false;
        Velmo_BabyController* baby = babyObject->AddComponent<Velmo_BabyController>();
        Velmo_BabyController::AudioClips cry;
        cry.clipName = "Cry";
        cry.clip = std::make_shared<AudioClip>("cry", 100, 1, std::vector<float>(50, 0.1f));
        baby->audioClipsList.push_back(cry);
        baby->PlayBabySound("Cry");
        // Throws away the record of the cry's own start, so that a later Sounds() lists what the
        // level played and not this setup.
        Sounds();
        return *voice;
    }
    FirstPersonLook& Look() { return Ref(Obj("Player/Camera").GetComponent<FirstPersonLook>()); }
    int WinsShown() { return Velmo_AppDataManager::LEVEL_SESSIONS() - sessionsBefore; }
    // Meaningful once the win screen has opened. The stars come from the stored progress and not
    // from the screen, so an earlier, better result on the same level would show here.
    WinShown LastWin() {
        auto text = [this](const char* path) { return Ref(Obj(path).GetComponent<UIText>()).text; };
        return {text("Win/Level"), text("Win/Time"),
                Ref(Obj("Win").GetComponent<VelmoScreen_LevelWin>()).CoinsGained(),
                levels->GetLevelStarsAchieved(gm().selectedLevel.get())};
    }
    // Counts since the requests were last cleared. A test that loops over several wins in one
    // world must clear them for each round.
    static int Haptic(HapticType type) {
        int n = 0;
        for (const auto& r : Haptics::Get().Requests()) n += r.type == type ? 1 : 0;
        return n;
    }
};

// The times follow from one count a second after the first frame: 59 on the timer then, 0 after 59
// s, and the Lose screen 1.5 s later. The level counts as failed from the moment the timer reaches
// 0, while the screen, the freeze, the haptic and the baby's silence wait for the delay.
TEST_F(GameManagerTest, CountdownFailsAndFreezesAfterItsDelay) {
    Play(0);
    AudioSource& babyVoice = CryingBaby();
    EXPECT_EQ(gm().timer, 59.0f);
    EXPECT_TRUE(Obj("Content/L0").ActiveSelf());
    EXPECT_TRUE(Obj("House").ActiveSelf());  // made active at creation
    EXPECT_FALSE(AudioListener::Pause());

    // Stops half a second between two counts, so rounding cannot tip the result: 39 counts after
    // 59 leave 20, and the alert is still quiet. The next count, to 19, starts it.
    world.RunFor(39.5);
    EXPECT_EQ(gm().timer, 20.0f);
    EXPECT_EQ(AlarmStarts(), 0);
    world.RunFor(0.5);
    EXPECT_EQ(gm().timer, 19.0f);
    EXPECT_EQ(AlarmStarts(), 1);
    EXPECT_TRUE(Alarm().IsPlaying());

    world.RunFor(18.5);  // 58.5 s after the first frame
    EXPECT_EQ(gm().timer, 1.0f);
    EXPECT_FALSE(gm().IsLevelFailed());
    world.RunFor(0.5);  // 59 s
    EXPECT_EQ(gm().timer, 0.0f);
    EXPECT_TRUE(gm().IsLevelFailed());
    EXPECT_TRUE(gm().isPaused);
    EXPECT_FALSE(Alarm().IsPlaying());  // the alert stopped with the time
    // One start covers all the counts from 19 to 0, because the clip loops and is not started
    // again at each count.
    EXPECT_EQ(AlarmStarts(), 1);

    // Just short of the 1.5 s delay: the level has failed and is paused, yet the HUD is still up,
    // time runs at full speed and the baby still cries.
    world.RunFor(1.45);
    EXPECT_EQ(Screen(), VelmoScreenName::Hud);
    EXPECT_EQ(Time::TimeScale(), 1.0f);
    EXPECT_TRUE(babyVoice.IsPlaying());
    world.RunFor(0.05);  // 1.5 s after the failure
    EXPECT_EQ(Screen(), VelmoScreenName::Lose);
    EXPECT_EQ(Time::TimeScale(), 0.0f);
    EXPECT_EQ(Haptic(HapticType::Failure), 1);
    EXPECT_FALSE(babyVoice.IsPlaying());
    // CryingBaby() emptied the history after the first frame, so the start sound found here was
    // played later than that frame. No win sound may have joined it.
    EXPECT_EQ(Sounds(), std::vector<std::string>{"gamestart"});

    world.RunFor(5.0);  // the chain has ended: no second failure
    EXPECT_EQ(Haptic(HapticType::Failure), 1);
}

// A countdown left running beside the new one would take about two seconds off the timer per
// second. Ten seconds taking 59 to exactly 49 is therefore the sign of a single countdown.
TEST_F(GameManagerTest, ReviveRestartsOneCountdownFromTheFullTime) {
    Play(0);
    world.RunFor(59.0 + 1.5);
    ASSERT_EQ(Screen(), VelmoScreenName::Lose);
    gm().ReviveGame();
    EXPECT_EQ(gm().timer, 59.0f);
    EXPECT_FALSE(gm().isPaused);
    EXPECT_FALSE(gm().IsLevelFailed());
    EXPECT_EQ(Screen(), VelmoScreenName::Hud);
    EXPECT_EQ(Time::TimeScale(), 1.0f);
    world.RunFor(10.0);
    EXPECT_EQ(gm().timer, 49.0f);

    // A revive within a second of a failure still leaves a single countdown.
    gm().timer = 1.0f;
    world.RunFor(1.0);
    ASSERT_TRUE(gm().IsLevelFailed());
    // Half a second after the failure the Lose screen is still a second away, so this revive also
    // has to call off the pending failure. If it did not, the later count would be stopped by it.
    world.RunFor(0.5);
    gm().ReviveGame();
    world.RunFor(10.0);
    EXPECT_EQ(gm().timer, 49.0f);
}

TEST_F(GameManagerTest, PauseHoldsTheTimerAndTheTimeScaleDoesNot) {
    Play(0);
    Time::SetTimeScale(0.1f);
    world.RunFor(0.45);
    EXPECT_EQ(Time::TimeScale(), 1.0f);  // forced back during the first 0.4 s

    // The scale was 1.0 just before, so it is the switch itself that sets 0.1. The countdown must
    // ignore it: 0.45 s and 9.55 s make ten full counts, from 59 to 49.
    gm().FPSController_Switch();
    EXPECT_EQ(Time::TimeScale(), 0.1f);
    world.RunFor(9.55);  // 10 s after the first frame, at a tenth of the speed
    EXPECT_EQ(gm().timer, 49.0f);

    gm().PauseGame();
    world.RunFor(10.0);
    EXPECT_EQ(gm().timer, 49.0f);
    gm().ResumeGame();
    world.RunFor(1.0);
    EXPECT_EQ(gm().timer, 48.0f);

    // Paused at 19 the countdown asks for the alert at every tick; the HUD
    // holds it silent behind the pause and sounds it again on resume.
    world.RunFor(29.0);
    ASSERT_EQ(gm().timer, 19.0f);
    EXPECT_EQ(AlarmStarts(), 1);
    EXPECT_TRUE(Alarm().IsPlaying());
    // Sets the flag alone, without PauseGame(), so the alarm has to fall silent because of the
    // flag. AlarmStarts() staying at 1 shows that the paused seconds did not start it anew.
    gm().isPaused = true;
    world.RunFor(3.0);
    EXPECT_EQ(AlarmStarts(), 1);
    EXPECT_FALSE(Alarm().IsPlaying());
    gm().isPaused = false;
    world.RunFor(0.1);
    EXPECT_TRUE(Alarm().IsPlaying());
}

// The bar gains 0.9% a frame: 50 frames give 45%, 111 give 99.9% and the 112th gives 100.8%, which
// the fill and the text cap at 100%. Counting frames and not seconds lets it fill even at a time
// scale of 0, as the microwave case checks.
TEST_F(GameManagerTest, ProgressBarFillsIn112FramesWhateverTheTimeScale) {
    struct Case {
        bool handWash;
        float timeScale;
    };
    for (Case c : {Case{false, 0.0f}, Case{true, 1.0f}}) {
        SCOPED_TRACE(c.handWash ? "hand wash" : "microwave");
        Play(0);
        // Gets past the first 0.4 s of the level, during which the manager forces the time scale
        // back to 1 and would undo the one set next.
        world.RunFor(0.5);
        Time::SetTimeScale(c.timeScale);
        Velmo_LevelHandler& sequence = Ref(Obj("Sequence").GetComponent<Velmo_LevelHandler>());
        // The sequence object is inactive and never starts, so the test points Instance at it by
        // hand. Each case does so again, because Play() has loaded a new scene with a new object.
        Velmo_LevelHandler::Instance = &sequence;
        sequence.canActiveNextObject = false;  // as the microwave door's closing leaves it
        // This flag chooses the task. True moves the mother to the sink and runs the water; false
        // swaps the empty food for the cooked one and lets the sequence go on to its next object.
        gm().isHandWashed = c.handWash;
        gm().ShowProgressStatus();
        EXPECT_TRUE(Obj("Canvas/Panel").ActiveSelf());
        EXPECT_TRUE(gm().isProgressBarActive);
        EXPECT_FALSE(Ref(Obj("Player").GetComponent<FirstPersonInput>()).Enabled());
        EXPECT_EQ(Obj("SinkWater").ActiveSelf(), c.handWash);
        EXPECT_FALSE(Look().Enabled());
        // Only the hand wash takes the mother to the sink.
        EXPECT_EQ(Obj("Player").transform.Position().x, c.handWash ? -6.0f : 0.0f);

        UIImage& bar = Ref(Obj("Canvas/Panel/Bar").GetComponent<UIImage>());
        UIText& text = Ref(Obj("Canvas/Panel/Text").GetComponent<UIText>());
        world.Frames(50);
        EXPECT_EQ(text.text, "45.00%");
        // 50 and 61 make 111 frames, one short of full, so the single frame after this must finish
        // the bar.
        world.Frames(61);
        EXPECT_LT(bar.FillAmount(), 1.0f);
        EXPECT_EQ(Obj("SinkWater").ActiveSelf(), c.handWash);
        world.Frames(1);
        EXPECT_EQ(bar.FillAmount(), 1.0f);
        EXPECT_EQ(text.text, "100.00%");
        EXPECT_GT(gm().CurrentProgress(), 1.0f);      // the value goes past 1, the fill does not
        EXPECT_FALSE(Obj("SinkWater").ActiveSelf());  // the hands are back from the sink
        EXPECT_FALSE(gm().isProgressBarActive);
        EXPECT_EQ(Obj("House/WithFood").ActiveSelf(), !c.handWash);
        EXPECT_EQ(Obj("House/EmptyFood").ActiveSelf(), c.handWash);
        // The hand wash leaves the flag as it found it, false; the microwave alone sets it again.
        EXPECT_EQ(sequence.canActiveNextObject, !c.handWash);

        // Controls and panel come back half a second of real time after the bar is full.
        world.RunFor(0.4);
        EXPECT_TRUE(Obj("Canvas/Panel").ActiveSelf());
        EXPECT_FALSE(Look().Enabled());
        world.RunFor(0.2);
        EXPECT_FALSE(Obj("Canvas/Panel").ActiveSelf());
        EXPECT_TRUE(Look().Enabled());
        EXPECT_TRUE(Ref(Obj("Player").GetComponent<FirstPersonInput>()).Enabled());

        // A second timed task of the level runs its own bar; one asked for while
        // it fills is ignored.
        gm().ShowProgressStatus();
        EXPECT_TRUE(gm().isProgressBarActive);
        EXPECT_TRUE(Obj("Canvas/Panel").ActiveSelf());
        world.Frames(50);
        gm().ShowProgressStatus();
        EXPECT_EQ(text.text, "45.00%") << "the bar went on, not from the start";
        // 120 frames since the bar began, enough for the 112 it needs. Had the second request
        // restarted it, only 70 frames would count, about 63%, and it would still be active.
        world.Frames(70);
        EXPECT_FALSE(gm().isProgressBarActive);
    }
}

// With the player's hold-to-use, the timed task goes on only in the frames the
// use is held (the key, the captured left button or a finger), and says so.
TEST_F(GameManagerTest, WithHoldToUseTheProgressBarFillsOnlyWhileTheUseIsHeld) {
    world.engine().Service<PlayerSettings>().Set(PlayerSetting::HoldToUse, 1);
    Play(0);
    world.RunFor(0.5);
    Velmo_LevelHandler& sequence = Ref(Obj("Sequence").GetComponent<Velmo_LevelHandler>());
    Velmo_LevelHandler::Instance = &sequence;
    gm().ShowProgressStatus();
    UIText& text = Ref(Obj("Canvas/Panel/Text").GetComponent<UIText>());
    Input& in = Input::Current();
    // Nothing is held yet, so these 30 frames must add nothing, and the text asks for the hold in
    // place of a percentage.
    world.Frames(30);
    EXPECT_EQ(gm().CurrentProgress(), 0.0f);
    EXPECT_EQ(text.text, "Hold to go on");
    in.FeedKeyDown(KeyCode::E);
    world.Frames(50);
    EXPECT_EQ(text.text, "45.00%");
    in.FeedKeyUp(KeyCode::E);
    world.Frames(30);
    // Letting go keeps what was gained: 50 held frames at 0.009 are 0.45, and the 30 idle ones
    // neither add to it nor reset it.
    EXPECT_NEAR(gm().CurrentProgress(), 0.45f, 1e-4);
    EXPECT_EQ(text.text, "Hold to go on");
    in.FeedTouchBegan(7, {100, 100});
    // The finger carries on from where the key stopped: 50 and 61 held frames make 111, one short
    // of full. The 60 idle frames are not counted.
    world.Frames(61);
    EXPECT_TRUE(gm().isProgressBarActive);
    world.Frames(1);
    EXPECT_FALSE(gm().isProgressBarActive);  // full after 112 held frames, as a tap's
    in.FeedTouchEnded(7, {100, 100});
    EXPECT_EQ(text.text, "100.00%");
}

// On a 60 s level, 48 s left is exactly 80% and still earns 3 stars, while 47 earns 2; 30 s is
// exactly 50% and still earns 2, while 29 earns 1. Missed calls are taken off afterwards: 50 s
// with two missed gives 3 - 2 = 1, and 29 s with one missed stays at 1.
TEST_F(GameManagerTest, StarsRateTheShareOfTimeLeft) {
    // Each call of the baby's left unanswered costs a star, never the last one;
    // the answered ones add their bonus to the coins.
    struct Case {
        float left;
        int stars;
        int missed = 0;
        int bonus = 0;
    } cases[] = {{50, 3}, {48, 3},    {47, 2},    {45, 2},    {30, 2},        {29, 1},
                 {20, 1}, {50, 2, 1}, {50, 1, 2}, {29, 1, 1}, {50, 3, 0, 400}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.left) + " s left, " + std::to_string(c.missed) +
                     " calls missed");
        Play(0);
        // The won screen keeps a level's best stars: each case starts from none.
        levels->SetLevelStarsAchieved(gm().selectedLevel.get(), 0);
        // Set in the same frame as the win, with no count between, so the screen must show exactly
        // this time.
        gm().timer = c.left;
        gm().missedNeeds = c.missed;
        gm().needBonusCoins = c.bonus;
        gm().LevelCompleted();
        world.RunFor(2.5);
        ASSERT_EQ(WinsShown(), 1);
        EXPECT_EQ(LastWin().stars, c.stars);
        EXPECT_EQ(LastWin().levelTime, Velmo_GameManager::FormatToTimeString(c.left));
        // The first level: 100, then 10 to 49 coins a star, then the bonus.
        EXPECT_GE(LastWin().coins, 100 + 10 * c.stars + c.bonus);
        // For the case with a bonus of 400 and 3 stars the bounds are 530 and 647.
        EXPECT_LE(LastWin().coins, 100 + 49 * c.stars + c.bonus);
    }
}

TEST_F(GameManagerTest, CoinRewardOfTheFirstLevel) {
    // The coins per star vary from win to win, so the level is won 20 times to try the range more
    // than once.
    for (int run = 0; run < 20; ++run) {
        Play(0);
        gm().LevelCompleted();  // 59 of 60 s left: 3 stars
        world.RunFor(2.5);
        ASSERT_EQ(WinsShown(), 1);
        const WinShown win = LastWin();
        EXPECT_EQ(win.stars, 3);
        EXPECT_GE(win.coins, 130);
        EXPECT_LE(win.coins, 247);
        // The amount per star is drawn once and multiplied by the stars. Three separate draws
        // would not always add up to a multiple of 3.
        EXPECT_EQ((win.coins - 100) % 3, 0);
    }
    // The fixed part grows with the level: 100 at index 0, 500 at index 4. With 10 of 60 s left
    // there is one star, so 10 to 49 coins come on top.
    Play(4);
    gm().timer = 10.0f;  // 1 star
    gm().LevelCompleted();
    world.RunFor(2.5);
    ASSERT_EQ(WinsShown(), 1);
    EXPECT_GE(LastWin().coins, 510);
    EXPECT_LE(LastWin().coins, 549);
}

TEST_F(GameManagerTest, WinOpensItsScreenAfterTheDelayAndRecordsProgress) {
    struct Case {
        int index;
        // Seconds between the win and its screen: the level at index 7 waits twice as long as the
        // one at index 3.
        double delay;
    };
    for (Case c : {Case{7, 5.0}, Case{3, 2.5}}) {
        SCOPED_TRACE(c.index);
        Play(c.index);
        AudioSource& babyVoice = CryingBaby();
        Sounds();
        Haptics::Get().ClearRequests();
        gm().LevelCompleted();
        EXPECT_EQ(Sounds(), std::vector<std::string>{"win"});
        const float left = gm().timer;
        // Stops a tenth of a second early to show that neither the screen nor the silencing of the
        // baby comes before the delay is over.
        world.RunFor(c.delay - 0.1);
        EXPECT_EQ(Screen(), VelmoScreenName::Hud);
        EXPECT_EQ(WinsShown(), 0);
        EXPECT_TRUE(babyVoice.IsPlaying());
        world.RunFor(0.1);
        EXPECT_EQ(Screen(), VelmoScreenName::Win);
        ASSERT_EQ(WinsShown(), 1);
        EXPECT_EQ(gm().selectedLevel, levels->easyLevels.At(c.index));
        EXPECT_EQ(LastWin().levelNumber, std::to_string(c.index + 1));
        // The countdown froze at the win.
        EXPECT_EQ(LastWin().levelTime, Velmo_GameManager::FormatToTimeString(left));
        // The stored number is the index of the level after the one won, 8 and then 4. The second
        // case runs on the same preferences, so the value follows the latest win and not the
        // furthest one.
        EXPECT_EQ(world.engine().Prefs().GetInt("NextEASYLevel"), c.index + 1);
        EXPECT_EQ(
            world.engine().Prefs().GetInt("EASYLevel" + std::to_string(c.index + 1) + "Unlocked"),
            1);
        EXPECT_EQ(Haptic(HapticType::Success), 1);
        EXPECT_FALSE(babyVoice.IsPlaying());
        EXPECT_TRUE(Obj("Confetti").ActiveSelf());

        gm().LevelCompleted();  // a second win does nothing
        gm().LevelFailed();     // nor does a failure after the win
        // Longer than the longest delay here, 5 s, so a wrongly started second win or failure
        // would have had time to show itself.
        world.RunFor(6.0);
        EXPECT_EQ(WinsShown(), 1);
        EXPECT_FALSE(gm().IsLevelFailed());
        EXPECT_EQ(Screen(), VelmoScreenName::Win);
    }
}

TEST_F(GameManagerTest, TaskFinishedAfterTheTimeRanOutIsNotAWin) {
    Play(2);
    gm().timer = 1.0f;
    world.RunFor(1.0);
    ASSERT_TRUE(gm().IsLevelFailed());
    // The level has failed but the Lose screen is not up yet. The win must be refused in this gap
    // as well as behind the screen, and so must its sound and its stored progress.
    gm().LevelCompleted();  // during the fail delay
    world.RunFor(2.0);
    gm().LevelCompleted();  // behind the level-failed screen
    world.RunFor(3.0);
    EXPECT_EQ(Screen(), VelmoScreenName::Lose);
    EXPECT_FALSE(gm().isLevelComplete);
    EXPECT_EQ(WinsShown(), 0);
    EXPECT_FALSE(world.engine().Prefs().HasKey("NextEASYLevel"));
    EXPECT_EQ(Sounds(), std::vector<std::string>{"gamestart"});

    gm().ReviveGame();
    // The revive clears the failed state, so the same call that was refused twice now goes
    // through. Winning index 2 stores 3 as the next level.
    gm().LevelCompleted();  // after a revive the win counts again
    world.RunFor(2.5);
    EXPECT_EQ(Screen(), VelmoScreenName::Win);
    EXPECT_EQ(world.engine().Prefs().GetInt("NextEASYLevel"), 3);
}

TEST_F(GameManagerTest, TestModeTakesItsContentAndKeepsTheSelectedTime) {
    // testLevelNumber counts from 0, like the list of prefabs: 3 picks Content/L3. The time still
    // comes from the selected level at index 5, 45 s less the first count, where the level at
    // index 3 would give 59.
    Play(5, 10, {{"isTesting", true}, {"testLevelNumber", 3}});
    EXPECT_TRUE(Obj("Content/L3").ActiveSelf());
    EXPECT_FALSE(Obj("Content/L5").ActiveSelf());
    EXPECT_EQ(gm().timer, 44.0f);
}

TEST_F(GameManagerTest, MissingLevelContentIsReportedAndPlayGoesOn) {
    // Two content objects for the level at index 5: the log must name the field, and the countdown
    // must run all the same.
    Play(5, 2);
    EXPECT_TRUE(world.LogContains("levelPrefabs"));
    EXPECT_EQ(gm().timer, 44.0f);
    world.RunFor(1.0);
    EXPECT_EQ(gm().timer, 43.0f);

    levels->currentSelectedLevel = nullptr;  // nothing selected either
    // Loads by hand, since Play() would select a level again. With none selected the level is
    // already failed after its first frame.
    WriteScene();
    ASSERT_TRUE(world.LoadScene("GamePlay"));
    world.Frames(1);
    EXPECT_TRUE(gm().IsLevelFailed());
}

TEST_F(GameManagerTest, CreationHidesTheRectangleAdvert) {
    // Made before the scene loads, so that the adapter is in place when the manager is created.
    // Play() is avoided because the first frame it runs would add another hide to the count.
    SceneObject* adsObject = world.engine().CreateObject("Ads");
    AdsManager* ads = adsObject->AddComponent<AdsManager>();
    TestRectangleAdapter* adapter = adsObject->AddComponent<TestRectangleAdapter>();
    ads->rectangleImplement = adapter;
    levels->currentSelectedLevel = levels->easyLevels.At(0);
    WriteScene();
    ASSERT_TRUE(world.LoadScene("GamePlay"));
    // At creation; the HUD's banner request at the first frame hides it again.
    EXPECT_EQ(adapter->hides, 1);
}

TEST_F(GameManagerTest, PlayerIsPutBackAtTheSpawnPoint) {
    // A small scene of its own, with the body off-centre under its parent, so the test can see the
    // parent take the spawn point's place and turn while the child returns to its local zero.
    world.WriteScene("GamePlay", R"({"objects": [
        {"name": "Spawn", "position": [3, 0, -2], "rotation": [0, 90, 0]},
        {"name": "FPS", "children": [{"name": "Body", "position": [0.5, 1, 0]}]},
        {"name": "Game", "components": [{"type": "Velmo_GameManager", "fields":
            {"fpsMain": "FPS", "fpsPlayer": "FPS/Body", "playerSpwner": "Spawn"}}]}]})");
    ASSERT_TRUE(world.LoadScene("GamePlay"));
    // Any scale other than 1 would do: it shows that the call also restores normal speed.
    Time::SetTimeScale(0.3f);
    gm().FPSMainController_Setting();
    EXPECT_EQ(Obj("FPS").transform.Position(), Vector3(3, 0, -2));
    EXPECT_LT(Quaternion::Angle(Obj("FPS").transform.Rotation(), Quaternion::Euler(0, 90, 0)),
              0.01f);
    EXPECT_EQ(Obj("FPS/Body").transform.localPosition, Vector3::Zero());
    EXPECT_TRUE(Obj("FPS").ActiveSelf());
    EXPECT_EQ(Time::TimeScale(), 1.0f);
}

// Fractions are cut off, not rounded, so 19.6 shows as 19. Hours wrap at a day: 90061 s is 25 h 1
// min 1 s and reads 01:01:01, the same as 3661 s.
TEST(GameManagerFormatTest, FormatToTimeString) {
    struct Case {
        float seconds;
        const char* text;
    } cases[] = {{65, "00:01:05"},   {0, "00:00:00"},     {59, "00:00:59"},
                 {3661, "01:01:01"}, {90061, "01:01:01"}, {19.6f, "00:00:19"}};
    for (const Case& c : cases)
        EXPECT_EQ(Velmo_GameManager::FormatToTimeString(c.seconds), c.text) << c.seconds;
}

}  // namespace
