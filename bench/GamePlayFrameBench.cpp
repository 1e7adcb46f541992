// A headless frame of the GamePlay scene with the first level running and the
// player standing: in the house as authored, and in a scene of 32 houses (the
// house's furniture, lights and colliders copied side by side), so that work
// which grows with the scene rather than with what a frame does shows up.
// Each also counts the blocks a frame takes from the heap once warmed up: a
// steady frame should take none.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "bench/AllocationCounter.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/PreferenceStore.h"
#include "platform/core/TempDir.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/headless/VirtualClock.h"
#include "platform/scene/Engine.h"

namespace {

using Json = nlohmann::ordered_json;

// The engine's own components of the house are copied; the game's (items,
// the baby) are not: they are singletons or tasks of the one level.
void KeepEngineParts(Json& object) {
    static const std::set<std::string> kept = {"MeshRenderer", "BoxCollider", "SphereCollider",
                                               "CapsuleCollider", "Light"};
    if (object.contains("components")) {
        Json parts = Json::array();
        for (const Json& c : object["components"])
            if (kept.count(c.value("type", ""))) parts.push_back(c);
        object["components"] = parts;
    }
    if (object.contains("children"))
        for (Json& child : object["children"]) KeepEngineParts(child);
}

// A content folder whose GamePlay scene holds `houses` houses; the rest is the
// game's own content, linked.
std::filesystem::path ContentWithHouses(const TempDir& folder, int houses) {
    const std::filesystem::path source = VELMO_CONTENT_DIR;
    const std::filesystem::path dir = folder.path / "content";
    std::filesystem::create_directories(dir / "scenes");
    for (const auto& entry : std::filesystem::directory_iterator(source))
        if (entry.path().filename() != "scenes")
            std::filesystem::create_directory_symlink(entry.path(), dir / entry.path().filename());
    for (const auto& entry : std::filesystem::directory_iterator(source / "scenes"))
        if (entry.path().filename() != "GamePlay.json")
            std::filesystem::create_symlink(entry.path(), dir / "scenes" / entry.path().filename());
    Json scene = Json::parse(std::ifstream(source / "scenes" / "GamePlay.json"));
    Json& objects = scene["objects"];
    Json environment;
    for (const Json& o : objects)
        if (o.value("name", "") == "Environment") environment = o;
    KeepEngineParts(environment);
    for (int k = 1; k < houses; ++k) {
        Json copy = environment;
        copy["name"] = "Environment " + std::to_string(k + 1);
        // Side by side on a grid, 60 m apart: no house reaches into another.
        copy["position"] = {60.0 * (k % 6), 0.0, 60.0 * (k / 6)};
        objects.push_back(copy);
    }
    std::ofstream(dir / "scenes" / "GamePlay.json") << scene.dump();
    return dir;
}

struct GamePlayWorld {
    std::unique_ptr<TempDir> folder;
    std::unique_ptr<Engine> engine;
    bool loaded = false;

    explicit GamePlayWorld(int houses) {
        std::filesystem::path content = VELMO_CONTENT_DIR;
        if (houses > 1) {
            folder = std::make_unique<TempDir>("velmo-bench-houses");
            content = ContentWithHouses(*folder, houses);
        }
        Engine::Config c;
        c.clock = std::make_unique<VirtualClock>();
        c.services = std::make_unique<HeadlessPlatform>();
        c.prefs = std::make_unique<PreferenceStore>();  // in memory only
        c.contentDir = content;
        engine = std::make_unique<Engine>(std::move(c));
        engine->Service<AudioSystem>().SetRenderOnFirstUse(true);  // as the headless game
        loaded = engine->LoadSceneNow("GamePlay");
    }
};

// The first level lasts 19 s: four seconds of warm-up (the adverts are asked for
// after the load), then ten of steady play.
constexpr int kWarmUpFrames = 240;
constexpr int kMeasuredFrames = 600;

void BM_GamePlayFrame(benchmark::State& state) {
    const int houses = static_cast<int>(state.range(0));
    GamePlayWorld world(houses);
    if (!world.loaded) {
        state.SkipWithError("GamePlay did not load");
        return;
    }
    for (int i = 0; i < kWarmUpFrames; ++i) world.engine->Frame();
    AllocationCounter::Start();
    for (auto _ : state) world.engine->Frame();
    const uint64_t allocations = AllocationCounter::Stop();
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
    size_t objects = 0;
    world.engine->ForEachObject([&](SceneObject&) { ++objects; });
    state.counters["objects"] = static_cast<double>(objects);
}
BENCHMARK(BM_GamePlayFrame)
    ->ArgName("houses")
    ->Arg(1)
    ->Arg(32)
    ->Iterations(kMeasuredFrames)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
