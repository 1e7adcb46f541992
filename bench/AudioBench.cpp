// Costs of the audio model: making the shipped sounds at start-up, the
// per-frame step of many sounding sources with a mixer hand-off, and the
// software mixer's work for one block of the device.

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>

#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/SoftwareMixer.h"
#include "platform/core/PreferenceStore.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/headless/VirtualClock.h"

namespace {

std::unique_ptr<Engine> MakeAudioEngine() {
    Engine::Config c;
    c.clock = std::make_unique<VirtualClock>();
    c.services = std::make_unique<HeadlessPlatform>();
    c.prefs = std::make_unique<PreferenceStore>();  // in memory only
    c.contentDir = VELMO_CONTENT_DIR;
    return std::make_unique<Engine>(std::move(c));
}

class CountingMixer : public AudioMixer {
public:
    void Mix(const std::vector<AudioVoice>& voices, bool) override { seen += voices.size(); }
    size_t seen = 0;
};

// Every clip of content/sounds synthesised or read from scratch, as a fresh start does.
void BM_LoadShippedSounds(benchmark::State& state) {
    for (auto _ : state) {
        auto engine = MakeAudioEngine();
        std::vector<ContentError> errors;
        if (!engine->Service<AudioSystem>().LoadAll(errors))
            state.SkipWithError("a shipped sound is broken");
        benchmark::DoNotOptimize(errors);
    }
}
BENCHMARK(BM_LoadShippedSounds)->Unit(benchmark::kMillisecond);

// One frame with N sources, each with its looping clip and three one-shots.
void BM_AudioFrame(benchmark::State& state) {
    auto engine = MakeAudioEngine();
    CountingMixer mixer;
    AudioSystem& audio = engine->Service<AudioSystem>();
    audio.SetMixer(&mixer);
    const auto clip =
        std::make_shared<AudioClip>("tone", 22050, 1, std::vector<float>(22050, 0.1f));
    std::vector<AudioSource*> sources;
    for (int i = 0; i < state.range(0); ++i) {
        AudioSource* s =
            engine->CreateObject("Source" + std::to_string(i))->AddComponent<AudioSource>();
        s->SetClip(clip);
        s->SetLoop(true);
        s->Play();
        sources.push_back(s);
    }
    int frame = 0;
    for (auto _ : state) {
        if (frame++ % 20 == 0)
            for (AudioSource* s : sources)
                for (int k = 0; k < 3; ++k) s->PlayOneShot(clip, 0.5f);
        engine->Frame();
    }
    audio.SetMixer(nullptr);
    state.counters["voices/frame"] = benchmark::Counter(static_cast<double>(mixer.seen) / frame);
}
BENCHMARK(BM_AudioFrame)->Arg(8)->Arg(64);

// One device block of 1,024 frames at 48 kHz with N voices sounding: a quarter
// stereo at the output rate, the rest mono at 22,050 Hz (resampled), some at
// another pitch, every voice looping; the voices are handed over once a block
// as the engine does once a frame.
void BM_SoftwareMixerBlock(benchmark::State& state) {
    const auto voiceCount = static_cast<int>(state.range(0));
    std::vector<float> stereo(48000 * 2), mono(22050);
    for (size_t i = 0; i < stereo.size(); ++i) stereo[i] = std::sin(0.01f * static_cast<float>(i));
    for (size_t i = 0; i < mono.size(); ++i) mono[i] = std::sin(0.03f * static_cast<float>(i));
    const auto stereoClip = std::make_shared<AudioClip>("stereo", 48000, 2, stereo);
    const auto monoClip = std::make_shared<AudioClip>("mono", 22050, 1, mono);
    std::vector<AudioVoice> voices;
    for (int i = 0; i < voiceCount; ++i) {
        AudioVoice v;
        v.id = static_cast<uint64_t>(i + 1);
        v.clip = i % 4 == 0 ? stereoClip : monoClip;
        v.gain = 0.05f;
        v.pitch = i % 3 == 0 ? 1.25f : 1.0f;
        v.loop = true;
        v.position = 0.01 * i;
        voices.push_back(v);
    }
    SoftwareMixer mixer(48000);
    constexpr int kFrames = 1024;
    std::vector<float> out(kFrames * 2);
    mixer.Mix(voices, false);
    mixer.Render(out.data(), kFrames);  // past the ramps in
    for (auto _ : state) {
        mixer.Mix(voices, false);
        mixer.Render(out.data(), kFrames);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kFrames * voiceCount);  // voice-frames
}
BENCHMARK(BM_SoftwareMixerBlock)->Arg(0)->Arg(1)->Arg(8)->Arg(32);

}  // namespace
