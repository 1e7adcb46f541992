#pragma once
// Plays the engine's software mixer (platform/audio/SoftwareMixer.h) through
// SDL audio at 48 kHz, stereo, float: SDL's audio thread asks the mixer for
// each block, the main thread hands over the voices once a frame; the mixer's
// own lock keeps the two apart.

#include <SDL.h>

#include <string>
#include <vector>

#include "platform/audio/SoftwareMixer.h"

class SdlAudioMixer final : public AudioMixer {
public:
    static constexpr int kRate = SoftwareMixer::kDefaultRate;

    SdlAudioMixer() = default;
    ~SdlAudioMixer() override;
    SdlAudioMixer(const SdlAudioMixer&) = delete;
    SdlAudioMixer& operator=(const SdlAudioMixer&) = delete;

    // Opens the default output; false with `error` when there is none (the game then runs silent).
    bool Open(std::string& error);
    void Mix(const std::vector<AudioVoice>& voices, bool paused) override {
        mixer.Mix(voices, paused);
    }

private:
    static void Callback(void* self, Uint8* stream, int bytes);

    SoftwareMixer mixer{kRate};
    SDL_AudioDeviceID device = 0;
    bool subsystem = false;
};
