#include "platform/web/OpenAlMixer.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/audio/AudioClip.h"

namespace {
// JavaScript inside: not for clang-format.
// clang-format off
EM_JS(void, ResumeAudioOnGesture, (), {
    var resume = function() {
        if (typeof AL === "undefined" || !AL.contexts) return;
        for (var id in AL.contexts) {
            var c = AL.contexts[id];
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
    for (auto& [id, p] : voices) {
        alSourceStop(p.source);
        alDeleteSources(1, &p.source);
    }
    for (auto& [clip, entry] : buffers) alDeleteBuffers(1, &entry.second);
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
    ResumeAudioOnGesture();
    return true;
}

ALuint OpenAlMixer::BufferFor(const AudioClipRef& clip) {
    if (auto it = buffers.find(clip.get()); it != buffers.end()) return it->second.second;
    const std::vector<float>& samples = clip->Samples();
    std::vector<int16_t> pcm(samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
        pcm[i] = static_cast<int16_t>(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f));
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, clip->Channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
                 static_cast<ALsizei>(pcm.size() * sizeof(int16_t)), clip->SampleRate());
    buffers.emplace(clip.get(), std::make_pair(clip, buffer));
    return buffer;
}

void OpenAlMixer::Mix(const std::vector<AudioVoice>& given, bool paused) {
    ++round;
    for (const AudioVoice& v : given) {
        auto [it, fresh] = voices.try_emplace(v.id);
        Playing& p = it->second;
        p.seen = round;
        if (fresh) {
            alGenSources(1, &p.source);
            alSourcei(p.source, AL_BUFFER, static_cast<ALint>(BufferFor(v.clip)));
            alSourcei(p.source, AL_LOOPING, v.loop ? AL_TRUE : AL_FALSE);
            const double length = v.clip->Length();
            double at = v.position;
            if (v.loop && length > 0) at = std::fmod(at, length);
            alSourcef(p.source, AL_SEC_OFFSET, static_cast<ALfloat>(std::max(0.0, at)));
        }
        if (v.gain != p.gain) alSourcef(p.source, AL_GAIN, p.gain = v.gain);
        if (v.pitch != p.pitch) alSourcef(p.source, AL_PITCH, p.pitch = std::max(0.01f, v.pitch));
        if (fresh && !paused) alSourcePlay(p.source);
    }
    for (auto it = voices.begin(); it != voices.end();) {
        if (it->second.seen != round) {
            alSourceStop(it->second.source);
            alDeleteSources(1, &it->second.source);
            it = voices.erase(it);
        } else {
            ++it;
        }
    }
    if (paused != wasPaused) {
        for (auto& [id, p] : voices) {
            if (paused)
                alSourcePause(p.source);
            else
                alSourcePlay(p.source);
        }
        wasPaused = paused;
    }
}
