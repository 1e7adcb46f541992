#include "platform/audio/SoftwareMixer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace {
float Approach(float value, float target, float step) {
    if (value < target) return std::min(target, value + step);
    if (value > target) return std::max(target, value - step);
    return value;
}
}  // namespace

SoftwareMixer::SoftwareMixer(int outputRate) : SoftwareMixer(outputRate, Tuning{}) {}

SoftwareMixer::SoftwareMixer(int outputRate, Tuning tuning)
    : rate(std::max(1, outputRate)),
      headroom(std::isfinite(tuning.headroom) ? std::clamp(tuning.headroom, 0.0f, 1.0f) : 1.0f),
      rampStep(static_cast<float>(1.0 / (kRampSeconds * static_cast<double>(rate)))),
      releaseStep(static_cast<float>(1.0 - std::exp(-1.0 / (kReleaseSeconds * rate)))),
      lookahead(
          std::isfinite(tuning.lookaheadSeconds)
              ? static_cast<int>(std::lround(std::clamp(tuning.lookaheadSeconds, 0.0, 0.1) * rate))
              : 0),
      delayed(static_cast<size_t>(lookahead) * 2, 0.0f),
      lowest(static_cast<size_t>(lookahead) + 1),
      held(static_cast<size_t>(lookahead), 1.0f),
      heldSum(lookahead) {}

SoftwareMixer::Levels SoftwareMixer::TakeLevels() {
    std::lock_guard<std::mutex> guard(lock);
    return std::exchange(levels, Levels{});
}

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
        std::fill(masterGains.begin(), masterGains.begin() + frames, master * headroom);
        if (paused) moving = 0;
    } else {
        for (int f = 0; f < frames; ++f) {
            master = Approach(master, masterTarget, rampStep);
            masterGains[static_cast<size_t>(f)] = master * headroom;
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
    Limit(out, frames);
}

void SoftwareMixer::Limit(float* out, int frames) {
    const auto window = static_cast<size_t>(lookahead);
    const size_t ring = lowest.size();
    float gain = limiterGain;
    float peakBefore = levels.peakBefore, peakAfter = levels.peakAfter;
    for (int f = 0; f < frames; ++f, ++framesIn) {
        float* frame = out + 2 * f;
        // A number that is not one (from a broken clip) is silence, not a stuck limiter.
        for (int c = 0; c < 2; ++c)
            if (!std::isfinite(frame[c])) frame[c] = 0.0f;
        const float peak = std::max(std::fabs(frame[0]), std::fabs(frame[1]));
        peakBefore = std::max(peakBefore, peak);
        const float need = peak > kCeiling ? kCeiling / peak : 1.0f;
        // The lowest need of this frame and the `lookahead` before it: what
        // fell out of that window goes first, so the ring always has room.
        // (Wrapped by hand: a division a frame would cost more than the rest.)
        const auto at = [&](size_t i) { return i >= ring ? i - ring : i; };
        while (lowestCount > 0 && lowest[lowestHead].frame < framesIn - lookahead) {
            lowestHead = at(lowestHead + 1);
            --lowestCount;
        }
        while (lowestCount > 0 && lowest[at(lowestHead + lowestCount - 1)].gain >= need)
            --lowestCount;
        lowest[at(lowestHead + lowestCount)] = {framesIn, need};
        ++lowestCount;
        float target = lowest[lowestHead].gain;
        float left = frame[0], right = frame[1];
        if (window > 0) {
            // Each of the last `lookahead` lows covers the frame that goes out
            // now, so their mean is at most its need, and it moves smoothly.
            heldSum += static_cast<double>(target) - held[ringAt];
            held[ringAt] = target;
            target = static_cast<float>(heldSum / static_cast<double>(window));
            left = std::exchange(delayed[2 * ringAt], frame[0]);
            right = std::exchange(delayed[2 * ringAt + 1], frame[1]);
            if (++ringAt == window) ringAt = 0;
        }
        // Down as far as needed at once; back up slowly, and to exactly 1 once
        // within a hair of it, or it would creep on for ever.
        const float rise = gain > 0.9999f ? 1.0f : gain + (1.0f - gain) * releaseStep;
        gain = std::min(target, rise);
        if (gain < 1.0f) {
            ++levels.limitedFrames;
            left *= gain;
            right *= gain;
        }
        // The mean can round a hair above the need.
        frame[0] = std::clamp(left, -kCeiling, kCeiling);
        frame[1] = std::clamp(right, -kCeiling, kCeiling);
        peakAfter = std::max({peakAfter, std::fabs(frame[0]), std::fabs(frame[1])});
    }
    limiterGain = gain;
    levels.peakBefore = peakBefore;
    levels.peakAfter = peakAfter;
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
