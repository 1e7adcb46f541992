#pragma once
// Works out on the CPU what a frame of the scene draws, as a RenderFrame for a
// back end to execute: every enabled camera in depth order (each with its
// clear, culling mask, field of view and near plane); for each camera the
// renderers in its view (frustum and layer), the big opaque faces near it
// drawn into an occlusion buffer and everything wholly behind them left out,
// flat shapes only where their squares may show, round ones cut as finely as
// their size on the screen needs; the draws sorted (opaque nearest-ending
// first, small ones grouped by state, then translucent farthest first) and
// merged into batches; the sky where no opaque face covers the view,
// particles facing the camera, the nearest point lights, and the frames of
// playing video players.
//
// It keeps what later frames reuse: the components to draw (RenderLists,
// gathered again only when one joins or leaves), each renderer's placement
// in the world (worked out again only when it moved), the cut meshes, the
// texture keys, the video screens, and the vertices of what holds still
// (StaticGeometry), so a frame in a steady scene mostly looks things up.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/Matrix4x4.h"
#include "platform/render/CutMeshCache.h"
#include "platform/render/OcclusionBuffer.h"
#include "platform/render/RenderFrame.h"
#include "platform/render/RenderLists.h"
#include "platform/render/StaticGeometry.h"

class Camera;
class Engine;
class Light;
struct Material;

class FrameBuilder {
public:
    FrameBuilder();

    // The frame of the engine's scene for a window of `width` x `height` pixels.
    const RenderFrame& Build(const Engine& engine, int width, int height);

    // Texture key 0: plain white, which untextured materials sample.
    static constexpr uint32_t kWhiteTexture = 0;

private:
    // One camera's view, as its draws are gathered.
    struct View {
        Matrix4x4 viewProj;
        Vector3 eye, forward;
        std::array<std::array<float, 4>, 6> planes{};
        float pixelsPerMetre = 1.0f;  // on the screen, at one metre away
        float nearPlane = 0.3f;
    };
    struct Candidate {
        uint32_t object;
        float distance;  // from the camera to the nearest point of the object's box
        bool hidden;     // found behind nearer faces while they were being gathered
    };
    struct VideoTarget {
        const MeshRenderer* renderer;
        int material;
        uint32_t texture;
    };

    // A renderer placed in the world: worked out again only when it moved.
    struct Placement {
        uint64_t worldVersion = 0;  // of its transform when placed; 0: not yet
        PrimitiveType mesh = PrimitiveType::Box;
        Matrix4x4 model;
        std::array<float, 9> normalMatrix{};
        Vector3 centre;
        float radius = 0.0f, outlineRadius = 0.0f;
        const CutMesh* flatMesh = nullptr;
    };
    // The frame's objects: the enabled renderers, in scene order.
    void PlaceRenderers();
    void Place(const MeshRenderer& renderer, const CutMesh& bounds, Placement& p);
    void UpdateVideos();
    void LightFrame();
    // One camera: what it sees, into `out`.
    void BuildPass(const Camera& camera, bool nextKeepsDepth, CameraPass& out);

    // The camera's visible draws into `out`, in drawing order.
    void GatherDraws(const Camera& camera, const View& view, CameraPass& out);
    void GatherVisible(const Camera& camera, const View& view);
    // The big opaque flat things near the camera, nearest first: they hide the most.
    void ChooseOccluders(const View& view);
    void DrawOccluders(const View& view);
    void AddDraws(const View& view, CameraPass& out);
    static void SortDraws(CameraPass& out);
    // The squares of a flat shape's faces that turn to `eye` and are not hidden
    // behind the occluders; false when there are none.
    bool SeeSquares(const RenderObject& object, const CutMesh& mesh, Vector3 eye,
                    FaceSquares& out) const;

    // The draws' vertices into the frame's stream, merged into batches.
    void StreamItems(const std::vector<DrawItem>& items, std::vector<DrawBatch>& out);
    DrawLook LookOf(const DrawItem& item);
    // The item's mesh (or its seen squares) placed in the world into the
    // stream, with its indices; or only the indices into its block at `block`.
    void PlaceItem(const DrawItem& item, const DrawLook& look, int64_t block);
    void PlaceVertices(std::vector<RenderVertex>& out, const RenderObject& object,
                       const CutMesh& mesh, size_t from, size_t to, const DrawLook& look);
    // Where to clear depth: under this camera's draws, or `whole` the view.
    void DepthUnder(const Matrix4x4& viewProj, bool whole, CameraPass& out) const;
    void LightView(const Matrix4x4& viewProj, Vector3 cameraPos, ViewLighting& out);
    void GatherSky(CameraPass& out);
    void GatherParticles(const Camera& camera, CameraPass& out);
    bool HasParticles(const Camera& camera) const;

    uint32_t TextureKey(const std::string& name);
    uint32_t TextureFor(const RenderObject& object, int materialIndex, const Material& m);

    RenderFrame frame;
    uint64_t frameNumber = 0;
    RenderLists lists;
    std::vector<Placement> placements;  // by lists.Renderers()
    uint64_t placedGeneration = 0;      // of the lists they were made for
    CutMeshCache meshes;
    StaticGeometry geometry;
    OcclusionBuffer occlusion;
    std::unordered_map<std::string, uint32_t> textureKeys;  // by name, in order of first use
    std::vector<VideoTarget> videoTargets;

    // Per frame, kept for their storage.
    std::vector<const Light*> pointLights;
    std::vector<uint8_t> videoSeen;  // by frame.videos
    std::vector<Candidate> visible;
    std::vector<Candidate*> occluders;
    std::vector<OcclusionBuffer::Open> skyOpen;

    // Lighting of the frame; the sun keeps its direction when its light goes.
    Vector3 sunDirection{0.3f, -1.0f, 0.4f};
    Color sunColor{0.0f, 0.0f, 0.0f, 1.0f};
    Color ambient{0.5f, 0.5f, 0.55f, 1.0f};
};
