#pragma once
// The audio model's voices mixed in software into interleaved stereo float
// frames at one output rate: what both windowed back ends play (SDL's
// callback on the desktop, an OpenAL stream in the browser), so they sound
// the same. The engine hands over the voices once a frame (AudioMixer::Mix);
// the device asks for frames when it wants them (Render), and only rendering
// moves the voices on.
//
// The rules it keeps:
// - a voice starts at the position the engine gives the first time its id is
//   seen and keeps its own position from then on; its clip is resampled
//   linearly by the clip's rate and the voice's pitch (a mono clip sounds in
//   both channels, a clip of more than two uses its first two);
// - its gain ramps over 5 ms whenever it starts, stops or changes volume, so
//   nothing clicks; a voice missing from a later Mix fades out and goes;
// - the listener pause ramps a master gain to silence over the same 5 ms,
//   then holds every voice where it is until the pause ends;
// - a non-looping voice that reaches its clip's end falls silent and is not
//   started again while the engine still lists it; a looping one wraps;
// - the sum is taken at kHeadroom (-8.5 dB): the game's sounds are each made
//   near full scale, and a few of them at once with the music must still fit
//   (the thirty levels stack task chimes, the baby's reactions and her voice);
// - then it goes through a limiter whose output never passes kCeiling
//   (-0.5 dBFS): it looks kLookaheadSeconds ahead (the output is that much
//   late), so the gain is already down, smoothly, when a peak arrives, and it
//   comes back to 1 over about kReleaseSeconds: a loud moment is made quieter
//   instead of having its tops cut off. The content's levels keep the sum under
//   the ceiling on their own; the limiter is the guard for what they miss.
//
// Mix and Render may run on different threads (SDL renders on its audio
// thread): both take the mixer's lock for the length of the call.

#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/audio/AudioSystem.h"

class SoftwareMixer final : public AudioMixer {
public:
    static constexpr int kDefaultRate = 48000;
    static constexpr double kRampSeconds = 0.005;
    static constexpr float kCeiling = 0.944f;  // -0.5 dBFS
    static constexpr double kReleaseSeconds = 0.15;
    static constexpr double kLookaheadSeconds = 0.002;
    static constexpr float kHeadroom = 0.375f;
    struct Tuning {
        double lookaheadSeconds = kLookaheadSeconds;
        float headroom = kHeadroom;
    };
    // The voices summed as they are, a frame out for a frame in: what tests of
    // the voices themselves use (the limiter still guards the ceiling).
    static constexpr Tuning kUnscaled{0.0, 1.0f};

    // What the limiter saw since the last call: the loudest sample of the sum
    // before it and after it, and how many frames it turned down.
    struct Levels {
        float peakBefore = 0.0f;
        float peakAfter = 0.0f;
        int64_t limitedFrames = 0;
    };

    explicit SoftwareMixer(int rate = kDefaultRate);
    SoftwareMixer(int rate, Tuning tuning);

    void Mix(const std::vector<AudioVoice>& voices, bool paused) override;
    // Mixes `frames` stereo frames into `out` (2 x frames floats, overwritten).
    void Render(float* out, int frames);
    int Rate() const { return rate; }
    // Voices kept now: the listed ones, and stopped ones still fading out.
    int VoiceCount() const;
    Levels TakeLevels();

private:
    struct Voice {
        AudioClipRef clip;
        double position = 0.0;  // in clip frames
        float gain = 0.0f;      // what is applied now (ramps)
        float targetGain = 0.0f;
        float pitch = 1.0f;
        bool loop = false;
        bool stopping = false;  // ramps to 0, then goes
        bool ended = false;
    };
    // The limiter over the block in place: the delayed frames out, each
    // scaled by the mean over the lookahead of the lowest gain any frame in
    // the lookahead needs, which is never above what the frame going out needs.
    void Limit(float* out, int frames);
    // Adds `frames` frames of the voice to `out`, each scaled by `master`'s gain of that frame.
    void MixVoice(Voice& v, float* out, const float* master, int frames) const;

    const int rate;
    const float headroom;
    const float rampStep;     // gain change per output frame
    const float releaseStep;  // share of the way back to 1 the limiter's gain goes each frame
    const int lookahead;      // frames
    mutable std::mutex lock;
    std::unordered_map<uint64_t, Voice> voices;
    std::vector<float> masterGains;  // per frame of the block being rendered (kept: no allocation)
    bool paused = false;
    float master = 0.0f;  // ramps to 0 while paused
    // The limiter's state, sized at construction (no allocation while it plays).
    std::vector<float> delayed;  // the last `lookahead` stereo frames in, a ring
    struct Need {
        int64_t frame;
        float gain;
    };
    std::vector<Need> lowest;  // ring of rising needs: the front is the window's lowest
    size_t lowestHead = 0, lowestCount = 0;
    std::vector<float> held;  // the lowest needs of the last `lookahead` frames, a ring
    double heldSum = 0.0;
    size_t ringAt = 0;  // where `delayed` and `held` are written next
    int64_t framesIn = 0;
    float limiterGain = 1.0f;
    Levels levels;
};
