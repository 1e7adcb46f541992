#pragma once
// The components a frame draws from, in scene order (an object's own, then
// its children's): the enabled mesh renderers, lights, particle emitters and
// video players on active objects, as the engine's component lists hold them
// (`AllEnabled`). Each of them says when it joins or leaves (enabled and
// active, or no longer), so the frame's copies, and what the frame builder keeps
// by their places, are taken again only after such a change or a move in the
// hierarchy. The order is the scene's, as the frame's draw order and which
// light or screen wins depend on it.

#include <atomic>
#include <cstdint>
#include <vector>

class Engine;
class Light;
class MeshRenderer;
class ParticleEmitter;
class VideoPlayer;

class RenderLists {
public:
    // From the components' OnEnable and OnDisable, whatever engine they are in
    // (the first scene loads on a thread of its own).
    static void Changed() { changes.fetch_add(1, std::memory_order_relaxed); }

    // Gathers the lists of `engine` again when something joined or left since.
    void Refresh(const Engine& engine);
    // Changes whenever the lists were gathered again.
    uint64_t Generation() const { return generation; }

    const std::vector<const MeshRenderer*>& Renderers() const { return renderers; }
    const std::vector<const Light*>& Lights() const { return lights; }
    const std::vector<const ParticleEmitter*>& Emitters() const { return emitters; }
    const std::vector<const VideoPlayer*>& Videos() const { return videos; }

private:
    static std::atomic<uint64_t> changes;

    const Engine* gatheredFrom = nullptr;
    uint64_t gatheredAt = 0;   // `changes` when gathered
    uint64_t loadsAt = 0;      // the engine's scene loads then
    uint64_t hierarchyAt = 0;  // and its hierarchy's version
    uint64_t generation = 0;
    std::vector<const MeshRenderer*> renderers;
    std::vector<const Light*> lights;
    std::vector<const ParticleEmitter*> emitters;
    std::vector<const VideoPlayer*> videos;
};
