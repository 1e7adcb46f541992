#pragma once
// One frame of the scene as a back end draws it, worked out on the CPU by the
// FrameBuilder: a pass per enabled camera in drawing order, each with its
// clears, its lighting and its draws (opaque ones, the sky where no opaque
// face covers the view, particles, then translucent ones). Plain data: the
// executor (platform/gl) uploads the vertices, sets the state each batch
// names and draws, deciding nothing; a test reads the same data to see what
// would be on the screen. It points into the builder's caches and the scene,
// so it holds until the builder builds again or the scene changes.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Matrix4x4.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshDetail.h"

class MeshRenderer;
struct CutMesh;

// A vertex of the lit draws: in the world, with its draw's material.
struct RenderVertex {
    float position[3];
    float normal[3];  // not of unit length: the shader normalises
    float uv[2];      // the material's scale and offset applied
    float color[4];
    float look[2];  // unlit (0 or 1), rim strength
};

// A corner of a particle's quad, facing the camera.
struct ParticleVertex {
    float position[3];
    float uv[2];
    float style;  // 0 soft, 1 flake
    float color[4];
};

// A corner of the sky's triangles: normalised device x and y (the sky lies on the far plane).
struct SkyVertex {
    float x, y;
};

// The lit program comes in variants, so a pixel pays only for what its material uses.
enum LitVariant : uint8_t {
    kLitPlain = 0,
    kLitTextured = 1,  // reads the batch's texture
    kLitRim = 2,       // brighter towards the silhouette
    kLitVariantCount = 4
};

// A renderer of the frame, placed in the world.
struct RenderObject {
    const MeshRenderer* renderer = nullptr;
    Matrix4x4 model;
    std::array<float, 9> normalMatrix{};
    Vector3 centre;  // of its bounding sphere, in the world
    float radius = 0.0f;
    float outlineRadius = 0.0f;         // round shapes: the widest ring, in metres
    Vector3 lo, hi;                     // the primitive's bounds
    const CutMesh* flatMesh = nullptr;  // flat shapes: cut for the object's size
    int layer = 0;
    bool writesDepth = false;   // some material is opaque
    uint64_t worldVersion = 0;  // of the transform it was placed at
};

// Which squares of each face of a flat shape a draw covers: bit j * cutsRight
// + i for square (i, j) of face k.
struct FaceSquares {
    std::array<uint64_t, MeshDetail::kMaxFaces> face{};
};

// A mesh with one of its materials, as one camera draws it.
struct DrawItem {
    uint32_t object = 0;  // into RenderFrame::objects
    int material = 0;     // into the renderer's materials
    const CutMesh* mesh = nullptr;
    bool whole = true;  // the whole mesh, else only `squares` of a flat shape's faces
    FaceSquares squares;
    // Opaque: how far along the view the object's box reaches; translucent:
    // the depth of its middle.
    float distance = 0.0f;
    bool big = false;    // opaque: big on the screen, so it may hide much behind it
    uint64_t state = 0;  // opaque: texture and rim, for grouping the small ones
};

// Where a batch's vertices are: placed this frame, or kept from frame to frame.
enum class VertexSource : uint8_t { Stream, Static };

// Consecutive draws that share program variant, texture, blending and
// vertex source: one GL draw.
struct DrawBatch {
    uint32_t firstIndex = 0;  // into RenderFrame::indices
    uint32_t indexCount = 0;
    uint8_t variant = kLitPlain;  // LitVariant bits
    uint32_t texture = 0;         // into RenderFrame::textures; read only when textured
    MaterialMode mode = MaterialMode::Opaque;
    VertexSource source = VertexSource::Stream;
};

// What every lit draw of one camera shares.
struct ViewLighting {
    Matrix4x4 viewProj;
    Vector3 cameraPos, sunDir;
    Color sunColor{0.0f, 0.0f, 0.0f, 1.0f};
    Color ambient{0.5f, 0.5f, 0.55f, 1.0f};
    int pointCount = 0;  // the point lights nearest the camera
    std::array<float, 4 * 4> pointPosRange{};
    std::array<float, 3 * 4> pointColor{};
};

// A rectangle of the window in pixels, y up (as GL counts them).
struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool Empty() const { return width <= 0 || height <= 0; }
};

// All one camera draws.
struct CameraPass {
    const Camera* camera = nullptr;
    CameraClearFlags clear = CameraClearFlags::Sky;
    Color background, skyTop;
    // DepthOnly: the depth is cleared only under the pass's draws (a camera
    // drawn over another), or in the whole view.
    bool clearWholeDepth = false;
    PixelRect depthRect;
    ViewLighting view;
    // In drawing order: the opaque ones nearest-ending first (small things
    // grouped by state, then the big faces), the translucent farthest first.
    std::vector<DrawItem> opaque, blended;
    std::vector<DrawBatch> opaqueBatches, blendedBatches;
    std::vector<SkyVertex> sky;  // triangles over the cells that no opaque face covers
    std::vector<ParticleVertex> particles;
};

// A texture the frame's draws sample, by its key (its place in RenderFrame::textures).
struct RenderTexture {
    std::string name;          // a content texture by name; "" is plain white
    uint64_t videoPlayer = 0;  // not 0: instead the frame this video player shows
};

// A video player's screen while it shows a frame.
struct VideoSurface {
    uint64_t player = 0;          // the player's instance id
    uint32_t texture = 0;         // its key in RenderFrame::textures
    int64_t frame = -1;           // the clip's frame it shows
    bool changed = false;         // `pixels` hold a frame not shown before
    std::vector<uint8_t> pixels;  // VideoPlayer::kWidth x kHeight RGBA, rows top first
};

struct FrameStats {
    int cameras = 0;
    int materialDraws = 0;  // a mesh with one of its materials, before batching
    int triangles = 0;
    int particles = 0;
    int culled = 0;    // outside a view
    int occluded = 0;  // hidden behind nearer big faces
};

struct RenderFrame {
    int width = 1, height = 1;
    std::vector<RenderObject> objects;  // every renderer drawn by some camera's rules
    std::vector<CameraPass> passes;     // in drawing order
    // The lit draws' triangles of every pass, for one upload a frame, into
    // the vertices placed this frame or into those of the draws that hold
    // still, which are uploaded again only when `staticVersion` changes.
    std::vector<RenderVertex> vertices;
    std::vector<RenderVertex> staticVertices;
    uint64_t staticVersion = 0;
    std::vector<uint32_t> indices;
    // By key; a key once given keeps its texture (keys only grow).
    std::vector<RenderTexture> textures;
    std::vector<VideoSurface> videos;  // the screens that show a frame, this frame
    FrameStats stats;

    const MeshRenderer* RendererOf(const DrawItem& item) const {
        return objects[item.object].renderer;
    }
};
