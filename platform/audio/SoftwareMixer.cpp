#include "platform/audio/SoftwareMixer.h"

#include <algorithm>
#include <cmath>

// About 5 ms from silence to full gain.
SoftwareMixer::SoftwareMixer(int outputRate)
    : rate(std::max(1, outputRate)), rampPerFrame(1.0f / (0.005f * static_cast<float>(rate))) {}

int SoftwareMixer::VoiceCount() const {
    std::lock_guard<std::mutex> guard(lock);
    return static_cast<int>(voices.size());
}

void SoftwareMixer::Mix(const std::vector<AudioVoice>& list, bool listenerPaused) {
    std::lock_guard<std::mutex> guard(lock);
    paused = listenerPaused;
    // A voice missing from this list was stopped or ended: it ramps out and goes.
    for (auto& [id, v] : voices) v.stopping = true;
    for (const AudioVoice& a : list) {
        if (!a.clip || a.clip->Frames() == 0) continue;
        auto it = voices.find(a.id);
        if (it == voices.end()) {
            Voice v;
            v.clip = a.clip;
            v.position = std::max(0.0, a.position) * a.clip->SampleRate();
            it = voices.emplace(a.id, std::move(v)).first;
        }
        Voice& v = it->second;
        // Still listed though the mixer reached its end first: it stays silent,
        // and is not restarted, until the engine drops it too.
        v.stopping = false;
        v.targetGain = std::clamp(a.gain, 0.0f, 1.0f);
        v.pitch = std::clamp(a.pitch, 0.01f, 8.0f);
        v.loop = a.loop;
    }
}

void SoftwareMixer::Render(float* out, int frames) {
    std::lock_guard<std::mutex> guard(lock);
    std::fill(out, out + static_cast<size_t>(frames) * 2, 0.0f);
    const float masterTarget = paused ? 0.0f : 1.0f;
    // The master gain of each frame, shared by every voice.
    std::vector<float> masterRamp(static_cast<size_t>(frames));
    for (int f = 0; f < frames; ++f) {
        if (master < masterTarget)
            master = std::min(masterTarget, master + rampPerFrame);
        else if (master > masterTarget)
            master = std::max(masterTarget, master - rampPerFrame);
        masterRamp[static_cast<size_t>(f)] = master;
    }
    const bool silentHold = paused && master <= 0.0f;
    for (auto it = voices.begin(); it != voices.end();) {
        Voice& v = it->second;
        const AudioClip& clip = *v.clip;
        const auto length = static_cast<double>(clip.Frames());
        const int channels = clip.Channels();
        const std::vector<float>& s = clip.Samples();
        const double step = static_cast<double>(clip.SampleRate()) / rate * v.pitch;
        const float target = v.stopping ? 0.0f : v.targetGain;
        for (int f = 0; f < frames && !silentHold && !v.ended; ++f) {
            const float m = masterRamp[static_cast<size_t>(f)];
            if (paused && m <= 0.0f) break;  // hold the position while the listener is paused
            if (v.gain < target)
                v.gain = std::min(target, v.gain + rampPerFrame);
            else if (v.gain > target)
                v.gain = std::max(target, v.gain - rampPerFrame);
            if (v.position >= length) {
                if (v.loop)
                    v.position = std::fmod(v.position, length);
                else {
                    v.ended = true;
                    break;
                }
            }
            const auto i0 = static_cast<size_t>(v.position);
            const size_t i1 = i0 + 1 < static_cast<size_t>(length) ? i0 + 1 : (v.loop ? 0 : i0);
            const auto t = static_cast<float>(v.position - static_cast<double>(i0));
            const size_t ch = static_cast<size_t>(channels);
            auto sample = [&](size_t frame, size_t c) {
                return s[frame * ch + std::min(c, ch - 1)];
            };
            const float l = sample(i0, 0) + (sample(i1, 0) - sample(i0, 0)) * t;
            const float r = sample(i0, 1) + (sample(i1, 1) - sample(i0, 1)) * t;
            const float g = v.gain * m;
            out[f * 2] += l * g;
            out[f * 2 + 1] += r * g;
            v.position += step;
        }
        // Silent while the listener is paused anyway: a stopped voice can go at once.
        if (v.stopping && (v.ended || v.gain <= 0.0f || silentHold))
            it = voices.erase(it);
        else
            ++it;
    }
    for (int i = 0; i < frames * 2; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}
