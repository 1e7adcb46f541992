#pragma once
// Plays the engine's software mixer (platform/audio/SoftwareMixer.h) in the
// browser, so the web sounds as the desktop does: one OpenAL source (which
// emscripten runs on Web Audio) streams a short queue of stereo float
// buffers, refilled from the main loop each frame as the browser plays them.
//
// The queue holds about 100 ms: a frame that comes late (a scene load, a
// hitch) is played through without a gap, and a click is still heard with
// its press. A queue that ran dry (the tab was hidden, a longer stall) is
// refilled and started again. The mixer renders only what the browser has
// played, so before the page is first touched (the browser starts sound only
// after a gesture) voices wait instead of running on unheard; the context is
// resumed on the first touch, click or key.

#include <AL/al.h>
#include <AL/alc.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/SoftwareMixer.h"

class OpenAlMixer final : public AudioMixer {
public:
    static constexpr double kQueueSeconds = 0.1;
    static constexpr int kBufferFrames = 512;

    OpenAlMixer() = default;
    ~OpenAlMixer() override;
    OpenAlMixer(const OpenAlMixer&) = delete;
    OpenAlMixer& operator=(const OpenAlMixer&) = delete;

    // False with `error` when the browser has no audio (the game then runs silent).
    bool Open(std::string& error);
    // Hands the voices to the mixer, then tops up the queue.
    void Mix(const std::vector<AudioVoice>& voices, bool paused) override;

private:
    void Fill(ALuint buffer);

    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    std::unique_ptr<SoftwareMixer> mixer;  // at the browser's own rate, once it is known
    ALuint source = 0;
    std::vector<ALuint> buffers;
    std::vector<float> block;  // one buffer's frames, interleaved
};
