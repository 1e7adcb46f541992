#pragma once
// The audio model's voices mixed in software into interleaved stereo float
// frames at one output rate: what both windowed back ends play, so they sound
// the same. The engine hands over the voices once a frame (AudioMixer::Mix);
// the device asks for frames when it wants them (Render). Each voice keeps
// its own position from its start, resamples its clip by the clip's rate and
// the voice's pitch, and ramps its gain over a few milliseconds whenever it
// starts, stops, pauses or changes volume, so nothing clicks.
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

    explicit SoftwareMixer(int rate = kDefaultRate);

    void Mix(const std::vector<AudioVoice>& voices, bool paused) override;
    // Mixes `frames` stereo frames into `out` (2 x frames floats, overwritten).
    void Render(float* out, int frames);
    int Rate() const { return rate; }
    // Voices kept now: listed ones, and stopped ones still fading out.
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

    const int rate;
    const float rampPerFrame;
    mutable std::mutex lock;
    std::unordered_map<uint64_t, Voice> voices;
    bool paused = false;
    float master = 0.0f;  // ramps to 0 while paused
};
