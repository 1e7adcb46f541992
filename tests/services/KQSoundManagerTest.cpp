// The sound-effect player: stored volume, kinds and entries, the clip draw, content checks.
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "TestWorld.h"
#include "VelmoRun.h"
#include "WasmSkip.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/PreferenceStore.h"
#include "services/KQSoundManager.h"

namespace {

// Builds a clip in memory, so no sound files are needed. The samples are all alike; the tests tell
// clips apart by name alone.
AudioClipRef Clip(const std::string& name) {
    return std::make_shared<AudioClip>(name, 100, 1, std::vector<float>(50, 0.1f));
}

// Takes the kind as a number, so a test can use the stored value directly. An empty name list
// gives an entry without clips, and the defaults of 1 leave loudness and pitch unchanged.
KQSound Entry(int kind, std::vector<std::string> clipNames, float volume = 1.0f,
              float pitch = 1.0f) {
    KQSound s;
    s.type = static_cast<SoundType>(kind);
    for (const std::string& n : clipNames) s.clips.push_back(Clip(n));
    s.volume = volume;
    s.pitch = pitch;
    return s;
}

// Each test calls Make itself instead of relying on SetUp, because some must first write the
// preferences and restart the world, and one needs a manager without a source.
class KQSoundManagerTest : public ::testing::Test {
protected:
    void Make() {
        SceneObject* o = world.engine().CreateObject("Sounds");
        // The source is added before the manager, which applies the stored volume to it as soon as
        // it is created.
        source = o->AddComponent<AudioSource>();
        source->playOnAwake = false;
        manager = o->AddComponent<KQSoundManager>();
    }
    // The clips that sounded since the last call, in order.
    std::vector<std::string> Played() {
        // The history belongs to the one shared audio system, so it is cleared after reading;
        // otherwise the next call would count the same plays again.
        std::vector<std::string> out;
        for (const auto& r : AudioSystem::Get().History()) out.push_back(r.clip);
        AudioSystem::Get().ClearHistory();
        return out;
    }
    TestWorld world;
    AudioSource* source = nullptr;
    KQSoundManager* manager = nullptr;
};

}  // namespace

TEST_F(KQSoundManagerTest, VolumeIsClampedStoredAndFollowedByTheSource) {
    Make();
    EXPECT_FLOAT_EQ(manager->SOUND_VOLUME(), 1.0f);  // a fresh install plays at full volume
    EXPECT_FLOAT_EQ(source->Volume(), 1.0f);
    // Values outside 0..1 land on the nearer end: 1.4 is stored as 1 and -0.2 as 0, while 0.35 is
    // kept.
    const struct {
        float set, stored;
    } cases[] = {{1.4f, 1.0f}, {-0.2f, 0.0f}, {0.35f, 0.35f}, {1.0f, 1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        manager->SOUND_VOLUME(c.set);
        // The default of -1 is out of range, so a volume that was never stored cannot pass for a
        // clamped one.
        EXPECT_FLOAT_EQ(world.engine().Prefs().GetFloat("SOUND_VOLUME", -1.0f), c.stored);
        EXPECT_FLOAT_EQ(source->Volume(), c.stored);
        // There is no separate switch: sound counts as enabled whenever the volume is above 0, so
        // 0.35 is on and only 0 is off.
        EXPECT_EQ(manager->IsSoundEnabled(), c.stored > 0.0f);
    }
}

TEST_F(KQSoundManagerTest, CreationAppliesTheStoredVolume) {
    // The value has to be in the store before Make, because this test never calls the setter and
    // checks what creation alone does.
    world.engine().Prefs().SetFloat("SOUND_VOLUME", 0.25f);
    world.Restart();
    Make();
    EXPECT_FLOAT_EQ(source->Volume(), 0.25f);
}

// A volume edited into the file out of 0..1 never reaches a source as is: it is
// used clamped, said once with the file, and left in the file.
TEST_F(KQSoundManagerTest, AStoredVolumeOutOfRangeIsUsedClampedAndSaid) {
    // Written straight into the file, since the setter would clamp it. The restart makes the
    // engine read the file again.
    std::ofstream(world.PrefsPath()) << R"({"SOUND_VOLUME": 5})";
    world.Restart();
    Make();
    EXPECT_FLOAT_EQ(manager->SOUND_VOLUME(), 1.0f);
    EXPECT_FLOAT_EQ(source->Volume(), 1.0f);
    EXPECT_TRUE(world.LogContains(world.PrefsPath().string() + ": SOUND_VOLUME: 5 is outside 0..1"))
        << ::testing::PrintToString(world.Log());
    // Reading clamps without writing back, so the store still says 5.
    EXPECT_FLOAT_EQ(world.engine().Prefs().GetFloat("SOUND_VOLUME"), 5.0f);
}

TEST_F(KQSoundManagerTest, SetSoundStoresFullOrNothingAndSilentPlaysStillHappen) {
    Make();
    manager->sounds = {Entry(1, {"click"})};
    // A volume between the ends shows that switching off does not remember it: SetSound(false)
    // overwrites 0.4 with 0, and switching on again gives 1.
    manager->SOUND_VOLUME(0.4f);
    manager->SetSound(false);
    EXPECT_FLOAT_EQ(manager->SOUND_VOLUME(), 0.0f);
    EXPECT_FALSE(manager->IsSoundEnabled());
    manager->Play(SoundType::BUTTON);
    // Muting works through the gain. The play still goes to the audio system and is recorded, at
    // gain 0.
    ASSERT_EQ(AudioSystem::Get().History().size(), 1u);
    EXPECT_FLOAT_EQ(AudioSystem::Get().History()[0].gain, 0.0f);
    manager->SetSound(true);
    EXPECT_FLOAT_EQ(manager->SOUND_VOLUME(), 1.0f);
    EXPECT_FLOAT_EQ(source->Volume(), 1.0f);
}

TEST_F(KQSoundManagerTest, HeardLoudnessIsTheStoredVolumeTimesTheEntryVolumeAtTheEntryPitch) {
    Make();
    manager->sounds = {Entry(2, {"coins"}, 0.6f, 1.3f), Entry(7, {"star"}, 1.0f, 0.8f)};
    manager->SOUND_VOLUME(0.5f);
    manager->Play(2);
    const std::vector<AudioVoice> voices = AudioSystem::Get().Voices();
    ASSERT_EQ(voices.size(), 1u);
    // 0.5 stored times 0.6 of the entry gives 0.3.
    EXPECT_FLOAT_EQ(voices[0].gain, 0.3f);
    EXPECT_FLOAT_EQ(voices[0].pitch, 1.3f);
    // The pitch stays on the shared source: the next play changes it for what still sounds.
    manager->Play(7);
    // The coins began at 1.3 but now sound at 0.8 too, because both plays share one source.
    for (const AudioVoice& v : AudioSystem::Get().Voices()) EXPECT_FLOAT_EQ(v.pitch, 0.8f);
    EXPECT_EQ(source->OneShots().size(), 2u);  // on top of each other
}

TEST_F(KQSoundManagerTest, KindsWithoutAnEntryDoNothing) {
    Make();
    manager->sounds = {Entry(1, {"click"}, 1.0f, 1.5f)};
    manager->Play(1);
    // Empties the history of the click, so that the check below sees only what the kinds without
    // an entry do.
    Played();
    manager->Play(SoundType::LetsGo);
    manager->Play(99);
    manager->Stop(6);
    EXPECT_TRUE(Played().empty());
    EXPECT_TRUE(source->IsPlaying());  // Stop of a kind without an entry leaves the source alone
    // Still the pitch of the click: a play that finds no entry must not touch the shared source.
    EXPECT_FLOAT_EQ(source->Pitch(), 1.5f);
}

TEST_F(KQSoundManagerTest, OnlyTheFirstEntryOfAKindEverPlays) {
    Make();
    manager->sounds = {Entry(9, {"fridge-a", "fridge-b"}), Entry(9, {"other"}),
                       Entry(10, {"oven"})};
    // Seeding makes the draw between the two fridge clips repeatable. Over 200 plays, a draw that
    // also took in the second entry of kind 9 would almost surely show "other".
    manager->SeedRandom(7);
    for (int i = 0; i < 200; ++i) manager->Play(9);
    for (const std::string& clip : Played()) EXPECT_NE(clip, "other");
}

TEST_F(KQSoundManagerTest, ThreeClipsAreDrawnWithEqualChance) {
    Make();
    manager->sounds = {Entry(5, {"a", "b", "c"})};
    constexpr int kPlays = 3000;
    // Several seeds, so that the result does not hang on one lucky sequence. Each is fixed, so a
    // failure can be repeated.
    for (uint32_t seed : {1u, 2u, 3u, 20240601u}) {
        SCOPED_TRACE(seed);
        manager->SeedRandom(seed);
        std::map<std::string, int> counts;
        for (int i = 0; i < kPlays; ++i) {
            manager->Play(5);
            source->Stop();  // keep the source light; the history is what counts
        }
        // Played also clears the history, so each seed starts counting from nothing.
        for (const std::string& c : Played()) ++counts[c];
        // Must come before the sum: a clip that was never drawn has no place in the map and would
        // add nothing to it.
        ASSERT_EQ(counts.size(), 3u);
        // Chi-square with 2 degrees of freedom; 13.8 is exceeded by chance once in a thousand.
        double chi = 0.0;
        for (const auto& [clip, n] : counts)
            chi += (n - kPlays / 3.0) * (n - kPlays / 3.0) / (kPlays / 3.0);
        // With 1000 plays expected per clip, counts of 1050, 980 and 970 give 2.5 + 0.4 + 0.9 =
        // 3.8 and pass; 1100, 950 and 950 give 15 and fail.
        EXPECT_LT(chi, 13.8);
    }
}

TEST_F(KQSoundManagerTest, AnEntryWithoutClipsIsSkipped) {
    Make();
    // The first entry of kind 4 is empty and the second has a clip. The search does not move on to
    // the second, and the first one's pitch of 2 is not applied either.
    manager->sounds = {Entry(4, {}, 1.0f, 2.0f), Entry(4, {"fail"})};
    manager->Play(SoundType::Fail);
    EXPECT_TRUE(Played().empty());
    EXPECT_FLOAT_EQ(source->Pitch(), 1.0f);
}

TEST_F(KQSoundManagerTest, StopSilencesEveryEffectOnTheSource) {
    Make();
    manager->sounds = {Entry(1, {"click"}), Entry(2, {"coins"})};
    manager->Play(1);
    manager->Play(2);
    // The kind only decides whether there is an entry to stop. The source is shared, so stopping
    // the coins ends the click as well.
    manager->Stop(2);
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(KQSoundManagerTest, WithoutAnAudioSourceNothingPlaysAndNothingBreaks) {
    // Make is not used here, so the object has no AudioSource and the calls below must cope
    // without one.
    manager = world.engine().CreateObject("Bare")->AddComponent<KQSoundManager>();
    manager->sounds = {Entry(1, {"click"})};
    manager->SOUND_VOLUME(0.5f);
    manager->Play(1);
    manager->Stop(1);
    EXPECT_TRUE(Played().empty());
}

namespace {

class KQSoundManagerScenes : public ::testing::Test {
protected:
    // Members are built before this body runs, so the world's folder already exists. The clip file
    // has to be written before a test loads a scene that names "tick".
    KQSoundManagerScenes() {
        std::filesystem::create_directories(world.Dir() / "content" / "sounds");
        std::ofstream(world.Dir() / "content" / "sounds" / "tick.json")
            << R"({"layers": [{"kind": "tone", "frequency": 1000, "duration": 0.02}]})";
    }
    // A scene with a sound manager whose list holds `sounds` (JSON) and, when
    // `complete`, an entry for every kind the game plays after them.
    static std::string Scene(const std::string& sounds, bool complete = true,
                             bool withSource = true) {
        std::string list = sounds;
        // The added entries follow the given ones, so a mistake in `sounds` stays at index 0 of
        // the list. A kind may then appear twice, which the load accepts.
        if (complete)
            for (int kind : KQSoundManager::PlayedKinds())
                list += std::string(list.empty() ? "" : ", ") + R"({"type": )" +
                        std::to_string(kind) + R"(, "clips": ["tick"]})";
        // With a source the manager is component 1, without one it is component 0; the expected
        // error paths depend on this.
        return R"({"objects": [{"name": "Sounds", "components": [)" +
               std::string(withSource
                               ? R"({"type": "AudioSource", "fields": {"playOnAwake": false}}, )"
                               : "") +
               R"({"type": "KQSoundManager", "fields": {"sounds": [)" + list + "]}}]}]}";
    }
    TestWorld world;
};

}  // namespace

TEST_F(KQSoundManagerScenes, SoundListsAreCheckedWhenTheSceneLoads) {
    // Each path is relative to the manager component. In the fourth case only BUTTON has an entry,
    // so the first kind reported missing is 2, the coins.
    struct Case {
        const char* name;
        std::string scene;
        std::string path;
        const char* message;
    } cases[] = {
        {"entry without clips", Scene(R"({"type": "Win", "clips": []})"), "/fields/sounds/0/clips",
         "needs at least one clip"},
        {"null clip", Scene(R"({"type": "Win", "clips": [null]})"), "/fields/sounds/0/clips/0",
         "not null"},
        {"loud entry", Scene(R"({"type": 3, "clips": ["tick"], "volume": 1.5})"),
         "/fields/sounds/0/volume", "from 0 to 1"},
        {"kind the game plays", Scene(R"({"type": "BUTTON", "clips": ["tick"]})", false),
         "/fields/sounds", "no entry for sound kind 2 (Coins)"},
        {"no source", Scene("", true, false), "", "has none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world.WriteScene("Menu", c.scene);
        std::vector<ContentError> errors;
        EXPECT_FALSE(world.LoadScene("Menu", &errors));
        ASSERT_FALSE(errors.empty());
        const std::string prefix = c.name == std::string("no source") ? "/objects/0/components/0"
                                                                      : "/objects/0/components/1";
        // Only the first error is compared, but its path must match exactly.
        EXPECT_EQ(errors[0].jsonPath, prefix + c.path);
        EXPECT_NE(errors[0].message.find(c.message), std::string::npos) << errors[0].message;
    }
    // The counterpart to the refusals: a complete list with a pitch other than 1 and the same clip
    // named twice loads without errors.
    world.WriteScene("Menu",
                     Scene(R"({"type": "LetsGo", "clips": ["tick", "tick"], "pitch": 1.2})"));
    std::vector<ContentError> errors;
    EXPECT_TRUE(world.LoadScene("Menu", &errors)) << (errors.empty() ? "" : errors[0].ToString());
}

TEST_F(KQSoundManagerScenes, TheFirstCopySurvivesSceneLoadsAndLaterCopiesLeave) {
    // Both scenes bring a manager of their own, so loading the second one puts two copies side by
    // side for a moment.
    world.WriteScene("Menu", Scene(""));
    world.WriteScene("Play", Scene(""));
    ASSERT_TRUE(world.LoadScene("Menu"));
    KQSoundManager* first = KQSoundManager::Instance.Get();
    ASSERT_NE(first, nullptr);
    world.engine().LoadScene("Play");
    world.Frames(2);
    EXPECT_EQ(world.engine().ActiveSceneName(), "Play");
    EXPECT_EQ(KQSoundManager::Instance.Get(), first);
    EXPECT_EQ(world.engine().FindObjectsOfType<KQSoundManager>(true).size(), 1u);
    // The survivor must still be able to play, which needs the source on its own object to have
    // come through the load with it.
    KQSoundManager::Instance->Play(SoundType::BUTTON);
    EXPECT_EQ(AudioSystem::Get().History().back().clip, "tick");
}

TEST_F(KQSoundManagerScenes, CheckContentReportsAnEntryWithoutClipsAndAMissingKind) {
    VELMO_SKIP_IN_WASM(kWasmNoProcesses);
    std::string scene = Scene(R"({"type": "Win", "clips": []})");
    // Must match the text Scene writes for kind 2 character for character; if it were not found,
    // the erase below would throw.
    const std::string coins = R"({"type": 2, "clips": ["tick"]})";
    // The two extra characters are the comma and space after the entry. This keeps the JSON valid
    // only while the coins are not the last of the played kinds.
    scene.erase(scene.find(coins), coins.size() + 2);  // and the list now lacks the coins
    world.WriteScene("MainMenu", scene);
    // Runs the check as a separate process, so the exit status and the printed text are tested as
    // a caller of the command sees them.
    const VelmoRun run =
        RunVelmo("--check-content --content " + (world.Dir() / "content").string());
    const std::string& out = run.out;
    EXPECT_EQ(run.status, 1) << out;
    EXPECT_NE(out.find("FAIL"), std::string::npos) << out;
    EXPECT_NE(
        out.find(
            "MainMenu.json: /objects/0/components/1/fields/sounds/0/clips: a sound entry needs"),
        std::string::npos)
        << out;
    // Both mistakes must appear in the same run: the check does not stop at the first one.
    EXPECT_NE(out.find("no entry for sound kind 2 (Coins)"), std::string::npos) << out;
}
