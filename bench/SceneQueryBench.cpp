// Costs of the questions the game and the autopilot ask of the loaded house
// every frame: world positions through the hierarchy, ray casts, the walking
// body's push-out from the furniture, trigger checks.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/core/PreferenceStore.h"
#include "platform/firstperson/FirstPersonMovement.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/headless/VirtualClock.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshDetail.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/OcclusionBuffer.h"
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

// The renderer's occlusion pass over the player's first view at 1280x720:
// the faces of the flat things big on screen, nearest first, into the buffer
// (as many things as the renderer takes, by the buffer's own limits), then every flat thing asked
// whether its box may show and, if so, each of its faces. CPU only.
void BM_OcclusionPassInHouse(benchmark::State& state) {
    House& h = SharedHouse();
    Camera* camera = Camera::Main();
    if (!camera) {
        state.SkipWithError("no camera in the GamePlay scene");
        return;
    }
    const int width = 1280, height = 720;
    const Matrix4x4 viewProj =
        camera->ProjectionMatrix(16.0f / 9.0f) * camera->WorldToCameraMatrix();
    const Vector3 eye = camera->GetTransform().Position();
    const float pixelsPerMetre = 0.5f * static_cast<float>(height) /
                                 std::tan(0.5f * camera->EffectiveFieldOfView() * Mathf::Deg2Rad);
    struct Thing {
        Matrix4x4 model;
        std::vector<std::array<Vector3, 4>> faces;
        float distance;
        bool big;
    };
    std::vector<Thing> things;
    const Vector3 lo{-0.5f, -0.5f, -0.5f}, hi{0.5f, 0.5f, 0.5f};
    for (MeshRenderer* r : h.engine->FindObjectsOfType<MeshRenderer>()) {
        if (MeshDetail::IsRound(r->mesh)) continue;
        Thing t{r->GetTransform().LocalToWorldMatrix(), {}, 0.0f, false};
        for (const MeshDetail::Face& f : MeshDetail::Faces(r->mesh)) {
            std::array<Vector3, 4> corners = MeshDetail::WoundCorners(f);
            for (Vector3& v : corners) v = t.model.MultiplyPoint(v);
            t.faces.push_back(corners);
        }
        const Vector3 centre = t.model.MultiplyPoint({0, 0, 0});
        const float radius = Vector3::Distance(t.model.MultiplyPoint(hi), centre);
        t.distance = std::max(Vector3::Distance(centre, eye) - radius, camera->EffectiveNear());
        t.big = radius * pixelsPerMetre >= OcclusionBuffer::kOccluderPixels * t.distance;
        things.push_back(std::move(t));
    }
    std::vector<const Thing*> occluders;
    for (const Thing& t : things)
        if (t.big) occluders.push_back(&t);
    std::sort(occluders.begin(), occluders.end(),
              [](const Thing* a, const Thing* b) { return a->distance < b->distance; });
    if (occluders.size() > OcclusionBuffer::kMaxOccluders)
        occluders.resize(OcclusionBuffer::kMaxOccluders);
    OcclusionBuffer buffer;
    size_t shown = 0;
    for (auto _ : state) {
        buffer.Begin(viewProj, width, height);
        for (const Thing* t : occluders)
            for (const auto& f : t->faces) buffer.AddFace(f);
        shown = 0;
        for (const Thing& t : things) {
            if (!buffer.BoxMayShow(t.model, lo, hi)) continue;
            for (const auto& f : t.faces) shown += buffer.QuadMayShow(f) ? 1 : 0;
        }
        benchmark::DoNotOptimize(shown);
    }
    state.counters["occluders"] = static_cast<double>(occluders.size());
    state.counters["faces_shown"] = static_cast<double>(shown);
}
BENCHMARK(BM_OcclusionPassInHouse)->Unit(benchmark::kMicrosecond);

}  // namespace
