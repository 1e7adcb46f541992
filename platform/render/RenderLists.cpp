#include "platform/render/RenderLists.h"

#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleEmitter.h"
#include "platform/render/VideoPlayer.h"
#include "platform/scene/Engine.h"

std::atomic<uint64_t> RenderLists::changes{1};

namespace {
template <typename T>
void Gather(const Engine& engine, std::vector<const T*>& out) {
    out.clear();
    for (const T* c : engine.FindObjectsOfType<T>())
        if (c->IsActiveAndEnabled()) out.push_back(c);
}
}  // namespace

void RenderLists::Refresh(const Engine& engine) {
    const uint64_t now = changes.load(std::memory_order_relaxed);
    if (gatheredFrom == &engine && gatheredAt == now && loadsAt == engine.SceneLoadCount()) return;
    gatheredFrom = &engine;
    gatheredAt = now;
    loadsAt = engine.SceneLoadCount();
    ++generation;
    Gather(engine, renderers);
    Gather(engine, lights);
    Gather(engine, emitters);
    Gather(engine, videos);
}
