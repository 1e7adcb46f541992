#pragma once
// A sound as samples in memory: read from a WAV file or synthesised from a
// short description when the clip library first needs it. Clips are shared
// and never change once made, so a source, a one-shot voice and the mixer can
// all hold the same one.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class AudioClip {
public:
    // `samples` are interleaved frames of `channels` values in -1..1.
    AudioClip(std::string name, int sampleRate, int channels, std::vector<float> samples);

    const std::string& Name() const { return name; }
    int SampleRate() const { return sampleRate; }
    int Channels() const { return channels; }
    const std::vector<float>& Samples() const { return samples; }
    size_t Frames() const {
        return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0;
    }
    // Seconds at pitch 1.
    double Length() const;
    // The largest absolute sample value.
    float Peak() const;

private:
    std::string name;
    int sampleRate;
    int channels;
    std::vector<float> samples;
};

// What scene fields and sources hold; empty for no clip. Scene files name a
// clip of content/sounds/ (see platform/AudioClipCodec.h).
using AudioClipRef = std::shared_ptr<const AudioClip>;
