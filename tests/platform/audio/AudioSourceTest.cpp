// Audio sources and what the audio system keeps of them: voices, time, pause, the mixer hand-off.
#include <gtest/gtest.h>

#include "TestWorld.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"

namespace {

// A mono clip of `seconds` at 100 frames a second, so positions read in whole frames.
AudioClipRef Clip(const std::string& name, double seconds) {
    // The cast drops any fraction of a frame, so 0.25 s gives 25 samples. Each sample is a
    // constant 0.1, since these tests check positions and gains and not the sound itself.
    return std::make_shared<AudioClip>(
        name, 100, 1, std::vector<float>(static_cast<size_t>(seconds * 100), 0.1f));
}

// Keeps what the audio system handed over in the latest call, so a test can look at it after the
// frame is done. An earlier call's voices are overwritten; only the count adds up.
class RecordingMixer : public AudioMixer {
public:
    void Mix(const std::vector<AudioVoice>& v, bool p) override {
        // Copied, because the reference is only known to hold during the call.
        voices = v;
        paused = p;
        ++calls;
    }
    std::vector<AudioVoice> voices;
    bool paused = false;
    int calls = 0;
};

class AudioSourceTest : public ::testing::Test {
protected:
    // The second option is the frame length: each frame moves the clock by 0.1 s, which the
    // expected positions below rely on.
    AudioSourceTest() : world(TestWorld::Options{false, 0.1}) {
        speaker = world.engine().CreateObject("Speaker");
        source = speaker->AddComponent<AudioSource>();
        // Turned off so that the only voices are those a test starts itself.
        source->playOnAwake = false;
    }
    AudioSystem& Audio() { return AudioSystem::Get(); }
    TestWorld world;
    SceneObject* speaker = nullptr;
    AudioSource* source = nullptr;
};

}  // namespace

TEST_F(AudioSourceTest, OneShotsSoundOnTopAndEndWithTheirClips) {
    source->SetVolume(0.5f);
    source->PlayOneShot(Clip("long", 1.0), 0.8f);
    world.Frames(3);
    source->PlayOneShot(Clip("short", 0.25), 1.0f);
    ASSERT_EQ(source->OneShots().size(), 2u);
    EXPECT_TRUE(source->IsPlaying());

    const std::vector<AudioVoice> voices = Audio().Voices();
    ASSERT_EQ(voices.size(), 2u);
    EXPECT_FLOAT_EQ(voices[0].gain, 0.4f);  // source volume x scale
    EXPECT_NEAR(voices[0].position, 0.3,
                1e-9);  // played before frame 1, so it sounded through 3 frames
    EXPECT_FLOAT_EQ(voices[1].gain, 0.5f);
    // Two voices of one source need separate ids, as a mixer tells voices apart by id and not by
    // source.
    EXPECT_NE(voices[0].id, voices[1].id);

    world.Frames(3);  // the short one has run 0.3 s of its 0.25 s
    ASSERT_EQ(source->OneShots().size(), 1u);
    EXPECT_EQ(source->OneShots()[0].clip->Name(), "long");
    // The long clip stood at 0.6 s; ten more frames take it to 1.6 s, past its 1.0 s end.
    world.Frames(10);
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioSourceTest, VolumeAndPitchApplyAtOnceToWhatSounds) {
    source->PlayOneShot(Clip("a", 2.0), 0.5f);
    source->SetVolume(1.4f);
    // Volume is held to 0..1, so 1.4 becomes 1.0 and the gain is 1.0 x 0.5. No frame runs in
    // between: the gain follows the source's volume at once.
    EXPECT_FLOAT_EQ(source->Volume(), 1.0f);
    EXPECT_FLOAT_EQ(Audio().Voices()[0].gain, 0.5f);
    source->SetVolume(-0.2f);
    EXPECT_FLOAT_EQ(source->Volume(), 0.0f);
    // At volume zero the voice is still listed, with gain 0; muting does not end it.
    EXPECT_FLOAT_EQ(Audio().Voices()[0].gain, 0.0f);

    source->SetPitch(2.0f);
    world.Frames(1);  // one frame of 0.1 s at twice the speed
    EXPECT_NEAR(Audio().Voices()[0].position, 0.2, 1e-9);
    EXPECT_FLOAT_EQ(Audio().Voices()[0].pitch, 2.0f);
    source->SetPitch(7.0f);
    EXPECT_FLOAT_EQ(source->Pitch(), 3.0f);
}

TEST_F(AudioSourceTest, PlayRestartsTheClipAndLoopsWrap) {
    source->SetClip(Clip("music", 0.5));
    source->SetLoop(true);
    source->Play();
    world.Frames(7);  // 0.7 s into a 0.5 s clip
    ASSERT_TRUE(source->MainVoice());
    EXPECT_NEAR(source->MainVoice()->position, 0.2, 1e-9);
    const uint64_t id = source->MainVoice()->id;
    // Playing again replaces the main voice instead of rewinding it. The new id is what lets a
    // mixer see a restart.
    source->Play();
    EXPECT_NE(source->MainVoice()->id, id);
    EXPECT_EQ(source->MainVoice()->position, 0.0);

    source->SetLoop(false);
    // Clearing the loop flag reaches the voice already playing: from 0.0, six frames make 0.6 s,
    // past the 0.5 s end, so it finishes instead of wrapping.
    world.Frames(6);
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioSourceTest, StopSilencesTheClipAndEveryOneShot) {
    source->SetClip(Clip("music", 5.0));
    source->Play();
    source->PlayOneShot(Clip("a", 5.0));
    source->PlayOneShot(Clip("b", 5.0));
    source->Stop();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_TRUE(Audio().Voices().empty());
}

TEST_F(AudioSourceTest, ADisabledOrInactiveSourceIsSilent) {
    source->SetClip(Clip("music", 5.0));
    source->Play();
    source->SetEnabled(false);
    EXPECT_FALSE(source->IsPlaying());  // disabling stops it
    source->Play();
    source->PlayOneShot(Clip("a", 1.0));
    EXPECT_FALSE(source->IsPlaying());

    source->SetEnabled(true);
    // The source itself is enabled again here, so this covers the other condition: its object must
    // be active too.
    speaker->SetActive(false);
    source->PlayOneShot(Clip("a", 1.0));
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioSourceTest, PlayOnAwakeStartsWhenEnabled) {
    SceneObject* radio = world.engine().CreateObject("Radio");
    // Deactivated before the component is added, so the clip can be set before playOnAwake, left
    // at its default here, takes effect.
    radio->SetActive(false);
    AudioSource* s = radio->AddComponent<AudioSource>();
    s->SetClip(Clip("music", 5.0));
    EXPECT_FALSE(s->IsPlaying());
    radio->SetActive(true);
    EXPECT_TRUE(s->IsPlaying());
}

TEST_F(AudioSourceTest, ListenerPauseHoldsEveryVoiceAndTellsTheMixer) {
    RecordingMixer mixer;
    Audio().SetMixer(&mixer);
    source->PlayOneShot(Clip("a", 1.0));
    world.Frames(2);
    EXPECT_EQ(mixer.calls, 2);
    ASSERT_EQ(mixer.voices.size(), 1u);
    const double at = mixer.voices[0].position;

    AudioListener::SetPause(true);
    EXPECT_TRUE(AudioListener::Pause());
    // Two seconds, twice the clip's length: a clock that still ran would have ended the voice.
    world.Frames(20);
    ASSERT_EQ(mixer.voices.size(), 1u);  // held, not ended
    EXPECT_EQ(mixer.voices[0].position, at);
    EXPECT_TRUE(mixer.paused);

    AudioListener::SetPause(false);
    world.Frames(1);
    EXPECT_GT(mixer.voices[0].position, at);
    EXPECT_FALSE(mixer.paused);
    // The mixer is a local of this test, so the audio system must let go of its pointer before it
    // is destroyed.
    Audio().SetMixer(nullptr);
}

TEST_F(AudioSourceTest, TimeScaleDoesNotSlowSound) {
    Time::SetTimeScale(0.0f);
    source->PlayOneShot(Clip("a", 1.0));
    world.Frames(3);
    EXPECT_NEAR(source->OneShots()[0].position, 0.3, 1e-9);
    // The time scale is global, so it is put back for whatever runs next.
    Time::SetTimeScale(1.0f);
}

TEST_F(AudioSourceTest, HistoryRecordsEveryPlayAndDestroyedSourcesLeave) {
    source->SetVolume(0.5f);
    source->SetPitch(1.5f);
    source->PlayOneShot(Clip("click", 0.1), 0.5f);
    source->SetClip(Clip("song", 3.0));
    source->SetLoop(true);
    source->Play();
    // Plays are recorded as they start, with no frame needed. The first gain is volume 0.5 x scale
    // 0.5 = 0.25.
    const auto& h = Audio().History();
    ASSERT_EQ(h.size(), 2u);
    EXPECT_EQ(h[0].source, "Speaker");
    EXPECT_EQ(h[0].clip, "click");
    EXPECT_FLOAT_EQ(h[0].gain, 0.25f);
    EXPECT_FLOAT_EQ(h[0].pitch, 1.5f);
    EXPECT_TRUE(h[0].oneShot);
    EXPECT_EQ(h[1].clip, "song");
    EXPECT_TRUE(h[1].loop);

    ASSERT_EQ(Audio().Sources().size(), 1u);
    Destroy(speaker);
    // The checks come after a frame, which gives the destruction time to take effect.
    world.Frames(1);
    EXPECT_TRUE(Audio().Sources().empty());
    EXPECT_TRUE(Audio().Voices().empty());
}

namespace {
// Plays a one-shot from its Start, that is inside a frame.
class PlaysInAFrame : public Component {
public:
    // The clip must be set before the object's first frame, because Start reads it then.
    void Start() override { GetComponent<AudioSource>()->PlayOneShot(clip); }
    AudioClipRef clip;
};
}  // namespace

TEST_F(AudioSourceTest, AVoiceStartedInAFrameStartsFromZeroThatFrame) {
    PlaysInAFrame* p = speaker->AddComponent<PlaysInAFrame>();
    p->clip = Clip("a", 1.0);
    world.Frames(1);
    ASSERT_EQ(source->OneShots().size(), 1u);
    // Unlike a voice started between frames, which counts the whole next frame, one started inside
    // a frame gets none of that frame's 0.1 s.
    EXPECT_EQ(source->OneShots()[0].position, 0.0);
    world.Frames(1);
    EXPECT_NEAR(source->OneShots()[0].position, 0.1, 1e-9);
}
