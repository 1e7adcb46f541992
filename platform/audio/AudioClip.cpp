/*
 * Holds interleaved samples that are given at once or rendered on first use, with the frame count
 * fixed from construction either way. Length() works from that count and renders nothing, while
 * Peak() goes through Samples() and so may render.
 */
#include "platform/audio/AudioClip.h"

#include <cmath>

AudioClip::AudioClip(std::string clipName, int rate, int channelCount, std::vector<float> data)
    : name(std::move(clipName)),
      sampleRate(rate > 0 ? rate : 1),
      channels(channelCount > 0 ? channelCount : 1),
      // A partial last frame cannot be played; it is dropped so every reader sees whole frames.
      frames(data.size() / static_cast<size_t>(channels)),
      rendered(true),
      samples(std::move(data)) {
    // Five values in two channels give 2 frames, so 4 values stay.
    samples.resize(frames * static_cast<size_t>(channels));
}

AudioClip::AudioClip(std::string clipName, int rate, int channelCount, size_t frameCount,
                     Render make)
    : name(std::move(clipName)),
      sampleRate(rate > 0 ? rate : 1),
      channels(channelCount > 0 ? channelCount : 1),
      frames(frameCount),
      render(std::move(make)),
      rendered(!render) {}

const std::vector<float>& AudioClip::Samples() const {
    if (!rendered.load(std::memory_order_acquire)) {
        // Threads that arrive during a render wait here, and one that sees the flag set skips this
        // call. The release store comes after samples is filled, so that thread also sees the
        // finished data.
        std::call_once(renderOnce, [this] {
            std::vector<float> made = render();
            made.resize(frames * static_cast<size_t>(channels));  // exactly what was announced
            samples = std::move(made);
            render = nullptr;  // frees what it held
            rendered.store(true, std::memory_order_release);
        });
    }
    return samples;
}

bool AudioClip::Rendered() const {
    return rendered.load(std::memory_order_acquire);
}

double AudioClip::Length() const {
    return static_cast<double>(Frames()) / static_cast<double>(sampleRate);
}

float AudioClip::Peak() const {
    float peak = 0.0f;
    for (float s : Samples()) peak = std::max(peak, std::fabs(s));
    return peak;
}
