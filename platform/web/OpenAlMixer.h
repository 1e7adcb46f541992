#pragma once
// Plays the audio model's voices through OpenAL, which emscripten runs on
// Web Audio: one source per voice, one buffer per clip (16-bit, made the
// first time the clip sounds). The browser starts sound only after a user
// gesture, so the context is resumed on the first touch, click or key.

#include <AL/al.h>
#include <AL/alc.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio/AudioSystem.h"

class OpenAlMixer final : public AudioMixer {
public:
    OpenAlMixer() = default;
    ~OpenAlMixer() override;
    OpenAlMixer(const OpenAlMixer&) = delete;
    OpenAlMixer& operator=(const OpenAlMixer&) = delete;

    // False with `error` when the browser has no audio (the game then runs silent).
    bool Open(std::string& error);
    void Mix(const std::vector<AudioVoice>& voices, bool paused) override;

private:
    struct Playing {
        ALuint source = 0;
        float gain = -1, pitch = -1;
        uint64_t seen = 0;
    };
    ALuint BufferFor(const AudioClipRef& clip);

    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    std::unordered_map<const AudioClip*, std::pair<AudioClipRef, ALuint>> buffers;
    std::unordered_map<uint64_t, Playing> voices;
    uint64_t round = 0;
    bool wasPaused = false;
};
