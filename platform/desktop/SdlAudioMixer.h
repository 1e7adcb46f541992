#pragma once
// Plays the audio model's voices through SDL audio at 48 kHz, stereo, float.
// The main thread hands over the voices once a frame (AudioMixer::Mix); the
// audio thread mixes them under a short lock. Each voice keeps its own
// position from its start, resamples its clip by the clip's rate and the
// voice's pitch, and ramps its gain over a few milliseconds whenever it
// starts, stops, pauses or changes volume, so nothing clicks.

#include <SDL.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio/AudioSystem.h"

class SdlAudioMixer final : public AudioMixer {
public:
    static constexpr int kRate = 48000;

    SdlAudioMixer() = default;
    ~SdlAudioMixer() override;
    SdlAudioMixer(const SdlAudioMixer&) = delete;
    SdlAudioMixer& operator=(const SdlAudioMixer&) = delete;

    // Opens the default output; false with `error` when there is none (the game then runs silent).
    bool Open(std::string& error);
    void Mix(const std::vector<AudioVoice>& voices, bool paused) override;

    // Mixes `frames` stereo frames into `out` (the audio thread's work; tests of the front end call
    // it).
    void Render(float* out, int frames);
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
    static void Callback(void* self, Uint8* stream, int bytes);

    SDL_AudioDeviceID device = 0;
    bool subsystem = false;
    mutable std::mutex lock;
    std::unordered_map<uint64_t, Voice> voices;
    bool paused = false;
    float master = 0.0f;  // ramps to 0 while paused
};
