#include "platform/AudioClip.h"

#include <cmath>

AudioClip::AudioClip(std::string clipName, int rate, int channelCount, std::vector<float> data)
    : name(std::move(clipName)),
      sampleRate(rate > 0 ? rate : 1),
      channels(channelCount > 0 ? channelCount : 1),
      samples(std::move(data)) {
    // A partial last frame cannot be played; drop it so every reader sees whole frames.
    samples.resize(Frames() * static_cast<size_t>(channels));
}

double AudioClip::Length() const {
    return static_cast<double>(Frames()) / static_cast<double>(sampleRate);
}

float AudioClip::Peak() const {
    float peak = 0.0f;
    for (float s : samples) peak = std::max(peak, std::fabs(s));
    return peak;
}
