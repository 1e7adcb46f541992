// How scene loads, frames and unloads grow with the number of objects: a
// scene file of N plain objects (a transform and one authored component each,
// in groups of 20 under a parent), from 2,000 to 200,000. Each reports the
// process's resident memory after it (the kept parses and templates of the
// sizes run before included); each step should cost about ten times as much
// for ten times the objects.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "platform/core/PreferenceStore.h"
#include "platform/core/TempDir.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/headless/VirtualClock.h"
#include "platform/scene/Engine.h"
#include "platform/scene/TypeBuilder.h"

namespace {

class BenchPlain : public Component {
public:
    int count = 0;
    Color tint = Color::White();
    static void Reflect(TypeBuilder<BenchPlain>& t) {
        t.Field("count", &BenchPlain::count).Field("tint", &BenchPlain::tint);
    }
};
VELMO_REGISTER_COMPONENT(BenchPlain);

double ResidentMegabytes() {
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / 1.0e6;
}

// One content folder for every size: scenes/PlainN.json and an empty scene.
const std::filesystem::path& ContentFor(int n) {
    static const TempDir folder("velmo-bench-scaling");
    static std::map<int, bool> written;
    const std::filesystem::path& dir = folder.path;
    if (!written[n]) {
        written[n] = true;
        std::filesystem::create_directories(dir / "scenes");
        std::ofstream(dir / "scenes" / "Empty.json") << "{\"objects\": []}";
        std::ofstream out(dir / "scenes" / ("Plain" + std::to_string(n) + ".json"));
        out << "{\"objects\": [";
        for (int made = 0, g = 0; made < n; ++g) {
            out << (g ? "," : "") << "{\"name\": \"Group" << g << "\", \"position\": [" << g % 100
                << ", 0, " << g / 100 << "], \"children\": [";
            ++made;
            for (int c = 0; c < 19 && made < n; ++c, ++made)
                out << (c ? "," : "") << "{\"name\": \"Item" << c << "\", \"position\": [0.5, 0, "
                    << c << "], \"rotation\": [0, 90, 0], \"components\": [{\"type\": "
                    << "\"BenchPlain\", \"fields\": {\"count\": " << c
                    << ", \"tint\": \"#80c0ff\"}}]}";
            out << "]}";
        }
        out << "]}";
    }
    return dir;
}

std::unique_ptr<Engine> MakeScalingEngine(int n) {
    Engine::Config c;
    c.clock = std::make_unique<VirtualClock>();
    c.services = std::make_unique<HeadlessPlatform>();
    c.prefs = std::make_unique<PreferenceStore>();
    c.contentDir = ContentFor(n);
    return std::make_unique<Engine>(std::move(c));
}

std::string SceneName(int n) {
    return "Plain" + std::to_string(n);
}

// Arg 1 = 1: the file changed since the last load, so it is parsed and walked
// again; 0: it is built from what the last load kept. The unload of the
// previous scene is outside the timing.
void BM_ScalingLoad(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const bool edited = state.range(1) != 0;
    auto engine = MakeScalingEngine(n);
    const std::filesystem::path file = engine->ScenePath(SceneName(n));
    int edits = 0;
    for (auto _ : state) {
        state.PauseTiming();
        engine->LoadSceneNow("Empty");
        if (edited) std::ofstream(file, std::ios::app) << (++edits % 2 ? " " : "\n");
        state.ResumeTiming();
        if (!engine->LoadSceneNow(SceneName(n))) state.SkipWithError("scene did not load");
    }
    state.counters["objects"] = n;
    state.counters["process_resident_MB"] = ResidentMegabytes();
}
BENCHMARK(BM_ScalingLoad)
    ->Args({2000, 1})
    ->Args({2000, 0})
    ->Args({20000, 1})
    ->Args({20000, 0})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScalingLoad)
    ->Args({200000, 1})
    ->Args({200000, 0})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// One frame with the scene loaded (its components are idle).
void BM_ScalingFrame(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    auto engine = MakeScalingEngine(n);
    if (!engine->LoadSceneNow(SceneName(n))) state.SkipWithError("scene did not load");
    engine->Frame();  // the first frame runs every Start
    for (auto _ : state) engine->Frame();
    state.counters["objects"] = n;
    state.counters["process_resident_MB"] = ResidentMegabytes();
}
BENCHMARK(BM_ScalingFrame)->Arg(2000)->Arg(20000)->Arg(200000)->Unit(benchmark::kMicrosecond);

// The scene going as another replaces it.
void BM_ScalingUnload(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    auto engine = MakeScalingEngine(n);
    for (auto _ : state) {
        state.PauseTiming();
        if (!engine->LoadSceneNow(SceneName(n))) state.SkipWithError("scene did not load");
        state.ResumeTiming();
        engine->LoadSceneNow("Empty");
    }
    state.counters["objects"] = n;
}
BENCHMARK(BM_ScalingUnload)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScalingUnload)->Arg(200000)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
