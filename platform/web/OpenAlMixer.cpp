/*
 * Streams the software mixer's output through a fixed set of OpenAL buffers on one source. Open
 * creates the device, context, mixer and buffers in that order and starts playback. After that,
 * each Mix passes on the voices, takes back the buffers already played, renders into them through
 * Fill and queues them again. Mix uses the mixer unchecked, so Open must have succeeded first.
 */
#include "platform/web/OpenAlMixer.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>

namespace {
// AL_EXT_float32, which emscripten's OpenAL always has (its headers lack the name).
constexpr ALenum kStereoFloat32 = 0x10011;

// JavaScript inside: not for clang-format.
// clang-format off
EM_JS(void, ResumeAudioOnGesture, (), {
    var resume = function() {
        if (typeof AL === "undefined" || !AL.contexts) return;
        for (var id in AL.contexts) {
            var c = AL.contexts[id];
            // The listeners are never removed, so a context that is suspended again later resumes
            // at the next gesture.
            if (c && c.audioCtx && c.audioCtx.state !== "running") c.audioCtx.resume();
        }
    };
    [ "pointerdown", "touchend", "mousedown", "keydown" ].forEach(function(kind) {
        document.addEventListener(kind, resume, {capture : true, passive : true});
    });
});
// clang-format on
}  // namespace

OpenAlMixer::~OpenAlMixer() {
    // OpenAL refuses to delete a buffer that is still queued, so the source goes first. The
    // context outlives both, and each handle is tested because Open may have stopped halfway.
    if (source) {
        alSourceStop(source);
        alDeleteSources(1, &source);  // lets go of the queued buffers
    }
    if (!buffers.empty()) alDeleteBuffers(static_cast<ALsizei>(buffers.size()), buffers.data());
    if (context) {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
    }
    if (device) alcCloseDevice(device);
}

bool OpenAlMixer::Open(std::string& error) {
    device = alcOpenDevice(nullptr);
    if (!device) {
        error = "no audio output in this browser";
        return false;
    }
    context = alcCreateContext(device, nullptr);
    if (!context || !alcMakeContextCurrent(context)) {
        error = "cannot start the browser's audio";
        return false;
    }
    if (!alIsExtensionPresent("AL_EXT_float32")) {
        error = "the browser's audio takes no float samples";
        return false;
    }
    // Mixed at the rate the browser plays, so it does not resample again.
    ALCint rate = 0;
    alcGetIntegerv(device, ALC_FREQUENCY, 1, &rate);
    // Also catches a query that wrote nothing and left the rate at 0.
    if (rate < 8000 || rate > 384000) rate = SoftwareMixer::kDefaultRate;
    mixer = std::make_unique<SoftwareMixer>(rate);
    block.resize(static_cast<size_t>(kBufferFrames) * 2);
    // At 48000 Hz, 0.1 s is 4800 frames, or 9.375 buffers of 512, rounded up to 10.
    const auto count =
        static_cast<size_t>(std::ceil(kQueueSeconds * rate / static_cast<double>(kBufferFrames)));
    buffers.resize(std::max<size_t>(count, 2));
    alGenSources(1, &source);
    alGenBuffers(static_cast<ALsizei>(buffers.size()), buffers.data());
    for (ALuint b : buffers) Fill(b);
    alSourceQueueBuffers(source, static_cast<ALsizei>(buffers.size()), buffers.data());
    alSourcePlay(source);
    if (alGetError() != AL_NO_ERROR) {
        error = "the browser's audio refused its stream";
        return false;
    }
    ResumeAudioOnGesture();
    return true;
}

void OpenAlMixer::Fill(ALuint buffer) {
    mixer->Render(block.data(), kBufferFrames);
    // 512 stereo frames make 1024 floats, or 4096 bytes. OpenAL copies them, so one block serves
    // all the buffers.
    alBufferData(buffer, kStereoFloat32, block.data(),
                 static_cast<ALsizei>(block.size() * sizeof(float)), mixer->Rate());
}

void OpenAlMixer::Mix(const std::vector<AudioVoice>& voices, bool paused) {
    // The voices go in first, so the buffers refilled below already carry this frame's changes.
    mixer->Mix(voices, paused);
    ALint processed = 0;
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    for (; processed > 0; --processed) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(source, 1, &buffer);
        // A buffer's data may only be replaced while it is off the queue; it then rejoins at the
        // back.
        Fill(buffer);
        alSourceQueueBuffers(source, 1, &buffer);
    }
    // Ran dry (every buffer was played, so all were refilled just now): start again.
    ALint state = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING) alSourcePlay(source);
}
