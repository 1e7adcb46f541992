// The music holder: stored volume on the own source, surviving scene loads.
#include <gtest/gtest.h>

#include "TestWorld.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/PreferenceStore.h"
#include "services/KQMusicManager.h"

namespace {
// The manager's authored reference points at the silent source on another object, while the
// playing source sits beside the manager. This lets a test see which of the two it ends up using.
constexpr const char* kMenu = R"({"objects": [
  {"name": "Elsewhere", "components": [{"type": "AudioSource", "fields": {"playOnAwake": false}}]},
  {"name": "Music", "components": [
    {"type": "AudioSource", "fields": {"clip": "song", "loop": true}},
    {"type": "KQMusicManager", "fields": {"audioSource": "Elsewhere"}}]}]})";

// Registers the clip before loading any scene that names it: 100 samples at a rate of 100, so one
// second of sound. Menu and Play have the same content, so going from one to the other brings in a
// second music manager. Frames last 0.1 s.
class KQMusicManagerTest : public ::testing::Test {
protected:
    KQMusicManagerTest() : world(TestWorld::Options{false, 0.1}) {
        AudioSystem::Get().AddClip(
            std::make_shared<AudioClip>("song", 100, 1, std::vector<float>(100, 0.1f)));
        world.WriteScene("Menu", kMenu);
        world.WriteScene("Play", kMenu);
    }
    TestWorld world;
};
}  // namespace

TEST_F(KQMusicManagerTest, TakesItsOwnSourceAndKeepsItAtTheStoredVolume) {
    // Stored before the scene is loaded, because the source must already have this volume once
    // loading is done.
    world.engine().Prefs().SetFloat("MUSIC_VOLUME", 0.6f);
    ASSERT_TRUE(world.LoadScene("Menu"));
    KQMusicManager* music = KQMusicManager::Instance.Get();
    ASSERT_NE(music, nullptr);
    AudioSource* own = music->Owner().GetComponent<AudioSource>();
    EXPECT_EQ(music->audioSource.Get(), own);  // the authored reference is replaced
    EXPECT_FLOAT_EQ(own->Volume(), 0.6f);
    EXPECT_TRUE(own->IsPlaying());

    // Values outside 0 to 1 are clamped before they are stored, so 1.4 becomes 1 and -0.2 becomes
    // 0, and the source follows the stored value at once.
    const struct { float set, stored; } cases[] = {{1.4f, 1.0f}, {-0.2f, 0.0f}, {0.5f, 0.5f}};
    for (const auto& c : cases) {
        music->MUSIC_VOLUME(c.set);
        EXPECT_FLOAT_EQ(world.engine().Prefs().GetFloat("MUSIC_VOLUME", -1.0f), c.stored);
        EXPECT_FLOAT_EQ(own->Volume(), c.stored);
    }
    // Switching music off shows up as volume 0, so the earlier volume is not kept anywhere to
    // return to; switching it on again gives 1.
    music->SetMusic(false);
    EXPECT_FLOAT_EQ(music->MUSIC_VOLUME(), 0.0f);
    EXPECT_FALSE(music->IsMusicEnabled());
    music->MUSIC_VOLUME(0.3f);
    music->SetMusic(true);  // full volume, whatever it was before
    EXPECT_FLOAT_EQ(music->MUSIC_VOLUME(), 1.0f);
    EXPECT_FLOAT_EQ(own->Volume(), 1.0f);
}

TEST_F(KQMusicManagerTest, TheTrackRunsOnAcrossSceneLoads) {
    ASSERT_TRUE(world.LoadScene("Menu"));
    KQMusicManager* music = KQMusicManager::Instance.Get();
    ASSERT_NE(music, nullptr);
    AudioSource* own = music->audioSource.Get();
    ASSERT_NE(own, nullptr);
    world.Frames(3);
    // Remembers the id of the playing voice. A track that was stopped and started again would
    // sound the same to a plain IsPlaying() check, but not have the same voice.
    const uint64_t voice = own->MainVoice()->id;
    world.engine().LoadScene("Play");
    world.Frames(12);  // past the 1 s clip: it loops
    EXPECT_EQ(KQMusicManager::Instance.Get(), music);
    EXPECT_EQ(world.engine().FindObjectsOfType<KQMusicManager>(true).size(), 1u);
    ASSERT_TRUE(own->MainVoice());
    EXPECT_EQ(own->MainVoice()->id, voice);  // the same voice, not restarted by the load
    // The later copy's source left with its object; only the survivor's music sounds.
    int songs = 0;
    // The comparison adds 1 for each voice playing this clip. Both managers name the same clip, so
    // a leftover source would make the count 2.
    for (const AudioVoice& v : AudioSystem::Get().Voices()) songs += v.clip->Name() == "song";
    EXPECT_EQ(songs, 1);
}

TEST_F(KQMusicManagerTest, WithoutAnAudioSourceTheSceneIsRefused) {
    world.WriteScene(
        "Bad", R"({"objects": [{"name": "Music", "components": [{"type": "KQMusicManager"}]}]})");
    std::vector<ContentError> errors;
    EXPECT_FALSE(world.LoadScene("Bad", &errors));
    // The missing source is reported once and against the manager's component, so the author is
    // led to the object that needs it.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].jsonPath, "/objects/0/components/0");
}
