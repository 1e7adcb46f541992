/*
 * Draws a scene through OpenGL in two steps: Prepare works out the frame and Draw sends it.
 * Prepare walks the object tree into lists of renderers, lights, emitters and videos, then builds
 * one CameraPass per camera: vertices placed in the world, index batches, lights, sky and
 * particles. Draw replays the passes in camera order without going back to the scene. Init has to
 * succeed first, and Prepare needs the GL context as well, since it uploads video frames. Mesh
 * cuts and video textures live on between frames; the gathered lists point into the scene, which
 * must not change while Prepare runs.
 */
#include "platform/gl/GLRenderer.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "platform/gl/PngImage.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleEmitter.h"
#include "platform/render/VideoPlayer.h"
#include "platform/scene/Engine.h"

namespace {

// A face whose plane passes this close to the eye is seen edge on: GL may
// still set a pixel or two of it, so it is drawn.
constexpr float kEdgeOnMetres = 1e-4f;

// All lighting is worked out per vertex (flat faces are cut into a grid, so a
// lamp's pool of light still falls across a wall): the software rasteriser
// then does at most one texture read and one multiply per pixel. The program
// comes in variants so a pixel pays only for what its material uses: plain
// colours read no texture (a texture read costs more than everything else a
// pixel does), and only the highlight works out a rim.
const char* kLitVertex = R"(
// Per-vertex world position and normal, the material's colour, texture
// coordinates already scaled and offset, and (unlit, rim): each draw's own
// data comes with its vertices, so draws set no uniforms of their own.
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec2 aLook;
uniform mat4 uViewProj;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform int uPointCount;
uniform vec4 uPointPosRange[4];
uniform vec3 uPointColor[4];
out vec4 vTint;
#ifdef TEXTURED
out vec2 vUV;
#endif
#ifdef RIM
uniform vec3 uCamPos;
out vec3 vAdd;
#endif
void main() {
    vec3 n = normalize(aNormal);
    vec3 light = vec3(1.0);
    if (aLook.x < 0.5) {
        // Sky from above, bounce from the floor: faces keep their shape in the shade.
        light = uAmbient * (0.78 + 0.22 * n.y) + uSunColor * max(dot(n, -uSunDir), 0.0);
        for (int i = 0; i < uPointCount; ++i) {
            vec3 d = uPointPosRange[i].xyz - aPos;
            float dist2 = dot(d, d);
            float r2 = uPointPosRange[i].w * uPointPosRange[i].w;
            float att = max(1.0 - dist2 / r2, 0.0);
            light += uPointColor[i] * (0.3 + 0.7 * max(dot(n, d * inversesqrt(max(dist2, 1e-8))), 0.0)) * att * att;
        }
    }
    vTint = vec4(aColor.rgb * light, aColor.a);
#ifdef TEXTURED
    vUV = aUV;
#endif
#ifdef RIM
    float facing = max(dot(n, normalize(uCamPos - aPos)), 0.0);
    float rim = aLook.y * (1.0 - facing) * (1.0 - facing);
    vAdd = rim * aColor.rgb;
    vTint.a = clamp(vTint.a + rim, 0.0, 1.0);
#endif
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// The rim is added after the multiply, so neither a dark texture nor shade takes it away.
const char* kLitFragment = R"(
in vec4 vTint;
#ifdef TEXTURED
in vec2 vUV;
uniform sampler2D uTex;
#endif
#ifdef RIM
in vec3 vAdd;
#endif
out vec4 oColor;
void main() {
#ifdef TEXTURED
    oColor = texture(uTex, vUV) * vTint;
#else
    oColor = vTint;
#endif
#ifdef RIM
    oColor.rgb += vAdd;
#endif
}
)";

// The lit program's variants, by index: bit 0 textured, bit 1 rim.
const char* kLitVariantNames[] = {"lit", "lit textured", "lit rim", "lit textured rim"};
// In step with the names above and with StreamItems, which adds 1 for a texture and 2 for a rim:
// index 3 has to define both.
const char* kLitVariantDefines[] = {"", "#define TEXTURED\n", "#define RIM\n",
                                    "#define TEXTURED\n#define RIM\n"};

// The sky: rectangles of the window (normalised device x, y) on the far
// plane, shaded from the bottom of the view to its top.
const char* kSkyVertex = R"(
layout(location = 0) in vec2 aPos;
out float vY;
void main() {
    vY = aPos.y * 0.5 + 0.5;
    gl_Position = vec4(aPos, 1.0, 1.0);
}
)";

// vY is 0 at the bottom of the window and 1 at its top, so each rectangle shows its own part of
// one gradient and the joins do not show.
const char* kSkyFragment = R"(
in float vY;
uniform vec3 uBottom;
uniform vec3 uTop;
out vec4 oColor;
void main() { oColor = vec4(mix(uBottom, uTop, clamp(vY, 0.0, 1.0)), 1.0); }
)";

// Positions arrive in world space with the quad already turned to the camera. The third texture
// coordinate carries the style, so both kinds of particle share one draw.
const char* kParticleVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aUVStyle;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec3 vUVStyle;
out vec4 vColor;
void main() {
    vUVStyle = aUVStyle;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// Style 0 is a round glow: solid out to 0.35 of the radius, faded to nothing at the edge, its
// middle brightened by 0.25. Style 1 is a plain quad, a little darker towards its lower side.
const char* kParticleFragment = R"(
in vec3 vUVStyle;
in vec4 vColor;
out vec4 oColor;
void main() {
    vec2 p = vUVStyle.xy * 2.0 - 1.0;
    if (vUVStyle.z < 0.5) {
        float d = length(p);
        float a = 1.0 - smoothstep(0.35, 1.0, d);
        oColor = vec4(vColor.rgb + (1.0 - d) * 0.25, vColor.a * a);
    } else {
        oColor = vec4(vColor.rgb * (0.85 + 0.15 * p.y), vColor.a);
    }
}
)";

// The inverse transpose of the upper 3 x 3, which keeps normals at right angles to surfaces under
// uneven scale: a scale of 2 along x halves a normal's x. Stored column by column, as StreamItems
// reads it. Lengths are not restored, since the vertex shader normalises.
std::array<float, 9> NormalMatrix(const Matrix4x4& model) {
    const Matrix4x4 it = model.Inverse().Transposed();
    return {it.At(0, 0), it.At(1, 0), it.At(2, 0), it.At(0, 1), it.At(1, 1),
            it.At(2, 1), it.At(0, 2), it.At(1, 2), it.At(2, 2)};
}

// The length of column c is the world scale along that local axis.
float ColumnLength(const Matrix4x4& m, int c) {
    return std::sqrt(m.At(0, c) * m.At(0, c) + m.At(1, c) * m.At(1, c) + m.At(2, c) * m.At(2, c));
}

// Gribb-Hartmann planes of a view-projection matrix: ax + by + cz + d >= 0 inside.
std::array<std::array<float, 4>, 6> FrustumPlanes(const Matrix4x4& m) {
    // Row 3 plus row i gives the lower side and row 3 minus row i the upper, so the planes come in
    // pairs: left and right, bottom and top, near and far.
    std::array<std::array<float, 4>, 6> planes{};
    for (int i = 0; i < 3; ++i) {
        for (int k = 0; k < 4; ++k) {
            planes[static_cast<size_t>(i * 2)][static_cast<size_t>(k)] = m.At(3, k) + m.At(i, k);
            planes[static_cast<size_t>(i * 2 + 1)][static_cast<size_t>(k)] =
                m.At(3, k) - m.At(i, k);
        }
    }
    // With unit normals a plane gives a distance in world units, which SphereVisible compares with
    // a radius.
    for (auto& p : planes) {
        const float len = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        if (len > 1e-12f)
            for (float& v : p) v /= len;
    }
    return planes;
}

// Distance from `p` to the nearest point of the box `lo`..`hi` placed by `model`.
float BoxDistance(const Matrix4x4& model, Vector3 lo, Vector3 hi, Vector3 p) {
    // Splits the offset from the centre along the box's own axes and clamps each part to the box,
    // which takes the axes to be at right angles. With half sizes of 1, a point at (3, 0.5, 0)
    // from the centre has its nearest point at (1, 0.5, 0) and a distance of 2; a point inside
    // gives 0.
    const Vector3 centre = model.MultiplyPoint((lo + hi) * 0.5f);
    const Vector3 d = p - centre;
    Vector3 nearest = centre;
    const float half[3] = {(hi.x - lo.x) * 0.5f, (hi.y - lo.y) * 0.5f, (hi.z - lo.z) * 0.5f};
    for (int i = 0; i < 3; ++i) {
        const Vector3 axis{model.At(0, i), model.At(1, i), model.At(2, i)};
        const float length = axis.Magnitude();
        // An axis scaled to nothing has no direction to divide out, and the box does not reach
        // along it.
        if (length < 1e-9f) continue;
        const Vector3 u = axis / length;
        const float reach = half[i] * length;
        nearest += u * Mathf::Clamp(Vector3::Dot(d, u), -reach, reach);
    }
    return Vector3::Distance(p, nearest);
}

// How far along `forward` from `eye` the box `lo`..`hi` placed by `model` reaches.
float FarthestDepth(const Matrix4x4& model, Vector3 lo, Vector3 hi, Vector3 eye, Vector3 forward) {
    const Vector3 half = (hi - lo) * 0.5f;
    // The centre's depth, to which each axis adds its half extent as seen along `forward`. A unit
    // cube squarely ahead at 5 m reaches 5.5 m.
    float depth = Vector3::Dot(model.MultiplyPoint((lo + hi) * 0.5f) - eye, forward);
    const float reach[3] = {half.x, half.y, half.z};
    for (int i = 0; i < 3; ++i) {
        const Vector3 axis{model.At(0, i), model.At(1, i), model.At(2, i)};
        // The absolute value picks the farther end of the axis, whichever way it points.
        depth += std::fabs(Vector3::Dot(axis, forward)) * reach[i];
    }
    return depth;
}

// Rejects a sphere that lies wholly behind one plane. One just outside a corner of the view may
// still pass, which costs a needless draw but loses nothing.
bool SphereVisible(const std::array<std::array<float, 4>, 6>& planes, Vector3 c, float r) {
    for (const auto& p : planes)
        if (p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3] < -r) return false;
    return true;
}

}  // namespace

GLRenderer::GLRenderer(std::filesystem::path contentDir)
    : textures(std::make_unique<TextureLibrary>(std::move(contentDir))) {}

// The GL context must still be current here. Names still at zero, as after an Init that stopped
// early, are skipped.
GLRenderer::~GLRenderer() {
    if (streamVao) glDeleteVertexArrays(1, &streamVao);
    if (streamVbo) glDeleteBuffers(1, &streamVbo);
    if (streamIbo) glDeleteBuffers(1, &streamIbo);
    if (skyVao) glDeleteVertexArrays(1, &skyVao);
    if (skyVbo) glDeleteBuffers(1, &skyVbo);
    if (particleVao) glDeleteVertexArrays(1, &particleVao);
    if (particleVbo) glDeleteBuffers(1, &particleVbo);
    for (auto& [id, v] : videoTextures)
        if (v.id) glDeleteTextures(1, &v.id);
    textures.reset();
}

// Needs a current GL context. Stops at the first program that fails to build, with `error` telling
// why; the renderer must then not be used for drawing.
bool GLRenderer::Init(std::string& error) {
    for (size_t i = 0; i < lit.size(); ++i) {
        LitProgram& p = lit[i];
        if (!p.shader.Build(kLitVariantNames[i], kLitVertex, kLitFragment, error,
                            kLitVariantDefines[i]))
            return false;
        GLShader& g = p.shader;
        p.viewProj = g.Uniform("uViewProj");
        // Just the rim variants declare uCamPos. GL gives location -1 for a name a program lacks
        // and ignores values set there, so UseLit can treat the variants alike.
        p.camPos = g.Uniform("uCamPos");
        p.sunDir = g.Uniform("uSunDir");
        p.sunColor = g.Uniform("uSunColor");
        p.ambient = g.Uniform("uAmbient");
        p.pointCount = g.Uniform("uPointCount");
        p.pointPosRange = g.Uniform("uPointPosRange");
        p.pointColor = g.Uniform("uPointColor");
        // A uniform is set on the program in use, so this comes before the sampler is set. Unit 0
        // is the one DrawBatches binds its textures to.
        g.Use();
        glUniform1i(g.Uniform("uTex"), 0);
    }
    if (!sky.Build("sky", kSkyVertex, kSkyFragment, error)) return false;
    if (!particle.Build("particle", kParticleVertex, kParticleFragment, error)) return false;

    // Indexed by primitive type. Collect and MeshFor look shapes up here by the same number, so
    // the table has to cover each type in order.
    for (size_t i = 0; i < bounds.size(); ++i) {
        const Mesh& mesh = Mesh::Primitive(static_cast<PrimitiveType>(i));
        const Vector3 lo = mesh.BoundsMin(), hi = mesh.BoundsMax();
        bounds[i].lo = lo;
        bounds[i].hi = hi;
        bounds[i].centre = (lo + hi) * 0.5f;
        // Half the diagonal, so the sphere encloses the box: a unit cube gets about 0.866.
        bounds[i].radius = (hi - lo).Magnitude() * 0.5f;
    }
    glGenVertexArrays(1, &skyVao);
    glBindVertexArray(skyVao);
    glGenBuffers(1, &skyVbo);
    // An attribute pointer remembers the array buffer bound when it is set, so each buffer is
    // bound before its attributes.
    glBindBuffer(GL_ARRAY_BUFFER, skyVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glGenVertexArrays(1, &streamVao);
    glBindVertexArray(streamVao);
    glGenBuffers(1, &streamVbo);
    glBindBuffer(GL_ARRAY_BUFFER, streamVbo);
    glGenBuffers(1, &streamIbo);
    // The index buffer's binding is part of the vertex array. Made while streamVao is bound, it
    // lets DrawCamera and DrawBatches reach the buffer by binding the array alone.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, streamIbo);
    const auto sstride = static_cast<GLsizei>(sizeof(StreamVertex));
    const auto attribute = [&](GLuint at, GLint size, size_t offset) {
        glEnableVertexAttribArray(at);
        glVertexAttribPointer(at, size, GL_FLOAT, GL_FALSE, sstride,
                              reinterpret_cast<const void*>(offset));
    };
    // The locations and sizes must match the inputs of kLitVertex.
    attribute(0, 3, offsetof(StreamVertex, position));
    attribute(1, 3, offsetof(StreamVertex, normal));
    attribute(2, 2, offsetof(StreamVertex, uv));
    attribute(3, 4, offsetof(StreamVertex, color));
    attribute(4, 2, offsetof(StreamVertex, look));
    glGenVertexArrays(1, &particleVao);
    glBindVertexArray(particleVao);
    glGenBuffers(1, &particleVbo);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
    // Ten floats a vertex: position at 0, texture coordinates and style at 3, colour at 6.
    // GatherParticles writes them in this order.
    const GLsizei pstride = 10 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, pstride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, pstride,
                          reinterpret_cast<const void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, pstride,
                          reinterpret_cast<const void*>(6 * sizeof(float)));
    glBindVertexArray(0);
    // Asked for before the check below, so a GL error it raises counts as a failed setup.
    textures->White();
    // GL keeps an error until it is read, so one left from before Init is reported here too.
    if (const GLenum e = glGetError(); e != GL_NO_ERROR) {
        error = "GL error " + std::to_string(e) + " while setting up the renderer";
        return false;
    }
    return true;
}

// Builds a shape's cut on first use and keeps it. RendererEntry and DrawItem hold pointers to the
// result while later calls add more, so the container must not move its elements as it grows.
const GLRenderer::CutMesh& GLRenderer::MeshFor(PrimitiveType type, MeshDetail detail) {
    const uint32_t key = MeshDetail::Key(type, detail);
    if (auto it = meshes.find(key); it != meshes.end()) return it->second;
    Mesh mesh = MeshDetail::Build(type, detail);
    // Starts from the shape's bounds entry, so box, centre and radius come along with the cut.
    CutMesh g = bounds[static_cast<size_t>(type)];
    g.vertices = std::move(mesh.vertices);
    g.indices = std::move(mesh.indices);
    g.faceCount = MeshDetail::Faces(type).size();
    g.faces = MeshDetail::Spans(type, detail);
    return meshes.emplace(key, std::move(g)).first->second;
}

// Walks depth first. An inactive object ends the walk there, so its children are left out whatever
// their own state.
void GLRenderer::Collect(const SceneObject& object, const Matrix4x4& parent) {
    if (!object.ActiveSelf()) return;
    const Transform& t = object.transform;
    const Matrix4x4 world = parent * Matrix4x4::TRS(t.localPosition, t.localRotation, t.localScale);
    for (const auto& c : object.Components()) {
        if (!c->IsActiveAndEnabled()) continue;
        if (const auto* r = dynamic_cast<const MeshRenderer*>(c.get())) {
            const auto kind = static_cast<size_t>(r->mesh);
            // A shape outside the bounds table or a renderer without materials has nothing to
            // draw; the object's other components are still gathered.
            if (kind >= bounds.size() || r->materials.empty()) continue;
            const CutMesh& g = bounds[kind];
            const Vector3 size{ColumnLength(world, 0), ColumnLength(world, 1),
                               ColumnLength(world, 2)};
            // The largest of the three, so the sphere still encloses an unevenly scaled shape: a
            // scale of (4, 1, 1) grows the radius fourfold.
            const float scale = std::max({size.x, size.y, size.z});
            // A flat shape is cut by its size in the world, which is the same for each camera. A
            // round one is left null, as its detail depends on the distance that GatherDraws works
            // out.
            const CutMesh* flat = MeshDetail::IsRound(r->mesh)
                                      ? nullptr
                                      : &MeshFor(r->mesh, MeshDetail::ForFlat(size));
            // One opaque material is enough. GatherDraws takes its occluders from the entries with
            // this set.
            bool writesDepth = false;
            for (const Material& m : r->materials)
                writesDepth = writesDepth || m.mode == MaterialMode::Opaque;
            renderers.push_back({r, world, NormalMatrix(world), world.MultiplyPoint(g.centre),
                                 g.radius * scale, 0.5f * scale, g.lo, g.hi, flat, object.layer,
                                 writesDepth});
        } else if (const auto* l = dynamic_cast<const Light*>(c.get())) {
            lights.push_back(l);
        } else if (const auto* e = dynamic_cast<const ParticleEmitter*>(c.get())) {
            emitters.emplace_back(e, object.layer);
        } else if (const auto* v = dynamic_cast<const VideoPlayer*>(c.get())) {
            videos.push_back(v);
        }
    }
    for (const SceneObject* child : object.Children()) Collect(*child, world);
}

// Keeps one texture per player and sweeps by mark: the marks are cleared, players showing a frame
// set theirs again, and textures left unmarked are deleted at the end.
void GLRenderer::UpdateVideos() {
    videoTargets.clear();
    for (auto& [id, v] : videoTextures) v.seen = false;
    for (const VideoPlayer* player : videos) {
        if (!player->ShowsFrame()) continue;
        const MeshRenderer* target = player->Target();
        if (!target) continue;
        VideoTexture& vt = videoTextures[player->InstanceId()];
        vt.seen = true;
        if (!vt.id) {
            glGenTextures(1, &vt.id);
            glBindTexture(GL_TEXTURE_2D, vt.id);
            // Reserves storage without a picture; the upload below fills it.
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, VideoPlayer::kWidth, VideoPlayer::kHeight, 0,
                         GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            // There are no mipmaps, and GL's default filter expects them: without this the texture
            // would be incomplete and sample as black.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        }
        const int64_t frame = player->FrameIndex();
        // Renders and uploads just when the frame index moves, so a paused video costs nothing. A
        // new entry's starting index has to differ from real ones, or its first frame would be
        // missed.
        if (frame != vt.frame) {
            VideoPlayer::RenderFrame(player->clip, frame, videoPixels);
            glBindTexture(GL_TEXTURE_2D, vt.id);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, VideoPlayer::kWidth, VideoPlayer::kHeight,
                            GL_RGBA, GL_UNSIGNED_BYTE, videoPixels.data());
            vt.frame = frame;
        }
        // Keyed by renderer, so when two players aim at the same one, the later in the walk wins.
        videoTargets[target] = {player->targetMaterialIndex, vt.id};
    }
    for (auto it = videoTextures.begin(); it != videoTextures.end();) {
        if (!it->second.seen) {
            glDeleteTextures(1, &it->second.id);
            // erase gives the next element, so the loop steps on by itself just in the other
            // branch.
            it = videoTextures.erase(it);
        } else {
            ++it;
        }
    }
}

// A video's frame replaces the texture at the one material index its player names; other materials
// keep their own. Sorting and streaming both ask here, so items sorted together also batch
// together.
GLuint GLRenderer::TextureFor(const RendererEntry& e, int materialIndex, const Material& m) {
    if (auto it = videoTargets.find(e.renderer);
        it != videoTargets.end() && it->second.first == materialIndex)
        return it->second.second;
    return textures->Get(m.mainTexture).id;
}

void GLRenderer::DrawScene(const Engine& engine, int width, int height) {
    Prepare(engine, width, height);
    Draw();
}

// The order matters: the walk finds the videos, TextureFor needs their textures when cameras are
// prepared, and LightView needs the sun's direction.
void GLRenderer::Prepare(const Engine& engine, int width, int height) {
    stats = {};
    renderers.clear();
    lights.clear();
    emitters.clear();
    videos.clear();
    for (const SceneObject* root : engine.Roots()) Collect(*root, Matrix4x4::Identity());
    UpdateVideos();

    // Without a directional light the sun is black over a grey ambient. sunDirection then keeps
    // its last value, which does no harm because it is multiplied by black.
    sunColor = {0, 0, 0, 1};
    ambient = {0.55f, 0.55f, 0.6f, 1.0f};
    for (const Light* l : lights) {
        if (l->type != LightType::Directional) continue;
        sunDirection = l->GetTransform().Forward();
        sunColor = {l->color.r * l->intensity, l->color.g * l->intensity, l->color.b * l->intensity,
                    1};
        ambient = l->ambientColor;
        // The first directional light in the walk is the sun; any others add nothing.
        break;
    }

    drawWidth = width;
    drawHeight = height;
    const std::vector<Camera*> cameras = Camera::AllInDrawOrder(engine);
    // The list grows but does not shrink, so the passes keep their buffers' memory for later
    // frames. passCount tells how many belong to this one.
    if (passes.size() < cameras.size()) passes.resize(cameras.size());
    passCount = cameras.size();
    for (size_t i = 0; i < cameras.size(); ++i) {
        // A camera that keeps the depth before it draws over this one's.
        const bool nextKeepsDepth =
            i + 1 < cameras.size() && cameras[i + 1]->clearFlags == CameraClearFlags::Nothing;
        PrepareCamera(*cameras[i], width, height, nextKeepsDepth, passes[i]);
    }
    stats.cameras = static_cast<int>(cameras.size());
}

// Sets the state it depends on afresh, since other drawing in the same context may have changed
// it.
void GLRenderer::Draw() {
    glViewport(0, 0, drawWidth, drawHeight);
    glEnable(GL_DEPTH_TEST);
    // The sky lies exactly at the cleared depth of 1, so a plain less-than test would reject it.
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Meshes are wound with cross(b - a, c - a) outward; the left-handed
    // projection turns that into clockwise on the screen.
    glFrontFace(GL_CW);
    glDepthMask(GL_TRUE);
    // With no camera nothing else would clear the window, and old pixels would stay.
    if (passCount == 0) {
        glClearColor(0.08f, 0.08f, 0.1f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    for (size_t i = 0; i < passCount; ++i) DrawCamera(passes[i]);
    glBindVertexArray(0);
    // Rasterising starts now, not at the swap: a software rasteriser draws
    // while the CPU goes on with the next frame.
    glFlush();
}

// The steps depend on each other: GatherDraws fills the draw lists and the occlusion buffer,
// StreamDraws and DepthUnder read the lists, and GatherSky reads the buffer. All must be done
// before the next camera's GatherDraws overwrites them.
void GLRenderer::PrepareCamera(const Camera& camera, int width, int height, bool nextKeepsDepth,
                               CameraPass& out) {
    // A window of no height counts as one pixel high, to avoid dividing by zero.
    const float aspect = static_cast<float>(width) / static_cast<float>(std::max(height, 1));
    const Matrix4x4 viewProj = camera.ProjectionMatrix(aspect) * camera.WorldToCameraMatrix();
    const Vector3 cameraPos = camera.GetTransform().Position();
    out.clear = camera.clearFlags;
    out.background = camera.backgroundColor;
    out.skyTop = camera.skyTopColor;

    GatherDraws(camera, viewProj, width, height);
    StreamDraws();
    // Swapped, not copied: the scratch lists get the pass's old buffers back and reuse their
    // memory. Whatever these still hold is cleared before the next fill.
    out.stream.swap(stream);
    out.indices.swap(streamIndices);
    out.opaque.swap(opaqueBatches);
    out.blended.swap(blendedBatches);
    out.clearDepth = camera.clearFlags == CameraClearFlags::DepthOnly;
    // DepthUnder measures meshes, not particles, so particles call for clearing the whole depth.
    // So does a next camera that keeps the depth, as it may draw outside this one's rectangle.
    if (out.clearDepth)
        DepthUnder(viewProj, width, height, nextKeepsDepth || HasParticles(camera), out);
    LightView(viewProj, cameraPos, out.view);
    GatherSky(width, height);
    out.sky.swap(skyVertices);
    skyVertices.clear();
    // An empty list makes DrawSky return at once for cameras that clear in another way.
    if (camera.clearFlags != CameraClearFlags::Sky) out.sky.clear();
    GatherParticles(camera);
    out.particles.swap(particleVertices);
}

// Opaque meshes go first, then the sky in what they left open, and last the blended things, which
// need the finished picture behind them.
void GLRenderer::DrawCamera(CameraPass& p) {
    // glClear obeys the depth mask, so writing has to be on before any of the clears below.
    glDepthMask(GL_TRUE);
    switch (p.clear) {
        case CameraClearFlags::SolidColor:
            glClearColor(p.background.r, p.background.g, p.background.b, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClearFlags::Sky:
            // The sky is drawn after the meshes, over what none covered, but
            // the colour is cleared as well: a cleared tile the rasteriser
            // fills, one not cleared it must first load from the last frame.
            glClearColor(p.background.r, p.background.g, p.background.b, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClearFlags::DepthOnly:
            // A camera drawn over another one (the mother's hands over the
            // room) needs the depth cleared only where it draws: nothing later
            // reads the rest, and a full clear in mid-frame costs the
            // rasteriser a pass over every tile.
            if (p.clearWholeDepth) {
                glClear(GL_DEPTH_BUFFER_BIT);
            } else if (p.depthRect[2] > 0 && p.depthRect[3] > 0) {
                // The scissor limits glClear too. It is turned off again at once, or the meshes
                // would be clipped to the rectangle.
                glEnable(GL_SCISSOR_TEST);
                glScissor(p.depthRect[0], p.depthRect[1], p.depthRect[2], p.depthRect[3]);
                glClear(GL_DEPTH_BUFFER_BIT);
                glDisable(GL_SCISSOR_TEST);
            }
            break;
        case CameraClearFlags::Nothing:
            break;
    }
    if (!p.indices.empty()) {
        // A fresh buffer each time: the last frame's may still be read by
        // the rasteriser, and writing into it would wait for that.
        glBindVertexArray(streamVao);
        glBindBuffer(GL_ARRAY_BUFFER, streamVbo);
        const auto vertexBytes = static_cast<GLsizeiptr>(p.stream.size() * sizeof(StreamVertex));
        glBufferData(GL_ARRAY_BUFFER, vertexBytes, nullptr, GL_STREAM_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, 0, vertexBytes, p.stream.data());
        const auto indexBytes = static_cast<GLsizeiptr>(p.indices.size() * sizeof(uint32_t));
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, indexBytes, nullptr, GL_STREAM_DRAW);
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, indexBytes, p.indices.data());
    }
    // A new number makes each lit program send its view and lights again on first use. `view` must
    // point at this pass before any batch is drawn.
    ++pass;
    view = &p.view;
    glDisable(GL_BLEND);
    DrawBatches(p.opaque);
    // The sky fills only what no mesh covered.
    DrawSky(p);
    glEnable(GL_BLEND);
    // Blended things are still tested against the opaque depth but write none, so they do not cut
    // holes in one another.
    glDepthMask(GL_FALSE);
    DrawParticles(p);
    DrawBatches(p.blended);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

// Works in stages: drop what lies outside the view, draw the big near faces into the occlusion
// buffer, test the rest against it, then sort what remains into opaque and blended.
void GLRenderer::GatherDraws(const Camera& camera, const Matrix4x4& viewProj, int width,
                             int height) {
    const Vector3 cameraPos = camera.GetTransform().Position();
    const Vector3 forward = camera.GetTransform().Forward();
    const auto planes = FrustumPlanes(viewProj);
    // Pixels per metre at one metre away, for sizes on screen.
    const float pixelsPerMetre = 0.5f * static_cast<float>(height) /
                                 std::tan(0.5f * camera.EffectiveFieldOfView() * Mathf::Deg2Rad);
    // The eye may be inside a box, at distance zero. Raising distances to the near plane keeps the
    // sizes on screen finite.
    const float nearPlane = camera.EffectiveNear();
    visible.clear();
    for (const RendererEntry& e : renderers) {
        if (!camera.Sees(e.layer)) continue;
        if (!SphereVisible(planes, e.centre, e.radius)) {
            ++stats.culled;
            continue;
        }
        visible.push_back({&e, BoxDistance(e.model, e.lo, e.hi, cameraPos), false});
    }
    // The big opaque faces near the camera first: they hide the most.
    occluders.clear();
    for (Candidate& c : visible) {
        const RendererEntry& e = *c.entry;
        if (!e.flatMesh || !e.writesDepth) continue;
        // Compares radius times pixels with limit times distance, which saves a division. With 720
        // rows and a 60 degree field of view a metre at one metre is about 624 pixels, so a radius
        // of 1 at 5 m covers about 125.
        if (e.radius * pixelsPerMetre <
            OcclusionBuffer::kOccluderPixels * std::max(c.distance, nearPlane))
            continue;
        // A pointer into `visible`, which holds because nothing is added to that list after the
        // loop above.
        occluders.push_back(&c);
    }
    // Nearest first, so a nearer face can hide a farther occluder and the limit below drops the
    // farthest.
    std::sort(occluders.begin(), occluders.end(),
              [](const Candidate* a, const Candidate* b) { return a->distance < b->distance; });
    if (occluders.size() > OcclusionBuffer::kMaxOccluders)
        occluders.resize(OcclusionBuffer::kMaxOccluders);
    // Runs even without occluders: the tests below and GatherSky read the buffer for this camera.
    occlusion.Begin(viewProj, width, height);
    for (Candidate* c : occluders) {
        const RendererEntry& e = *c->entry;
        // Hidden already behind nearer ones: it adds nothing, and stays hidden.
        if (!occlusion.BoxMayShow(e.model, e.lo, e.hi)) {
            c->hidden = true;
            continue;
        }
        for (const MeshDetail::Face& f : MeshDetail::Faces(e.renderer->mesh)) {
            std::array<Vector3, 4> corners = MeshDetail::WoundCorners(f);
            for (Vector3& v : corners) v = e.model.MultiplyPoint(v);
            occlusion.AddFace(corners);
        }
    }

    opaque.clear();
    blended.clear();
    seenSquares.clear();
    // Runs after the last occluder is in, so the order of candidates does not change what is found
    // hidden. Occluders are tested again with their own faces in the buffer, and BoxMayShow must
    // not let these hide them.
    for (const Candidate& c : visible) {
        const RendererEntry& e = *c.entry;
        if (c.hidden || !occlusion.BoxMayShow(e.model, e.lo, e.hi)) {
            ++stats.occluded;
            continue;
        }
        const CutMesh* mesh = e.flatMesh;
        // -1 stands for the whole mesh; otherwise this is the item's place in seenSquares.
        // StreamItems chooses by the sign.
        int seen = -1;
        if (mesh) {
            // Flat shapes only where they may show: a wall's far slab behind
            // its near one, the ground under the floor, the squares of a floor
            // under the furniture.
            SeenSquares squares;
            if (!SeeSquares(e, *mesh, cameraPos, squares)) {
                ++stats.occluded;
                continue;
            }
            seen = static_cast<int>(seenSquares.size());
            seenSquares.push_back(squares);
        } else {
            // Detail follows the size at the nearest point: an outline radius of 0.5 at 2 m, with
            // 624 pixels to the metre, is about 156 pixels.
            const float nearest = std::max(c.distance, nearPlane);
            mesh = &MeshFor(e.renderer->mesh,
                            MeshDetail::ForRound(e.outlineRadius * pixelsPerMetre / nearest));
        }
        // Two sort keys: blended items use the depth of their middle, opaque ones the depth where
        // they end.
        const float depth = Vector3::Dot(e.centre - cameraPos, forward);
        const float farthest = FarthestDepth(e.model, e.lo, e.hi, cameraPos, forward);
        const bool big = e.radius * pixelsPerMetre >=
                         OcclusionBuffer::kOccluderPixels * std::max(c.distance, nearPlane);
        for (size_t i = 0; i < e.renderer->materials.size(); ++i) {
            const Material& m = e.renderer->materials[i];
            if (m.mode == MaterialMode::Opaque) {
                const uint64_t tex = TextureFor(e, static_cast<int>(i), m);
                // The texture id sits above the rim bit, so items with equal keys need the same
                // program and texture: texture 5 with a rim gives 11.
                const uint64_t state = tex << 1 | (m.rim > 0.0f ? 1u : 0u);
                opaque.push_back({&e, mesh, static_cast<int>(i), farthest, seen, big, state});
            } else {
                blended.push_back({&e, mesh, static_cast<int>(i), depth, seen});
            }
        }
    }
    // What ends nearest first: the furniture before the floor, walls and
    // ceiling it stands in front of, whose hidden pixels then fail the depth
    // test before they are shaded (ordered by their nearest points, a room's
    // big faces would come first and be shaded under everything).
    // Small things hide little: they go first, grouped by program and
    // texture so that they batch into few GL draws (each costs the software
    // rasteriser's caller more than its triangles), then the big ones.
    std::stable_sort(opaque.begin(), opaque.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.big != b.big) return !a.big;
        if (!a.big && a.state != b.state) return a.state < b.state;
        return a.distance < b.distance;
    });
    // Middle farthest first; the materials of one renderer keep their list order.
    std::stable_sort(blended.begin(), blended.end(),
                     [](const DrawItem& a, const DrawItem& b) { return a.distance > b.distance; });
}

// Fills one bit mask per face, a bit for each square of its grid, and returns false when no square
// may show. Skipped faces leave their mask untouched, so `out` has to come in zeroed.
bool GLRenderer::SeeSquares(const RendererEntry& e, const CutMesh& mesh, Vector3 eye,
                            SeenSquares& out) const {
    const std::span<const MeshDetail::Face> faces = MeshDetail::Faces(e.renderer->mesh);
    bool any = false;
    for (size_t k = 0; k < faces.size() && k < mesh.faceCount; ++k) {
        const MeshDetail::Face& f = faces[k];
        const MeshDetail::FaceSpan& span = mesh.faces[k];
        // Turned away, as GL decides it from the winding: culled there anyway,
        // but only after its vertices were lit and its triangles set up.
        const std::array<Vector3, 4> wound = MeshDetail::WoundCorners(f);
        std::array<Vector3, 4> corners{};
        for (size_t i = 0; i < 4; ++i) corners[i] = e.model.MultiplyPoint(wound[i]);
        // Taken from the corners after the transform, so a mirroring scale flips it just as it
        // flips GL's winding. Unit length makes the test below a distance in metres.
        const Vector3 normal =
            Vector3::Cross(corners[1] - corners[0], corners[2] - corners[0]).Normalized();
        if (Vector3::Dot(normal, eye - corners[0]) < -kEdgeOnMetres) continue;
        // One test of the whole face first, which spares the tests of its squares when it is
        // hidden.
        if (!occlusion.QuadMayShow(corners)) continue;
        const int across = span.cutsRight, up = span.cutsUp;
        // An uncut face is its own single square, and the test above has already answered for it.
        if (across * up == 1) {
            out.face[k] = 1;
            any = true;
            continue;
        }
        // The face's grid in the world, then each square on its own.
        const Vector3 origin = e.model.MultiplyPoint(f.origin);
        // `right` and `upward` are the steps of one square, not of the whole face.
        const Vector3 right = e.model.MultiplyVector(f.right) / static_cast<float>(across);
        const Vector3 upward = e.model.MultiplyVector(f.up) / static_cast<float>(up);
        uint64_t bits = 0;
        for (int j = 0; j < up; ++j)
            for (int i = 0; i < across; ++i) {
                const Vector3 a =
                    origin + right * static_cast<float>(i) + upward * static_cast<float>(j);
                const std::array<Vector3, 4> square = {a, a + right, a + right + upward,
                                                       a + upward};
                // Rows follow one another: in a face 4 squares across, column 1 of row 2 is bit 9.
                // StreamItems finds a square's indices by this number, so it must match the order
                // in the mesh, and a face may have at most 64 squares.
                if (occlusion.QuadMayShow(square)) bits |= uint64_t{1} << (j * across + i);
            }
        out.face[k] = bits;
        any = any || bits != 0;
    }
    return any;
}

// Looks at layers and live particles, not at where they are. Particles out of view can thus cause
// a full depth clear, which costs time but changes no picture.
bool GLRenderer::HasParticles(const Camera& camera) const {
    for (const auto& [emitter, layer] : emitters)
        if (camera.Sees(layer) && !emitter->Particles().empty()) return true;
    return false;
}

// Projects the eight corners of each drawn box and keeps the rectangle around them. It counts from
// the bottom left, as glScissor does. A box reaching behind the eye has no such outline, so the
// whole depth is cleared instead.
void GLRenderer::DepthUnder(const Matrix4x4& viewProj, int width, int height, bool whole,
                            CameraPass& out) const {
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (const std::vector<DrawItem>* list : {&opaque, &blended}) {
        for (const DrawItem& item : *list) {
            if (whole) break;
            const RendererEntry& e = *item.entry;
            for (int i = 0; i < 8 && !whole; ++i) {
                // The bits of i choose the low or high side per axis: i = 5 takes high x, low y
                // and high z.
                const Vector3 corner =
                    e.model.MultiplyPoint({(i & 1) ? e.hi.x : e.lo.x, (i & 2) ? e.hi.y : e.lo.y,
                                           (i & 4) ? e.hi.z : e.lo.z});
                const float* m = viewProj.m;
                const float cx = m[0] * corner.x + m[4] * corner.y + m[8] * corner.z + m[12];
                const float cy = m[1] * corner.x + m[5] * corner.y + m[9] * corner.z + m[13];
                const float cw = m[3] * corner.x + m[7] * corner.y + m[11] * corner.z + m[15];
                if (cw < 1e-4f) {  // behind the eye: no bounded outline
                    whole = true;
                    break;
                }
                // From -1..1 to pixels: 0.5 in a window 1280 wide becomes 960.
                const float px = (cx / cw + 1.0f) * 0.5f * static_cast<float>(width);
                const float py = (cy / cw + 1.0f) * 0.5f * static_cast<float>(height);
                x0 = std::min(x0, px);
                x1 = std::max(x1, px);
                y0 = std::min(y0, py);
                y1 = std::max(y1, py);
            }
        }
    }
    out.clearWholeDepth = whole;
    // A rectangle of no size tells DrawCamera to clear nothing.
    out.depthRect[2] = out.depthRect[3] = 0;
    if (whole) return;
    // A pixel of margin each side for the rasteriser's rounding.
    const int left = std::max(static_cast<int>(std::floor(x0)) - 1, 0);
    const int bottom = std::max(static_cast<int>(std::floor(y0)) - 1, 0);
    // Rounded outwards and then kept inside the window: a span of 99.4 to 200.2 becomes 98 to 202.
    const int right = std::min(static_cast<int>(std::ceil(x1)) + 1, width);
    const int top = std::min(static_cast<int>(std::ceil(y1)) + 1, height);
    if (left >= right || bottom >= top) return;  // draws nothing on screen
    out.depthRect[0] = left;
    out.depthRect[1] = bottom;
    out.depthRect[2] = right - left;
    out.depthRect[3] = top - bottom;
}

// Copies the light data into the pass as plain numbers, so Draw does not read the Light objects.
void GLRenderer::LightView(const Matrix4x4& viewProj, Vector3 cameraPos, ViewLighting& out) const {
    out.viewProj = viewProj;
    out.cameraPos = cameraPos;
    out.sunDir = sunDirection.Normalized();
    // The point lights nearest the camera light the whole out.
    std::vector<const Light*> points;
    for (const Light* l : lights)
        if (l->type == LightType::Point && l->intensity > 0.0f) points.push_back(l);
    std::sort(points.begin(), points.end(), [&](const Light* a, const Light* b) {
        return Vector3::Distance(a->GetTransform().Position(), cameraPos) <
               Vector3::Distance(b->GetTransform().Position(), cameraPos);
    });
    // Sorted by distance, so the nearest survive. The limit has to match the array size of 4 in
    // kLitVertex.
    if (points.size() > Light::kMaxPointLights) points.resize(Light::kMaxPointLights);
    // Unused slots are zeroed because UseLit sends the arrays in full; the shader stops at
    // pointCount.
    out.pointPosRange.fill(0.0f);
    out.pointColor.fill(0.0f);
    for (size_t i = 0; i < points.size(); ++i) {
        const Vector3 p = points[i]->GetTransform().Position();
        out.pointPosRange[i * 4 + 0] = p.x;
        out.pointPosRange[i * 4 + 1] = p.y;
        out.pointPosRange[i * 4 + 2] = p.z;
        // The shader divides by the range squared, so a range of zero must not get through.
        out.pointPosRange[i * 4 + 3] = std::max(points[i]->range, 0.01f);
        out.pointColor[i * 3 + 0] = points[i]->color.r * points[i]->intensity;
        out.pointColor[i * 3 + 1] = points[i]->color.g * points[i]->intensity;
        out.pointColor[i * 3 + 2] = points[i]->color.b * points[i]->intensity;
    }
    out.pointCount = static_cast<int>(points.size());
}

// Uniforms belong to a program, so each variant needs its own copy of the view and lights.
// `p.pass` remembers the pass they were sent for, which limits that to once per camera.
void GLRenderer::UseLit(LitProgram& p) {
    p.shader.Use();
    if (p.pass == pass) return;
    // First use in this camera's pass: the view and the lights.
    p.pass = pass;
    glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, view->viewProj.m);
    glUniform3f(p.camPos, view->cameraPos.x, view->cameraPos.y, view->cameraPos.z);
    glUniform3f(p.sunDir, view->sunDir.x, view->sunDir.y, view->sunDir.z);
    glUniform3f(p.sunColor, sunColor.r, sunColor.g, sunColor.b);
    glUniform3f(p.ambient, ambient.r, ambient.g, ambient.b);
    glUniform1i(p.pointCount, view->pointCount);
    glUniform4fv(p.pointPosRange, Light::kMaxPointLights, view->pointPosRange.data());
    glUniform3fv(p.pointColor, Light::kMaxPointLights, view->pointColor.data());
}

// Both lists share one vertex and one index stream, so a camera needs one upload. The blended
// batches start where the opaque ones end.
void GLRenderer::StreamDraws() {
    stream.clear();
    streamIndices.clear();
    StreamItems(opaque, opaqueBatches);
    StreamItems(blended, blendedBatches);
}

// Moves each item's vertices into the world here and stores its colour in them, so that different
// objects can share one GL draw. Items keep their sorted order, and just neighbours are merged.
void GLRenderer::StreamItems(const std::vector<DrawItem>& items, std::vector<Batch>& out) {
    out.clear();
    const GLuint white = textures->White().id;
    for (const DrawItem& item : items) {
        const RendererEntry& e = *item.entry;
        const Material& m = e.renderer->materials[static_cast<size_t>(item.material)];
        const GLuint tex = TextureFor(e, item.material, m);
        // The white texture would leave the colour as it is, so such materials take the variant
        // that reads no texture.
        const bool textured = tex != white;
        const bool rim = m.rim > 0.0f;
        const int variant = (textured ? 1 : 0) | (rim ? 2 : 0);
        const MaterialMode mode = m.mode;
        const float alpha = mode == MaterialMode::Opaque ? 1.0f : m.color.a;
        // A video frame shows as it is, whatever the screen's own (dark) colour.
        const bool video = textured && tex != textures->Get(m.mainTexture).id;
        const float color[4] = {video ? 1.0f : m.color.r, video ? 1.0f : m.color.g,
                                video ? 1.0f : m.color.b, alpha};
        // The shader skips the lighting when the first value is 1, and the second is the rim's
        // strength.
        const float look[2] = {m.unlit || video ? 1.0f : 0.0f, rim ? Mathf::Clamp01(m.rim) : 0.0f};
        const Vector2 st = m.mainTextureScale, offset = m.mainTextureOffset;
        const CutMesh& g = *item.mesh;
        // Both matrices are stored by columns: w[12] to w[14] hold the translation, which normals
        // do not take.
        const float* w = e.model.m;
        const float* n = e.normalMatrix.data();
        // The mesh's vertices `from`..`to` into the stream, placed in the world.
        auto place = [&](size_t from, size_t to) {
            for (size_t k = from; k < to; ++k) {
                const MeshVertex& v = g.vertices[k];
                const Vector3 p = v.position, q = v.normal;
                StreamVertex& sv = stream.emplace_back();
                sv.position[0] = w[0] * p.x + w[4] * p.y + w[8] * p.z + w[12];
                sv.position[1] = w[1] * p.x + w[5] * p.y + w[9] * p.z + w[13];
                sv.position[2] = w[2] * p.x + w[6] * p.y + w[10] * p.z + w[14];
                sv.normal[0] = n[0] * q.x + n[3] * q.y + n[6] * q.z;
                sv.normal[1] = n[1] * q.x + n[4] * q.y + n[7] * q.z;
                sv.normal[2] = n[2] * q.x + n[5] * q.y + n[8] * q.z;
                sv.uv[0] = v.uv.x * st.x + offset.x;
                sv.uv[1] = v.uv.y * st.y + offset.y;
                std::copy(color, color + 4, sv.color);
                sv.look[0] = look[0];
                sv.look[1] = look[1];
            }
        };
        const size_t first = streamIndices.size();
        if (item.seen < 0) {
            // A mesh's indices count from its own first vertex, so they are shifted by the
            // vertices already in the stream.
            const auto base = static_cast<uint32_t>(stream.size());
            place(0, g.vertices.size());
            for (const uint32_t i : g.indices) streamIndices.push_back(base + i);
        } else {
            // Only the squares the camera may see, with their faces' corners.
            const SeenSquares& seen = seenSquares[static_cast<size_t>(item.seen)];
            for (size_t k = 0; k < g.faceCount; ++k) {
                uint64_t bits = seen.face[k];
                if (!bits) continue;
                const MeshDetail::FaceSpan& span = g.faces[k];
                // Just this face's vertices are copied, so the start of the mesh is left out of
                // the shift: with 100 vertices in the stream and a face starting at 24, base is 76
                // and index 24 lands on 100. If it falls below zero, the unsigned sum wraps back
                // to the right number.
                const auto base = static_cast<uint32_t>(stream.size()) - span.firstVertex;
                place(span.firstVertex, span.firstVertex + span.VertexCount());
                // Visits the set bits from the lowest, clearing each in turn: squares 1 and 3 take
                // the six indices from 6 and from 18 on within the face.
                for (; bits; bits &= bits - 1) {
                    const size_t at =
                        span.firstIndex + 6 * static_cast<size_t>(std::countr_zero(bits));
                    for (size_t i = at; i < at + 6; ++i)
                        streamIndices.push_back(base + g.indices[i]);
                }
            }
        }
        const auto count = static_cast<GLsizei>(streamIndices.size() - first);
        // Joins the last batch alone, which keeps the drawing order that blending relies on. The
        // indices are then one unbroken run, as each item appends its own at the end.
        Batch* last = out.empty() ? nullptr : &out.back();
        if (last && last->variant == variant && last->mode == mode &&
            (!textured || last->texture == tex))
            last->indexCount += count;
        else
            out.push_back({first, count, variant, textured ? tex : 0, mode});
        // Counts items, while drawCalls counts batches: the gap between them shows what merging
        // saved.
        ++stats.materialDraws;
        stats.triangles += count / 3;
    }
}

// Expects DrawCamera to have filled the stream buffers and set `view`. Programs and textures are
// switched just when they change from one batch to the next.
void GLRenderer::DrawBatches(const std::vector<Batch>& list) {
    if (list.empty()) return;
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(streamVao);
    LitProgram* bound = nullptr;
    GLuint boundTex = 0;
    for (const Batch& b : list) {
        LitProgram& p = lit[static_cast<size_t>(b.variant)];
        if (&p != bound) {
            UseLit(p);
            bound = &p;
        }
        // Plain batches carry texture 0 and leave the binding alone, so a texture used before and
        // after one is not bound again.
        if (b.texture && b.texture != boundTex) {
            glBindTexture(GL_TEXTURE_2D, b.texture);
            boundTex = b.texture;
        }
        // Additive light adds to what is there instead of covering it. For the opaque list this
        // setting has no effect, as blending is off.
        if (b.mode == MaterialMode::Additive)
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        else
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // With an index buffer bound, the pointer is an offset in bytes: index 300 starts at byte
        // 1200.
        glDrawElements(GL_TRIANGLES, b.indexCount, GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(b.firstIndex * sizeof(uint32_t)));
        ++stats.drawCalls;
    }
}

void GLRenderer::GatherSky(int width, int height) {
    // Only where no occluder covers the view: the sky is behind everything,
    // and a pass over the whole window would depth-test every pixel for the
    // few that the windows show.
    skyVertices.clear();
    // Reads the buffer as this camera's GatherDraws left it.
    occlusion.OpenCells(skyOpen);
    // Scales pixels to the -1..1 of normalised device coordinates: x = 320 in a window 1280 wide
    // gives -0.5.
    const float sx = 2.0f / static_cast<float>(width), sy = 2.0f / static_cast<float>(height);
    for (const OcclusionBuffer::Open& r : skyOpen) {
        const float x0 = static_cast<float>(r.x0) * sx - 1.0f,
                    x1 = static_cast<float>(r.x1) * sx - 1.0f;
        const float y0 = static_cast<float>(r.y0) * sy - 1.0f,
                    y1 = static_cast<float>(r.y1) * sy - 1.0f;
        // Two triangles, six corners of two floats each.
        skyVertices.insert(skyVertices.end(), {x0, y0, x1, y0, x1, y1, x0, y0, x1, y1, x0, y1});
    }
}

// Relies on the opaque meshes being drawn already: their depth rejects the sky wherever they cover
// it.
void GLRenderer::DrawSky(const CameraPass& p) {
    if (p.sky.empty()) return;
    sky.Use();
    glUniform3f(sky.Uniform("uBottom"), p.background.r, p.background.g, p.background.b);
    glUniform3f(sky.Uniform("uTop"), p.skyTop.r, p.skyTop.g, p.skyTop.b);
    glBindVertexArray(skyVao);
    glBindBuffer(GL_ARRAY_BUFFER, skyVbo);
    const auto bytes = static_cast<GLsizeiptr>(p.sky.size() * sizeof(float));
    glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, p.sky.data());
    glDepthMask(GL_FALSE);
    // These triangles run counterclockwise, while clockwise counts as the front here, so culling
    // would drop them.
    glDisable(GL_CULL_FACE);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(p.sky.size() / 2));
    glEnable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    ++stats.drawCalls;
}

// Spans each quad with the camera's own right and up, so it faces that camera and has to be built
// again for the next one. The particles are not sorted by depth.
void GLRenderer::GatherParticles(const Camera& camera) {
    particleVertices.clear();
    const Quaternion rot = camera.GetTransform().Rotation();
    const Vector3 right = rot * Vector3::Right(), up = rot * Vector3::Up();
    for (const auto& [emitter, layer] : emitters) {
        if (!camera.Sees(layer)) continue;
        const float style = emitter->style == ParticleStyle::Flake ? 1.0f : 0.0f;
        for (const Particle& p : emitter->Particles()) {
            const float half = emitter->SizeOf(p) * 0.5f;
            const Color c = emitter->ColorOf(p);
            Vector3 ax = right * half, ay = up * half;
            if (emitter->style == ParticleStyle::Flake) {
                // Turn in the view plane and squash one side: a flake tumbling as it falls.
                const float a = p.angle * Mathf::Deg2Rad;
                const float ca = std::cos(a), sa = std::sin(a);
                ax = (right * ca + up * sa) * half;
                // This side shrinks and grows between a quarter and the whole of its size, at 1.7
                // times the rate of the turn, so the two movements do not keep step.
                ay = (up * ca - right * sa) *
                     (half * (0.25f + 0.75f * std::fabs(std::cos(a * 1.7f))));
            }
            const Vector3 corners[4] = {p.position - ax - ay, p.position + ax - ay,
                                        p.position + ax + ay, p.position - ax + ay};
            const float uvs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            // Corners 0, 1, 2 and 0, 2, 3 make the two triangles. Without an index buffer the
            // shared corners are written twice.
            for (int k : {0, 1, 2, 0, 2, 3}) {
                const Vector3& v = corners[k];
                particleVertices.insert(
                    particleVertices.end(),
                    {v.x, v.y, v.z, uvs[k][0], uvs[k][1], style, c.r, c.g, c.b, c.a});
            }
            ++stats.particles;
        }
    }
}

// Blending on and depth writing off come from DrawCamera; the blend function is set here because
// DrawBatches may have left another.
void GLRenderer::DrawParticles(const CameraPass& p) {
    if (p.particles.empty()) return;
    particle.Use();
    glUniformMatrix4fv(particle.Uniform("uViewProj"), 1, GL_FALSE, p.view.viewProj.m);
    glBindVertexArray(particleVao);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
    const auto bytes = static_cast<GLsizeiptr>(p.particles.size() * sizeof(float));
    glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, p.particles.data());
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The quads run counterclockwise on the screen, which counts as the back, so culling has to be
    // off for them.
    glDisable(GL_CULL_FACE);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(p.particles.size() / 10));
    glEnable(GL_CULL_FACE);
    ++stats.drawCalls;
}

// Reads the back buffer, so it has to run before the buffers are swapped: after that its contents
// are undefined.
void GLRenderer::ReadPixels(int width, int height, PngImage& out) const {
    out.width = width;
    out.height = height;
    out.rgba.assign(static_cast<size_t>(width) * height * 4, 0);
    // Rows are packed without padding, as the flip below expects.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());
    // GL's rows start at the bottom; PNG's at the top.
    const size_t row = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> swap(row);
    // Swaps rows from the outside in, through a spare row. With an odd height the middle row stays
    // where it is.
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* a = out.rgba.data() + static_cast<size_t>(y) * row;
        uint8_t* b = out.rgba.data() + static_cast<size_t>(height - 1 - y) * row;
        std::copy(a, a + row, swap.data());
        std::copy(b, b + row, a);
        std::copy(swap.data(), swap.data() + row, b);
    }
    // Blending has written into the alpha channel as well, and the picture would otherwise be
    // see-through in places.
    for (size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;
}
