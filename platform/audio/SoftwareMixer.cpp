#include "platform/audio/SoftwareMixer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {
float Approach(float value, float target, float step) {
    if (value < target) return std::min(target, value + step);
    if (value > target) return std::max(target, value - step);
    return value;
}
}  // namespace

SoftwareMixer::SoftwareMixer(int outputRate)
    : rate(std::max(1, outputRate)),
      rampStep(static_cast<float>(1.0 / (kRampSeconds * static_cast<double>(rate)))) {}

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
            const double at = std::max(0.0, a.position) * a.clip->SampleRate();
            v.position = std::isfinite(at) ? at : 0.0;
            it = voices.emplace(a.id, std::move(v)).first;
        }
        Voice& v = it->second;
        // Still listed though the mixer reached its end first: it stays silent,
        // and is not restarted, until the engine drops it too.
        v.stopping = false;
        // A number that is not one (from broken content) must not reach an index.
        v.targetGain = std::isfinite(a.gain) ? std::clamp(a.gain, 0.0f, 1.0f) : 0.0f;
        v.pitch = std::isfinite(a.pitch) ? std::clamp(a.pitch, 0.01f, 8.0f) : 1.0f;
        v.loop = a.loop;
    }
    // Stopped ones that are silent already go now, so the list stays short even
    // when the device renders nothing for a while (a browser before its first touch).
    std::erase_if(voices, [](const auto& entry) {
        const Voice& v = entry.second;
        return v.stopping && (v.ended || v.gain <= 0.0f);
    });
}

void SoftwareMixer::Render(float* out, int frames) {
    std::lock_guard<std::mutex> guard(lock);
    if (frames <= 0) return;
    const auto count = static_cast<size_t>(frames);
    std::fill(out, out + count * 2, 0.0f);
    // The master gain of each frame, shared by every voice. Under the pause the
    // voices sound and move on only until it reaches silence; then they hold.
    const float masterTarget = paused ? 0.0f : 1.0f;
    if (masterGains.size() < count) masterGains.resize(count);
    int moving = frames;
    if (master == masterTarget) {
        // No ramp under way (nearly always): no chain of frames to walk.
        std::fill(masterGains.begin(), masterGains.begin() + frames, master);
        if (paused) moving = 0;
    } else {
        for (int f = 0; f < frames; ++f) {
            master = Approach(master, masterTarget, rampStep);
            masterGains[static_cast<size_t>(f)] = master;
            if (paused && master <= 0.0f) {
                moving = f;
                break;
            }
        }
    }
    const bool silentHold = paused && master <= 0.0f;
    for (auto it = voices.begin(); it != voices.end();) {
        Voice& v = it->second;
        if (!v.ended && moving > 0) MixVoice(v, out, masterGains.data(), moving);
        // Silent while the listener is paused anyway: a stopped voice can go at once.
        if (v.stopping && (v.ended || v.gain <= 0.0f || silentHold))
            it = voices.erase(it);
        else
            ++it;
    }
    for (size_t i = 0; i < count * 2; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

void SoftwareMixer::MixVoice(Voice& v, float* out, const float* masterGain, int frames) const {
    const AudioClip& clip = *v.clip;
    const float* s = clip.Samples().data();
    const size_t length = clip.Frames();
    const auto end = static_cast<double>(length);
    const auto stride = static_cast<size_t>(clip.Channels());
    const size_t right = stride > 1 ? 1 : 0;  // a mono clip sounds the same in both channels
    const double step = static_cast<double>(clip.SampleRate()) / rate * v.pitch;
    const float target = v.stopping ? 0.0f : v.targetGain;
    // Kept in locals: `out` is floats too, so the compiler would otherwise
    // store and reload the voice's fields at every frame.
    double position = v.position;
    float gain = v.gain;
    int f = 0;
    while (f < frames) {
        gain = Approach(gain, target, rampStep);
        if (v.stopping && gain <= 0.0f) break;  // faded out: it goes after this block
        if (position >= end) {
            if (!v.loop) {
                v.ended = true;
                break;
            }
            position = std::fmod(position, end);
        }
        const auto i0 = static_cast<size_t>(position);
        const size_t i1 = i0 + 1 < length ? i0 + 1 : (v.loop ? 0 : i0);
        const auto t = static_cast<float>(position - static_cast<double>(i0));
        const float* a = s + i0 * stride;
        const float* b = s + i1 * stride;
        const float g = gain * masterGain[f];
        out[2 * f] += (a[0] + (b[0] - a[0]) * t) * g;
        out[2 * f + 1] += (a[right] + (b[right] - a[right]) * t) * g;
        position += step;
        ++f;
    }
    v.position = position;
    v.gain = gain;
}
