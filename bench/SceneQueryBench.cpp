// Costs of the questions the game and the autopilot ask of the loaded house
// every frame: world positions through the hierarchy, ray casts, the walking
// body's push-out from the furniture, trigger checks; and the frame the
// renderer builds from it.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/core/PreferenceStore.h"
#include "platform/firstperson/FirstPersonMovement.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/headless/VirtualClock.h"
#include "platform/physics/Physics.h"
#include "platform/render/FrameBuilder.h"
#include "platform/scene/Engine.h"

namespace {

struct House {
    std::unique_ptr<Engine> engine;
    SceneObject* body = nullptr;
    SceneObject* view = nullptr;

    House() {
        Engine::Config c;
        c.clock = std::make_unique<VirtualClock>();
        c.services = std::make_unique<HeadlessPlatform>();
        c.prefs = std::make_unique<PreferenceStore>();  // in memory only
        c.contentDir = VELMO_CONTENT_DIR;
        engine = std::make_unique<Engine>(std::move(c));
        if (!engine->LoadSceneNow("GamePlay")) return;
        engine->Frame();  // Start hooks: the walking body joins the physics world
        if (auto* walker = engine->FindObjectOfType<FirstPersonMovement>()) {
            body = &walker->Owner();
            view = walker->view.Get();
        }
    }
};

House& SharedHouse() {
    // Never torn down: at exit it would go after statics made since (the
    // lookups by type of later benchmarks), which its hooks may still ask.
    static House* const house = new House;
    // Other benchmarks make engines of their own: a frame makes this one the
    // current engine again.
    house->engine->Frame();
    return *house;
}

// A leaf deep in the hierarchy whose world position is asked again and again;
// with `moving`, an ancestor moves before every question, as the player's body does.
void BM_WorldPositionOfNestedObject(benchmark::State& state) {
    Engine::Config c;
    c.clock = std::make_unique<VirtualClock>();
    c.services = std::make_unique<HeadlessPlatform>();
    c.prefs = std::make_unique<PreferenceStore>();
    Engine engine(std::move(c));
    SceneObject* root = engine.CreateObject("Root");
    SceneObject* at = root;
    for (int i = 0; i < 5; ++i) {
        at = engine.CreateObject("Level" + std::to_string(i), at);
        at->transform.localPosition = {0.5f, 0.1f, 0.2f};
        at->transform.localRotation = Quaternion::Euler(0, 15.0f * static_cast<float>(i), 5.0f);
    }
    const bool moving = state.range(0) != 0;
    float x = 0;
    for (auto _ : state) {
        if (moving) root->transform.localPosition = {x += 0.001f, 0, 0};
        benchmark::DoNotOptimize(at->transform.Position());
        benchmark::DoNotOptimize(at->transform.Forward());
    }
}
BENCHMARK(BM_WorldPositionOfNestedObject)->Arg(0)->Arg(1);

// The autopilot's line-of-sight question: a ray from the eye across the house.
void BM_RaycastInHouse(benchmark::State& state) {
    House& h = SharedHouse();
    if (!h.view) {
        state.SkipWithError("no player in the GamePlay scene");
        return;
    }
    Physics& physics = Physics::Current();
    const Vector3 eye = h.view->transform.Position();
    int k = 0;
    for (auto _ : state) {
        const float a = static_cast<float>(k++ % 16) * (Mathf::PI / 8.0f);
        benchmark::DoNotOptimize(physics.Raycast(eye, {std::sin(a), -0.1f, std::cos(a)}, 8.0f,
                                                 Physics::kDefaultRaycastLayers, h.body, false));
    }
    state.counters["colliders"] = static_cast<double>(physics.Colliders().size());
}
BENCHMARK(BM_RaycastInHouse);

// One walking step of the player's body: the move and the push-out from every obstacle.
void BM_WalkStepInHouse(benchmark::State& state) {
    House& h = SharedHouse();
    FirstPersonMovement* walker = h.body ? h.body->GetComponent<FirstPersonMovement>() : nullptr;
    if (!walker) {
        state.SkipWithError("no walking body in the GamePlay scene");
        return;
    }
    const Vector3 home = h.body->transform.Position();
    int k = 0;
    for (auto _ : state) {
        // Back and forth, so the body stays where the house is furnished.
        walker->MoveBy({(k++ / 50) % 2 ? -0.02f : 0.02f, 0, 0});
    }
    h.body->transform.SetPosition(home);
}
BENCHMARK(BM_WalkStepInHouse);

// The physics step of a frame: trigger volumes against the movers. Arg 1: the
// player's body moves a hair before each check, as while walking; 0: it stands.
void BM_TriggerCheckInHouse(benchmark::State& state) {
    House& h = SharedHouse();
    Physics& physics = Physics::Current();
    const bool moving = state.range(0) != 0;
    if (moving && !h.body) {
        state.SkipWithError("no player in the GamePlay scene");
        return;
    }
    const Vector3 home = h.body ? h.body->transform.Position() : Vector3();
    int k = 0;
    for (auto _ : state) {
        if (moving) h.body->transform.SetPosition(home + Vector3(((k++ / 50) % 2) * 0.01f, 0, 0));
        physics.CheckTriggers();
    }
    if (h.body) h.body->transform.SetPosition(home);
}
BENCHMARK(BM_TriggerCheckInHouse)->Arg(0)->Arg(1);

// The load the game does at the start of every level: the GamePlay scene
// replaces itself (the parse is kept, the clips are made).
void BM_ReloadGamePlayScene(benchmark::State& state) {
    House& h = SharedHouse();
    for (auto _ : state)
        if (!h.engine->LoadSceneNow("GamePlay")) state.SkipWithError("GamePlay did not load");
}
BENCHMARK(BM_ReloadGamePlayScene)->Unit(benchmark::kMillisecond);

// The frame the windowed back ends draw, built on the CPU over the player's
// first view at 1280x720: every renderer placed, culled to the cameras' views,
// the big flat things' faces into the occlusion buffer and everything asked
// whether it may show, the draws sorted and batched, their vertices placed in
// the world. What the back end's executor then only uploads and draws.
void BM_FrameBuildInHouse(benchmark::State& state) {
    House& h = SharedHouse();
    FrameBuilder builder;
    const RenderFrame* frame = nullptr;
    for (auto _ : state) {
        frame = &builder.Build(*h.engine, 1280, 720);
        benchmark::DoNotOptimize(frame);
    }
    // What the executor then does with it: GL draws, program switches, bytes sent.
    int batches = 0, switches = 0;
    for (const CameraPass& p : frame->passes) {
        int last = -1;
        for (const auto* list : {&p.opaqueBatches, &p.blendedBatches})
            for (const DrawBatch& b : *list) {
                ++batches;
                if (b.variant != last) ++switches;
                last = b.variant;
            }
    }
    state.counters["batches"] = batches;
    state.counters["program_switches"] = switches;
    state.counters["streamed_KB"] =
        static_cast<double>(frame->vertices.size() * sizeof(RenderVertex) +
                            frame->indices.size() * sizeof(uint32_t)) /
        1024.0;
    state.counters["draws"] = static_cast<double>(frame->stats.materialDraws);
    state.counters["triangles"] = static_cast<double>(frame->stats.triangles);
    state.counters["culled"] = static_cast<double>(frame->stats.culled);
    state.counters["occluded"] = static_cast<double>(frame->stats.occluded);
}
BENCHMARK(BM_FrameBuildInHouse)->Unit(benchmark::kMicrosecond);

}  // namespace
