// How ray casts, walking steps and the trigger check grow with the number of
// colliders: furniture-sized boxes at the house's density (one to every 4 m2
// of floor) over a floor that grows with their number, as more rooms would.

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "platform/core/PreferenceStore.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/headless/VirtualClock.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"

namespace {

struct Furnished {
    std::unique_ptr<Engine> engine;
    float side = 0;  // metres of the square floor
    SceneObject* walker = nullptr;
    // Asked of this world's engine, not the current one: the benchmarks of
    // the loaded house run beside these.
    Physics& physics() { return engine->Service<Physics>(); }

    explicit Furnished(int count) {
        Engine::Config c;
        c.clock = std::make_unique<VirtualClock>();
        c.services = std::make_unique<HeadlessPlatform>();
        c.prefs = std::make_unique<PreferenceStore>();
        engine = std::make_unique<Engine>(std::move(c));
        std::mt19937 random(7);
        auto uniform = [&](float lo, float hi) {
            return std::uniform_real_distribution<float>(lo, hi)(random);
        };
        side = std::sqrt(4.0f * static_cast<float>(count));
        for (int i = 0; i < count; ++i) {
            SceneObject* o = engine->CreateObject("Box" + std::to_string(i));
            o->transform.localPosition = {uniform(0, side), uniform(0, 1), uniform(0, side)};
            o->transform.SetLocalEulerAngles({0, uniform(0, 360), 0});
            auto* box = o->AddComponent<BoxCollider>();
            box->size = {uniform(0.3f, 1.2f), uniform(0.3f, 2.0f), uniform(0.3f, 1.2f)};
            box->isTrigger = i % 10 == 0;
        }
        walker = engine->CreateObject("Walker");
        walker->transform.localPosition = {side * 0.5f, 1, side * 0.5f};
        walker->AddComponent<Rigidbody>();
        auto* pill = walker->AddComponent<CapsuleCollider>();
        pill->radius = 0.3f;
        pill->height = 1.8f;
        physics().BodiesChanged();
    }
};

Furnished& Shared(int count) {
    static std::map<int, std::unique_ptr<Furnished>> worlds;
    auto& w = worlds[count];
    if (!w) w = std::make_unique<Furnished>(count);
    return *w;
}

// Rays at eye height from spread-out points in spread-out directions; arg 1
// is their length. Most 8 m rays meet nothing, most 1,000 m rays meet
// something some 20 m out.
void BM_RaycastAmongColliders(benchmark::State& state) {
    Furnished& w = Shared(static_cast<int>(state.range(0)));
    Physics& physics = w.physics();
    const float length = static_cast<float>(state.range(1));
    std::mt19937 random(11);
    std::uniform_real_distribution<float> at(0, w.side), turn(0, 2 * Mathf::PI);
    Vector3 from[64], dir[64];
    for (int i = 0; i < 64; ++i) {
        from[i] = {at(random), 1.6f, at(random)};
        const float a = turn(random);
        dir[i] = {std::sin(a), -0.05f, std::cos(a)};
    }
    int k = 0, hits = 0;
    for (auto _ : state) {
        const auto hit = physics.Raycast(from[k % 64], dir[k % 64], length);
        hits += hit ? 1 : 0;
        ++k;
        benchmark::DoNotOptimize(hit);
    }
    state.counters["hit"] = static_cast<double>(hits) / static_cast<double>(k);
}
BENCHMARK(BM_RaycastAmongColliders)
    ->ArgNames({"colliders", "metres"})
    ->ArgsProduct({{2000, 20000}, {8, 1000}});

// The push-outs of one walking step: the solids near the body, each asked.
void BM_WalkStepAmongColliders(benchmark::State& state) {
    Furnished& w = Shared(static_cast<int>(state.range(0)));
    Physics& physics = w.physics();
    int k = 0;
    for (auto _ : state) {
        const float x = w.side * 0.5f + static_cast<float>(k++ % 100) * 0.02f;
        const Vector3 body{x, 1, w.side * 0.5f};
        Vector3 push;
        for (Collider* c : physics.SolidsNear(body, 0.3f, 0.1f, 1.9f))
            push += c->PushOut(body, 0.3f, 0.1f, 1.9f);
        benchmark::DoNotOptimize(push);
    }
}
BENCHMARK(BM_WalkStepAmongColliders)->ArgName("colliders")->Arg(2000)->Arg(20000);

// The physics step of a frame, the walker moving among triggers.
void BM_TriggerCheckAmongColliders(benchmark::State& state) {
    Furnished& w = Shared(static_cast<int>(state.range(0)));
    Physics& physics = w.physics();
    int k = 0;
    for (auto _ : state) {
        w.walker->transform.localPosition = {w.side * 0.5f + static_cast<float>(k++ % 100) * 0.02f,
                                             1, w.side * 0.5f};
        physics.CheckTriggers();
    }
}
BENCHMARK(BM_TriggerCheckAmongColliders)->ArgName("colliders")->Arg(2000)->Arg(20000);

}  // namespace
