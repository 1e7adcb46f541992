#pragma once
// A sound as samples in memory: read from a WAV file or synthesised from a
// short description when the clip library first needs it. Clips are shared
// and never change once made, so a source, a one-shot voice and the mixer can
// all hold the same one. A synthesised clip may be made ready to render
// only, its samples computed when first asked for (a headless run, where
// nothing listens, never asks).

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class AudioClip {
public:
    // `samples` are interleaved frames of `channels` values in -1..1.
    AudioClip(std::string name, int sampleRate, int channels, std::vector<float> samples);
    // `frames` frames that `render` makes on the first call of Samples() or
    // Peak(), from whichever thread asks first.
    using Render = std::function<std::vector<float>()>;
    AudioClip(std::string name, int sampleRate, int channels, size_t frames, Render render);

    const std::string& Name() const { return name; }
    int SampleRate() const { return sampleRate; }
    int Channels() const { return channels; }
    const std::vector<float>& Samples() const;
    size_t Frames() const { return frames; }
    // True once the samples exist (always, for a clip made from samples).
    bool Rendered() const;
    // Seconds at pitch 1.
    double Length() const;
    // The largest absolute sample value.
    float Peak() const;

private:
    std::string name;
    int sampleRate;
    int channels;
    size_t frames;
    mutable Render render;
    mutable std::once_flag renderOnce;
    mutable std::atomic<bool> rendered;
    mutable std::vector<float> samples;
};

// What scene fields and sources hold; empty for no clip. Scene files name a
// clip of content/sounds/ (see platform/AudioClipCodec.h).
using AudioClipRef = std::shared_ptr<const AudioClip>;
