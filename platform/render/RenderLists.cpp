/*
 * Copies the engine's lists of enabled components into the frame's own vectors, but only when the
 * engine, the change count, the scene load count or the hierarchy version differs from the last
 * gathering.
 */
#include "platform/render/RenderLists.h"

#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleEmitter.h"
#include "platform/render/VideoPlayer.h"
#include "platform/scene/Engine.h"

std::atomic<uint64_t> RenderLists::changes{1};

namespace {
template <typename T>
void Gather(const std::vector<T*>& listed, std::vector<const T*>& out) {
    out.assign(listed.begin(), listed.end());
}
}  // namespace

void RenderLists::Refresh(const Engine& engine) {
    // Read once, before gathering: a change counted meanwhile leaves `gatheredAt` behind, so the
    // next call gathers again.
    const uint64_t now = changes.load(std::memory_order_relaxed);
    if (gatheredFrom == &engine && gatheredAt == now && loadsAt == engine.SceneLoadCount() &&
        hierarchyAt == engine.HierarchyVersion())
        return;
    gatheredFrom = &engine;
    gatheredAt = now;
    loadsAt = engine.SceneLoadCount();
    hierarchyAt = engine.HierarchyVersion();
    ++generation;
    Gather(MeshRenderer::AllEnabled(engine), renderers);
    Gather(Light::AllEnabled(engine), lights);
    Gather(ParticleEmitter::AllEnabled(engine), emitters);
    Gather(VideoPlayer::AllEnabled(engine), videos);
}
