// Costs of the engine core per frame and per load, on the headless back end.

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/PreferenceStore.h"
#include "platform/core/TempDir.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/headless/VirtualClock.h"
#include "platform/physics/BoxCollider.h"
#include "platform/scene/Engine.h"
#include "platform/scene/TypeBuilder.h"

extern char** environ;

namespace {

std::unique_ptr<Engine> MakeBenchEngine(const std::filesystem::path& contentDir = {}) {
    Engine::Config c;
    c.clock = std::make_unique<VirtualClock>();
    c.services = std::make_unique<HeadlessPlatform>();
    c.prefs = std::make_unique<PreferenceStore>();  // in memory only
    c.contentDir = contentDir;
    return std::make_unique<Engine>(std::move(c));
}

// Three kinds of per-frame work, so the step is a real virtual call over mixed types.
class BenchSpinner : public Component {
public:
    float angle = 0;
    void Update() override { angle += 1.5f; }
};
class BenchCounter : public Component {
public:
    int frames = 0;
    void Update() override { ++frames; }
};
class BenchMover : public Component {
public:
    Vector3 velocity{0.1f, 0, 0};
    Vector3 at;
    void Update() override { at += velocity; }
};
class BenchIdle : public Component {
public:
    double wakeAt = 0;
    int field = 0;
    Routine Sleep() {
        co_await WaitForSecondsRealtime(1.0e6);
        ++field;
    }
    static void Reflect(TypeBuilder<BenchIdle>& t) { t.Field("field", &BenchIdle::field); }
};
VELMO_REGISTER_COMPONENT(BenchIdle);

void BM_FrameWithUpdatingComponents(benchmark::State& state) {
    auto engine = MakeBenchEngine();
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        SceneObject* o = engine->CreateObject("o" + std::to_string(i));
        switch (i % 3) {
            case 0:
                o->AddComponent<BenchSpinner>();
                break;
            case 1:
                o->AddComponent<BenchCounter>();
                break;
            default:
                o->AddComponent<BenchMover>();
                break;
        }
    }
    engine->Frame();  // Start runs in the first frame
    for (auto _ : state) engine->Frame();
    state.counters["ns_per_step"] =
        benchmark::Counter(static_cast<double>(n) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameWithUpdatingComponents)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_FrameWithIdleRoutines(benchmark::State& state) {
    auto engine = MakeBenchEngine();
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        auto* c = engine->CreateObject("r")->AddComponent<BenchIdle>();
        c->StartRoutine(c->Sleep());
    }
    engine->Frame();
    for (auto _ : state) engine->Frame();
    state.counters["suspended"] = static_cast<double>(engine->Routines().SuspendedCount());
    state.counters["ns_per_routine"] =
        benchmark::Counter(static_cast<double>(n) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// Arg 0 is the empty frame: the difference to 10000 is what the routines cost.
BENCHMARK(BM_FrameWithIdleRoutines)->Arg(0)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_LoadSceneFile(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const TempDir folder("velmo-bench-load");
    const std::filesystem::path& dir = folder.path;
    std::filesystem::create_directories(dir / "scenes");
    {
        // 2,000 objects: 100 parents of 19 children, each with a transform and a component.
        std::ofstream out(dir / "scenes" / "Big.json");
        out << "{\"objects\": [";
        int made = 0;
        for (int p = 0; made < n; ++p) {
            out << (p ? "," : "") << "{\"name\": \"Group" << p
                << "\", \"position\": [1, 2, 3], \"children\": [";
            ++made;
            for (int c = 0; c < 19 && made < n; ++c, ++made)
                out << (c ? "," : "") << "{\"name\": \"Item" << c
                    << "\", \"tag\": \"Untagged\", \"position\": [0.5, 0, " << c
                    << "], \"rotation\": [0, 90, 0], \"scale\": [1, 1, 1], \"components\": "
                       "[{\"type\": "
                       "\"BenchIdle\", \"fields\": {\"field\": "
                    << c << "}}]}";
            out << "]}";
        }
        out << "]}";
    }
    {
        std::ofstream empty(dir / "scenes" / "Empty.json");
        empty << "{\"objects\": []}";
    }
    auto engine = MakeBenchEngine(dir);
    const bool replace = state.range(1) != 0;
    const bool edited = state.range(2) != 0;
    int edits = 0;
    for (auto _ : state) {
        if (edited) {
            // A changed file is parsed again; an unchanged one comes from the loader's cache.
            state.PauseTiming();
            std::ofstream(dir / "scenes" / "Big.json", std::ios::app) << (++edits % 2 ? " " : "\n");
            state.ResumeTiming();
        }
        if (!replace) {
            // Only the load: the previous scene's objects go outside the timing.
            state.PauseTiming();
            engine->LoadSceneNow("Empty");
            state.ResumeTiming();
        }
        if (!engine->LoadSceneNow("Big")) state.SkipWithError("scene did not load");
    }
    state.counters["objects"] = n;
}
// Second argument 1: the load also unloads the same scene loaded before it.
// Third argument 1: the file changed since the last load, so it is parsed again.
BENCHMARK(BM_LoadSceneFile)
    ->Args({2000, 0, 1})
    ->Args({2000, 0, 0})
    ->Args({2000, 1, 0})
    ->Unit(benchmark::kMillisecond);

// Quitting with a large scene: every root object, each with a collider, goes
// with the engine. The cost per object must not grow with the scene (200,000
// objects at most about ten times 20,000).
void BM_TearDownScene(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto engine = MakeBenchEngine();
        for (int i = 0; i < n; ++i) {
            SceneObject* o = engine->CreateObject("Box");
            o->transform.localPosition = Vector3(static_cast<float>(i % 100), 0, 0);
            o->AddComponent<BoxCollider>();
        }
        state.ResumeTiming();
        engine.reset();
    }
    state.counters["objects"] = n;
}
BENCHMARK(BM_TearDownScene)->Arg(20000)->Arg(200000)->Iterations(3)->Unit(benchmark::kMillisecond);

// Runs `args` as a child process to its end; false if it could not start or
// failed. Its standard output goes to `text`.
bool RunToEnd(std::vector<std::string> args, std::string& text) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    text.clear();
    char buf[256];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;)
        text.append(buf, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    if (spawned == 0) waitpid(pid, &status, 0);
    return spawned == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The whole process: start, load the empty scene, run one frame, exit. Peak
// memory comes from the process itself (--stats): a child's rusage would also
// count the pages of this large benchmark process that it was spawned from.
// Run beside BM_DoNothingProcess: the goal is at most twice its time.
void BM_HeadlessEmptySceneProcess(benchmark::State& state) {
    const TempDir dir("velmo-bench-start");
    const std::vector<std::string> args = {
        VELMO_BINARY, "--headless", "--scene", "Empty",   "--frames",
        "1",          "--quiet",    "--stats", "--prefs", (dir.path / "prefs.json").string()};
    double peakMB = 0;
    std::string text;
    for (auto _ : state) {
        if (!RunToEnd(args, text)) {
            state.SkipWithError("velmo failed");
            break;
        }
        if (const size_t at = text.find("peak memory "); at != std::string::npos)
            peakMB = std::max(peakMB, std::atof(text.c_str() + at + 12));
    }
    state.counters["peak_MB"] = peakMB;
}
BENCHMARK(BM_HeadlessEmptySceneProcess)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(50);

// The floor of the one above: a C++ program of the same build flags that does nothing.
void BM_DoNothingProcess(benchmark::State& state) {
    std::string text;
    for (auto _ : state)
        if (!RunToEnd({VELMO_FLOOR_BINARY}, text)) {
            state.SkipWithError("the do-nothing program failed");
            break;
        }
}
BENCHMARK(BM_DoNothingProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(50);

}  // namespace
