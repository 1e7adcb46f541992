// The software mixer both windowed back ends play, rendered without a device:
// ramps, the pause, ends and loops, resampling, channels and the limiter.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/audio/SoftwareMixer.h"

namespace {

// At 1,000 frames a second every ramp takes exactly 5 frames (0.2 a frame).
constexpr int kRate = 1000;
constexpr float kRampStep = 0.2f;

AudioClipRef Clip(std::vector<float> samples, int rate = kRate, int channels = 1) {
    return std::make_shared<AudioClip>("clip", rate, channels, std::move(samples));
}
// Sample i is i / 1000: the output tells where in the clip a voice is.
AudioClipRef Slope(int frames, int rate = kRate) {
    std::vector<float> s(static_cast<size_t>(frames));
    for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<float>(i) / 1000.0f;
    return Clip(std::move(s), rate);
}
AudioVoice Voice(uint64_t id, AudioClipRef clip, bool loop = false, float gain = 1.0f) {
    AudioVoice v;
    v.id = id;
    v.clip = std::move(clip);
    v.gain = gain;
    v.loop = loop;
    return v;
}

class SoftwareMixerTest : public ::testing::Test {
protected:
    // The device has been running: its own fade in from silence is over.
    SoftwareMixerTest() { Render(5); }
    // The next `frames` frames, left channel only unless asked.
    std::vector<float> Render(int frames, int channel = 0) {
        std::vector<float> out(static_cast<size_t>(frames) * 2, 99.0f);
        mixer.Render(out.data(), frames);
        std::vector<float> side;
        for (int f = 0; f < frames; ++f) side.push_back(out[static_cast<size_t>(f) * 2 + channel]);
        return side;
    }
    // The largest change from one frame to the next, `before` leading in.
    static float LargestStep(const std::vector<float>& s, float before) {
        float largest = 0.0f;
        for (float x : s) {
            largest = std::max(largest, std::fabs(x - before));
            before = x;
        }
        return largest;
    }
    SoftwareMixer mixer{kRate, SoftwareMixer::kUnscaled};  // frame n out is frame n of the voices
};

}  // namespace

TEST_F(SoftwareMixerTest, VoicesRampInToANewVolumeAndOutWithoutAClick) {
    const auto level = Clip(std::vector<float>(1000, 0.5f));
    mixer.Mix({Voice(1, level, true)}, false);
    const std::vector<float> in = Render(8);
    EXPECT_NEAR(in[0], 0.1f, 1e-6);  // 5 ms from silence to full
    EXPECT_NEAR(in[4], 0.5f, 1e-6);
    EXPECT_NEAR(in[7], 0.5f, 1e-6);
    EXPECT_LE(LargestStep(in, 0.0f), 0.5f * kRampStep + 1e-6f);

    mixer.Mix({Voice(1, level, true, 0.2f)}, false);
    const std::vector<float> quieter = Render(8);
    EXPECT_NEAR(quieter[0], 0.4f, 1e-6);
    EXPECT_NEAR(quieter[7], 0.1f, 1e-6);
    EXPECT_LE(LargestStep(quieter, in.back()), 0.5f * kRampStep + 1e-6f);

    mixer.Mix({}, false);  // stopped: it fades, then goes
    const std::vector<float> out = Render(8);
    EXPECT_NEAR(out[0], 0.0f, 1e-6);
    EXPECT_LE(LargestStep(out, quieter.back()), 0.5f * kRampStep + 1e-6f);
    EXPECT_EQ(mixer.VoiceCount(), 0);
    for (float x : Render(4)) EXPECT_EQ(x, 0.0f);
}

TEST_F(SoftwareMixerTest, ThePauseFadesOutHoldsThePlaceAndResumesFromIt) {
    const AudioVoice v = Voice(1, Slope(1000));
    mixer.Mix({v}, false);
    const std::vector<float> playing = Render(100);  // at frame 100 of the clip
    mixer.Mix({v}, true);
    const std::vector<float> fading = Render(10);
    EXPECT_NEAR(fading[0], 0.8f * 0.100f, 1e-6);  // the master gain ramps, the clip goes on
    EXPECT_NEAR(fading[3], 0.2f * 0.103f, 1e-6);
    EXPECT_LE(LargestStep(fading, playing.back()), 0.1f * kRampStep + 0.002f);
    for (float x : Render(2000)) ASSERT_EQ(x, 0.0f);  // longer than the clip: it holds
    EXPECT_EQ(mixer.VoiceCount(), 1);

    mixer.Mix({v}, false);
    const std::vector<float> resumed = Render(10);
    EXPECT_LE(LargestStep(resumed, 0.0f), 0.12f * kRampStep);
    // From where the fade left it, a frame or two past frame 103 (the ramp's last step may
    // round to one more frame), not two seconds on.
    EXPECT_GE(resumed[9], 0.113f - 1e-6f);
    EXPECT_LE(resumed[9], 0.115f + 1e-6f);
}

TEST_F(SoftwareMixerTest, AVoiceStoppedUnderThePauseIsGoneWhenThePauseEnds) {
    const AudioVoice v = Voice(1, Clip(std::vector<float>(1000, 0.5f)), true);
    mixer.Mix({v}, false);
    Render(50);
    mixer.Mix({v}, true);
    Render(50);
    mixer.Mix({}, true);
    Render(10);
    EXPECT_EQ(mixer.VoiceCount(), 0);
    mixer.Mix({}, false);
    for (float x : Render(20)) EXPECT_EQ(x, 0.0f);
}

TEST_F(SoftwareMixerTest, VoicesDroppedBeforeAnythingRendersAreForgotten) {
    // A browser renders nothing before its first touch; the list must not grow meanwhile.
    for (uint64_t id = 1; id <= 100; ++id) mixer.Mix({Voice(id, Slope(100))}, false);
    EXPECT_EQ(mixer.VoiceCount(), 1);
}

TEST_F(SoftwareMixerTest, ALoopWrapsAndInterpolatesAcrossItsSeam) {
    // Four frames at half the output rate: half a clip frame per output frame.
    mixer.Mix({Voice(1, Clip({0.0f, 0.1f, 0.2f, 0.3f}, kRate / 2), true)}, false);
    const std::vector<float> s = Render(14);
    const float expected[] = {0.25f, 0.3f, 0.15f, 0.0f, 0.05f, 0.1f, 0.15f, 0.2f, 0.25f};
    for (size_t f = 5; f < s.size(); ++f) EXPECT_NEAR(s[f], expected[f - 5], 1e-6) << "frame " << f;
}

TEST_F(SoftwareMixerTest, AVoiceThatEndsIsNotStartedAgainWhileStillListed) {
    const AudioVoice v = Voice(1, Clip(std::vector<float>(10, 0.5f)));
    mixer.Mix({v}, false);
    const std::vector<float> first = Render(20);
    EXPECT_NEAR(first[9], 0.5f, 1e-6);
    for (size_t f = 10; f < first.size(); ++f) EXPECT_EQ(first[f], 0.0f) << "frame " << f;
    // The engine still counts it as sounding (its clock is behind the device's).
    mixer.Mix({v}, false);
    for (float x : Render(20)) EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(mixer.VoiceCount(), 1);
    mixer.Mix({}, false);
    EXPECT_EQ(mixer.VoiceCount(), 0);
}

TEST_F(SoftwareMixerTest, ResamplesByTheClipsRateAndThePitchFromTheGivenPlace) {
    struct Case {
        int clipRate;
        float pitch;
        double startSeconds;
        double startFrame;  // of the clip
        double step;        // clip frames per output frame
    };
    const Case cases[] = {
        {1000, 1.0f, 0.0, 0, 1.0},  {500, 1.0f, 0.0, 0, 0.5},    {2000, 1.0f, 0.0, 0, 2.0},
        {1000, 1.5f, 0.0, 0, 1.5},  {500, 2.0f, 0.1, 50, 1.0},   {44100, 0.25f, 0.01, 441, 11.025},
        {1000, 1.0f, -3.0, 0, 1.0}, {1000, 100.0f, 0.0, 0, 8.0},  // pitch held to 8
    };
    for (const Case& c : cases) {
        SoftwareMixer m(kRate, SoftwareMixer::kUnscaled);
        AudioVoice v = Voice(1, Slope(1000, c.clipRate));
        v.pitch = c.pitch;
        v.position = c.startSeconds;
        m.Mix({v}, false);
        std::vector<float> out(40);
        m.Render(out.data(), 20);
        for (int f = 5; f < 20; ++f)  // after the ramp in
            EXPECT_NEAR(out[static_cast<size_t>(f) * 2], (c.startFrame + c.step * f) / 1000.0, 1e-5)
                << c.clipRate << " Hz at pitch " << c.pitch << ", frame " << f;
    }
}

TEST_F(SoftwareMixerTest, StereoKeepsItsSidesMonoSoundsInBothAndMoreUseTheFirstTwo) {
    mixer.Mix({Voice(1, Clip(std::vector<float>(200, 0.3f)), true),
               Voice(2, Clip({0.5f, -0.25f, 0.5f, -0.25f}, kRate, 2), true),
               Voice(3, Clip({0.1f, 0.2f, 0.9f, 0.1f, 0.2f, 0.9f}, kRate, 3), true)},
              false);
    EXPECT_NEAR(Render(10, 0).back(), 0.3f + 0.5f + 0.1f, 1e-6);
    EXPECT_NEAR(Render(10, 1).back(), 0.3f - 0.25f + 0.2f, 1e-6);
}

TEST_F(SoftwareMixerTest, ALoudSumIsTurnedDownUnderFullScaleThenTheGainComesBack) {
    const auto loud = Clip(std::vector<float>(100, 0.8f));
    const auto low = Clip(std::vector<float>(100, -0.8f));
    mixer.Mix({Voice(1, loud, true), Voice(2, loud, true)}, false);
    for (float x : Render(50)) EXPECT_LE(x, SoftwareMixer::kCeiling);
    EXPECT_FLOAT_EQ(Render(10).back(), SoftwareMixer::kCeiling) << "turned down, not silenced";
    mixer.Mix({Voice(3, low, true), Voice(4, low, true)}, false);
    for (float x : Render(50)) EXPECT_GE(x, -SoftwareMixer::kCeiling);
    SoftwareMixer::Levels levels = mixer.TakeLevels();
    EXPECT_NEAR(levels.peakBefore, 1.6f, 1e-5);
    EXPECT_FLOAT_EQ(levels.peakAfter, SoftwareMixer::kCeiling);
    EXPECT_GT(levels.limitedFrames, 90);

    // A quiet voice alone: the gain climbs back (0.15 s a step of e) and then leaves it as it is.
    const auto quiet = Clip(std::vector<float>(100, 0.5f));
    mixer.Mix({Voice(5, quiet, true)}, false);
    const std::vector<float> back = Render(static_cast<int>(kRate * 0.1));
    EXPECT_LT(back.back(), 0.5f) << "no jump back up";
    for (size_t i = 10; i < back.size(); ++i) EXPECT_GE(back[i], back[i - 1] - 1e-6f);
    Render(kRate * 2);
    mixer.TakeLevels();
    EXPECT_EQ(Render(10).back(), 0.5f);
    EXPECT_EQ(mixer.TakeLevels().limitedFrames, 0);
}

// With its lookahead the limiter is down before a peak arrives: a wave over
// the ceiling keeps its shape (scaled, its tops never cut flat), delayed by
// the lookahead.
TEST(SoftwareMixerLimiter, ScalesAWaveInsteadOfCuttingItsTops) {
    constexpr int rate = 48000;
    SoftwareMixer mixer(rate, {SoftwareMixer::kLookaheadSeconds, 1.0f});
    const int lookahead = static_cast<int>(std::lround(SoftwareMixer::kLookaheadSeconds * rate));
    std::vector<float> wave(rate);
    for (size_t i = 0; i < wave.size(); ++i)
        wave[i] = 0.7f * static_cast<float>(std::sin(2.0 * 3.14159265358979 * 440.0 *
                                                     static_cast<double>(i) / rate));
    const auto sine = std::make_shared<AudioClip>("sine", rate, 1, wave);
    std::vector<float> out(static_cast<size_t>(rate) * 2);
    mixer.Render(out.data(), 256);  // the device's own fade in from silence
    mixer.Mix({Voice(1, sine, true), Voice(2, sine, true)}, false);
    mixer.Render(out.data(), rate);
    const SoftwareMixer::Levels levels = mixer.TakeLevels();
    EXPECT_NEAR(levels.peakBefore, 1.4f, 1e-3);
    EXPECT_LE(levels.peakAfter, SoftwareMixer::kCeiling);
    // Past the start the gain holds still (a period is far shorter than the
    // release), so each frame out is the sum `lookahead` frames before, scaled.
    const auto in = [&](size_t f) { return 2.0f * wave[f - static_cast<size_t>(lookahead)]; };
    const size_t from = static_cast<size_t>(rate) / 2, to = from + 2000;
    double cross = 0, square = 0;
    for (size_t f = from; f < to; ++f) {
        cross += static_cast<double>(out[f * 2]) * in(f);
        square += static_cast<double>(in(f)) * in(f);
    }
    const auto scale = static_cast<float>(cross / square);
    float worst = 0.0f, top = 0.0f;
    for (size_t f = from; f < to; ++f) {
        worst = std::max(worst, std::fabs(out[f * 2] - in(f)*scale));
        top = std::max(top, std::fabs(out[f * 2]));
    }
    EXPECT_LT(worst, 1e-3f) << "the wave is scaled as a whole, not bent at its tops";
    EXPECT_GT(top, 0.93f);
}

TEST_F(SoftwareMixerTest, NumbersThatAreNoneStayInsideTheClipAndTheRange) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<AudioVoice> voices;
    for (int i = 0; i < 6; ++i)
        voices.push_back(Voice(static_cast<uint64_t>(i + 1), Slope(50), i % 2));
    voices[0].gain = nan;
    voices[1].pitch = nan;
    voices[2].position = std::numeric_limits<double>::quiet_NaN();
    voices[3].position = std::numeric_limits<double>::infinity();
    voices[4].pitch = inf;
    voices[5].gain = -inf;
    voices.push_back(Voice(7, Slope(50), true));
    voices[6].position = 1e308;  // finite, but not once in frames
    mixer.Mix(voices, false);
    for (int block = 0; block < 10; ++block)
        for (float x : Render(64)) ASSERT_TRUE(x >= -1.0f && x <= 1.0f) << x;
}

// As the windowed back ends play it: the sum at half, late by the lookahead.
TEST(SoftwareMixerLimiter, TheSumIsTakenWithHeadroomSoAFewLoudSoundsFitUnderTheCeiling) {
    constexpr int rate = 48000;
    SoftwareMixer mixer(rate);
    const auto loud = std::make_shared<AudioClip>("loud", rate, 1, std::vector<float>(rate, 0.6f));
    mixer.Mix({Voice(1, loud, true), Voice(2, loud, true), Voice(3, loud, true)}, false);
    std::vector<float> out(static_cast<size_t>(rate / 10) * 2);
    mixer.Render(out.data(), rate / 10);
    EXPECT_FLOAT_EQ(out.back(), 1.8f * SoftwareMixer::kHeadroom);
    EXPECT_EQ(mixer.TakeLevels().limitedFrames, 0);
    const int lookahead = static_cast<int>(std::lround(SoftwareMixer::kLookaheadSeconds * rate));
    for (int f = 0; f < lookahead; ++f) EXPECT_EQ(out[static_cast<size_t>(f) * 2], 0.0f);
    EXPECT_GT(out[static_cast<size_t>(lookahead) * 2], 0.0f);
}

// Loud noise in bursts, far over the ceiling: the gain (not the last clamp)
// keeps every frame under it, so hardly a frame sits at the ceiling itself.
TEST(SoftwareMixerLimiter, NoiseBurstsStayUnderTheCeilingByTheGainAlone) {
    constexpr int rate = 48000;
    SoftwareMixer mixer(rate, {SoftwareMixer::kLookaheadSeconds, 1.0f});
    std::vector<float> noise(static_cast<size_t>(rate));
    uint32_t seed = 12345;
    for (size_t i = 0; i < noise.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        const float loud = (i / 4000) % 2 ? 2.5f : 0.3f;  // bursts of 1/12 s
        noise[i] = loud * (static_cast<float>(seed >> 8) / 16777216.0f * 2.0f - 1.0f);
    }
    mixer.Mix({Voice(1, std::make_shared<AudioClip>("noise", rate, 1, noise), true)}, false);
    std::vector<float> out(static_cast<size_t>(rate) * 2);
    for (int block = 0; block < 4; ++block) mixer.Render(out.data(), rate);
    int atTheCeiling = 0;
    for (float x : out) {
        ASSERT_LE(std::fabs(x), SoftwareMixer::kCeiling);
        if (std::fabs(x) >= SoftwareMixer::kCeiling - 1e-6f) ++atTheCeiling;
    }
    EXPECT_LT(atTheCeiling, rate / 100);
    EXPECT_GT(mixer.TakeLevels().peakBefore, 2.0f);
}
