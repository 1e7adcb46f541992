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
// - the sum is clamped to -1..1.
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

    explicit SoftwareMixer(int rate = kDefaultRate);

    void Mix(const std::vector<AudioVoice>& voices, bool paused) override;
    // Mixes `frames` stereo frames into `out` (2 x frames floats, overwritten).
    void Render(float* out, int frames);
    int Rate() const { return rate; }
    // Voices kept now: the listed ones, and stopped ones still fading out.
    int VoiceCount() const;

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
    // Adds `frames` frames of the voice to `out`, each scaled by `master`'s gain of that frame.
    void MixVoice(Voice& v, float* out, const float* master, int frames) const;

    const int rate;
    const float rampStep;  // gain change per output frame
    mutable std::mutex lock;
    std::unordered_map<uint64_t, Voice> voices;
    std::vector<float> masterGains;  // per frame of the block being rendered (kept: no allocation)
    bool paused = false;
    float master = 0.0f;  // ramps to 0 while paused
};
