#pragma once
// Draws the render model of the current scene with OpenGL 3.3 core: every
// enabled camera in depth order (each with its clear, culling mask, field of
// view and near plane), lit and textured meshes once per material (opaque
// front to back, then translucent back to front), particles and the video
// frames of playing video players. Reads nothing back except for screenshots.

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Matrix4x4.h"
#include "platform/gl/GLApi.h"
#include "platform/gl/GLShader.h"
#include "platform/gl/TextureLibrary.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshDetail.h"
#include "platform/render/OcclusionBuffer.h"

class Engine;
class MeshRenderer;
class SceneObject;
class PngImage;
struct Material;

class GLRenderer {
public:
    struct Stats {
        int cameras = 0;
        int drawCalls = 0;      // GL draws, after batching
        int materialDraws = 0;  // a mesh with one of its materials, before batching
        int triangles = 0;
        int particles = 0;
        int culled = 0;    // outside the view
        int occluded = 0;  // hidden behind nearer big faces
    };

    explicit GLRenderer(std::filesystem::path contentDir);
    ~GLRenderer();
    GLRenderer(const GLRenderer&) = delete;
    GLRenderer& operator=(const GLRenderer&) = delete;

    // Needs a current GL 3.3 core context.
    bool Init(std::string& error);
    // Draws the scene into the default framebuffer of `width` x `height` pixels.
    void DrawScene(const Engine& engine, int width, int height);
    // DrawScene in two steps. Prepare works out what every camera draws, on the
    // CPU alone: a software rasteriser can meanwhile still be drawing the frame
    // before. Draw then sends it to GL and flushes, so that rasterising starts
    // at once. The engine's scene must not change between the two.
    void Prepare(const Engine& engine, int width, int height);
    void Draw();
    // The default framebuffer's pixels, top row first.
    void ReadPixels(int width, int height, PngImage& out) const;

    TextureLibrary& Textures() { return *textures; }

private:
    // A primitive cut for one detail, kept on the CPU: its vertices are placed
    // in the world into the frame's stream.
    struct CutMesh {
        std::vector<MeshVertex> vertices;
        std::vector<uint32_t> indices;
        Vector3 lo, hi;  // the primitive's bounds
        Vector3 centre;
        float radius = 0.0f;
        size_t faceCount = 0;  // flat shapes: where each face lies, to draw some of it
        std::array<MeshDetail::FaceSpan, MeshDetail::kMaxFaces> faces{};
    };
    // Which squares of each face of a flat shape a camera may see: bit
    // j * cutsRight + i for square (i, j).
    struct SeenSquares {
        std::array<uint64_t, MeshDetail::kMaxFaces> face{};
    };
    static_assert(Mesh::kFaceCuts * Mesh::kFaceCuts <= 64, "a face's squares fit one mask");
    struct RendererEntry {
        const MeshRenderer* renderer;
        Matrix4x4 model;
        std::array<float, 9> normalMatrix;
        Vector3 centre;
        float radius;
        float outlineRadius;      // round shapes: the widest ring, in metres
        Vector3 lo, hi;           // the primitive's bounds
        const CutMesh* flatMesh;  // flat shapes: cut for the object's size
        int layer;
        bool writesDepth;  // some material is opaque
    };
    struct Candidate {
        const RendererEntry* entry;
        float distance;  // from the camera to the nearest point of the object's box
        bool hidden;     // found behind nearer faces while they were being gathered
    };
    struct DrawItem {
        const RendererEntry* entry;
        const CutMesh* mesh;
        int material;
        float distance;
        int seen;            // into `seenSquares`, or -1: the whole mesh
        bool big = false;    // big on screen: may hide much behind it
        uint64_t state = 0;  // program variant and texture, for batching
    };
    // One variant of the lit program with its uniforms looked up once.
    struct LitProgram {
        GLShader shader;
        GLint viewProj = -1, camPos = -1, sunDir = -1, sunColor = -1, ambient = -1;
        GLint pointCount = -1, pointPosRange = -1, pointColor = -1;
        uint64_t pass = 0;  // the camera pass whose view and lights it holds
    };
    // A vertex of the frame's stream: in the world, with its draw's material.
    struct StreamVertex {
        float position[3];
        float normal[3];  // not of unit length: the shader normalises
        float uv[2];      // the material's scale and offset applied
        float color[4];
        float look[2];  // unlit (0 or 1), rim strength
    };
    // Consecutive draws that share program, texture and blending, drawn at once.
    struct Batch {
        size_t firstIndex = 0;
        GLsizei indexCount = 0;
        int variant = 0;  // of `lit`
        GLuint texture = 0;
        MaterialMode mode = MaterialMode::Opaque;
    };
    // What every lit draw of one camera shares.
    struct ViewLighting {
        Matrix4x4 viewProj;
        Vector3 cameraPos, sunDir;
        int pointCount = 0;
        std::array<float, 4 * 4> pointPosRange{};
        std::array<float, 3 * 4> pointColor{};
    };
    // All one camera draws, worked out by Prepare.
    struct CameraPass {
        CameraClearFlags clear = CameraClearFlags::Sky;
        Color background, skyTop;
        ViewLighting view;
        std::vector<StreamVertex> stream;
        std::vector<uint32_t> indices;
        std::vector<Batch> opaque, blended;
        std::vector<float> sky;        // window rectangles the sky may show in
        std::vector<float> particles;  // their vertices, facing the camera
        bool clearDepth = false;       // DepthOnly: under its draws, or the whole view
        bool clearWholeDepth = false;
        int depthRect[4] = {0, 0, 0, 0};  // x, y, width, height
    };
    struct VideoTexture {
        GLuint id = 0;
        int64_t frame = -1;
        bool seen = false;
    };

    void Collect(const SceneObject& object, const Matrix4x4& parent);
    // One camera: what it sees, into `out`.
    void PrepareCamera(const Camera& camera, int width, int height, bool nextKeepsDepth,
                       CameraPass& out);
    // Its clears, then its opaque, sky, particle and transparent draws.
    void DrawCamera(CameraPass& p);
    // The camera's visible draws into `opaque` and `blended`, in drawing order.
    void GatherDraws(const Camera& camera, const Matrix4x4& viewProj, int width, int height);
    // Both lists into the stream, for one upload for the camera.
    void StreamDraws();
    void StreamItems(const std::vector<DrawItem>& items, std::vector<Batch>& out);
    // The squares of a flat shape's faces that turn to `eye` and are not hidden
    // behind the occluders; false when there are none.
    bool SeeSquares(const RendererEntry& e, const CutMesh& mesh, Vector3 eye,
                    SeenSquares& out) const;
    void DrawBatches(const std::vector<Batch>& list);
    bool HasParticles(const Camera& camera) const;
    // Where to clear depth: under this camera's draws, or `whole` the view.
    void DepthUnder(const Matrix4x4& viewProj, int width, int height, bool whole,
                    CameraPass& out) const;
    void LightView(const Matrix4x4& viewProj, Vector3 cameraPos, ViewLighting& out) const;
    void UseLit(LitProgram& program);
    void GatherParticles(const Camera& camera);
    void DrawParticles(const CameraPass& p);
    void GatherSky(int width, int height);
    void DrawSky(const CameraPass& p);
    GLuint TextureFor(const RendererEntry& e, int materialIndex, const Material& m);
    const CutMesh& MeshFor(PrimitiveType type, MeshDetail detail);
    void UpdateVideos();

    std::unique_ptr<TextureLibrary> textures;
    std::array<LitProgram, 4> lit;  // by variant: bit 0 textured, bit 1 rim
    GLShader sky, particle;
    const ViewLighting* view = nullptr;  // of the camera being drawn
    uint64_t pass = 0;
    std::vector<CameraPass> passes;  // Prepare's, by camera
    size_t passCount = 0;
    int drawWidth = 1, drawHeight = 1;
    std::unordered_map<uint32_t, CutMesh> meshes;  // by MeshDetail::Key, made on first use
    std::array<CutMesh, 6> bounds{};               // each primitive's centre and radius
    GLuint skyVao = 0, skyVbo = 0;
    std::vector<OcclusionBuffer::Open> skyOpen;
    std::vector<float> skyVertices;
    GLuint streamVao = 0, streamVbo = 0, streamIbo = 0;
    std::vector<StreamVertex> stream;
    std::vector<uint32_t> streamIndices;
    std::vector<Batch> opaqueBatches, blendedBatches;
    GLuint particleVao = 0, particleVbo = 0;
    std::vector<float> particleVertices;

    // Per frame.
    std::vector<RendererEntry> renderers;
    std::vector<Candidate> visible;
    std::vector<Candidate*> occluders;
    std::vector<DrawItem> opaque, blended;
    std::vector<SeenSquares> seenSquares;
    OcclusionBuffer occlusion;
    std::vector<const class Light*> lights;
    std::vector<std::pair<const class ParticleEmitter*, int>> emitters;  // with layer
    std::vector<const class VideoPlayer*> videos;
    std::unordered_map<uint64_t, VideoTexture> videoTextures;  // by player instance id
    std::unordered_map<const MeshRenderer*, std::pair<int, GLuint>> videoTargets;
    std::vector<uint8_t> videoPixels;
    Stats stats;

    // Lighting of the frame.
    Vector3 sunDirection{0.3f, -1.0f, 0.4f};
    Color sunColor{0.0f, 0.0f, 0.0f, 1.0f};
    Color ambient{0.5f, 0.5f, 0.55f, 1.0f};
};
