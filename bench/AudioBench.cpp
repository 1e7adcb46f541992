// Costs of the audio model: making the shipped sounds at start-up, and the
// per-frame step of many sounding sources with a mixer hand-off.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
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

}  // namespace
