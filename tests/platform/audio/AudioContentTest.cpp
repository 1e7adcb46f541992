// The game's own sounds in content/sounds: every file loads and is fit to play.
#include <gtest/gtest.h>

#include <cmath>

#include "TestWorld.h"
#include "platform/audio/AudioSystem.h"

TEST(AudioContent, EveryShippedSoundLoadsAndIsAudibleWithoutClipping) {
    TestWorld world(TestWorld::Options{true});
    AudioSystem& audio = AudioSystem::Get();
    std::vector<ContentError> errors;
    EXPECT_TRUE(audio.LoadAll(errors)) << (errors.empty() ? "" : errors[0].ToString());
    for (const char* name :
         {"click", "coins", "game_start", "fail", "fanfare", "star", "alarm", "fridge_door",
          "microwave_door", "baby_cry", "baby_laugh", "baby_coo", "music_loop"}) {
        SCOPED_TRACE(name);
        const AudioClipRef clip = audio.FindClip(name);
        ASSERT_TRUE(clip);
        EXPECT_GT(clip->Peak(), 0.2f);
        EXPECT_LE(clip->Peak(), 1.0f);
        EXPECT_GT(clip->Length(), 0.02);
        EXPECT_LT(clip->Length(), 25.0);
    }
}

TEST(AudioContent, TheMusicLoopsWithoutAClick) {
    TestWorld world(TestWorld::Options{true});
    const AudioClipRef music = AudioSystem::Get().FindClip("music_loop");
    ASSERT_TRUE(music);
    EXPECT_NEAR(music->Length(), 20.0, 1e-3);  // 32 beats at 96 a minute: the loop is whole bars
    const auto& s = music->Samples();
    EXPECT_LT(std::fabs(s.front()), 0.02f);
    EXPECT_LT(std::fabs(s.back()), 0.02f);
}

// A headless run makes clips that render on first use: before that they
// already know their length, and then they hold exactly the samples the
// eager synthesis makes.
TEST(AudioContent, ClipsRenderedOnFirstUseMatchTheEagerOnes) {
    std::vector<AudioClipRef> eager;
    const char* names[] = {"click", "coins", "baby_cry", "microwave_door", "music_loop"};
    {
        TestWorld world(TestWorld::Options{true});
        for (const char* name : names) eager.push_back(AudioSystem::Get().FindClip(name));
    }
    TestWorld world(TestWorld::Options{true});
    AudioSystem::Get().SetRenderOnFirstUse(true);
    for (size_t i = 0; i < eager.size(); ++i) {
        SCOPED_TRACE(names[i]);
        ASSERT_TRUE(eager[i]);
        EXPECT_TRUE(eager[i]->Rendered());
        const AudioClipRef lazy = AudioSystem::Get().FindClip(names[i]);
        ASSERT_TRUE(lazy);
        EXPECT_FALSE(lazy->Rendered());
        EXPECT_EQ(lazy->Frames(), eager[i]->Frames());
        EXPECT_EQ(lazy->Length(), eager[i]->Length());
        EXPECT_EQ(lazy->Samples(), eager[i]->Samples());
        EXPECT_TRUE(lazy->Rendered());
        EXPECT_EQ(lazy->Peak(), eager[i]->Peak());
    }
}
