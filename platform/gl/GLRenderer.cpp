/*
 * Turns a prepared RenderFrame into OpenGL calls. Init builds the programs and vertex arrays and
 * must succeed before Draw, which brings video textures and geometry up to date and then runs the
 * camera passes in order. Small caches spare repeated state changes: the pass counter tells UseLit
 * whether a program already holds the current view and lights, blendDestination remembers the
 * blend function, and byKey keeps texture names by frame key. Static and streamed vertices live in
 * separate buffers but share one index buffer, so the indices of both arrive with the frame.
 */
#include "platform/gl/GLRenderer.h"

#include <algorithm>
#include <cstddef>

#include "platform/gl/PngImage.h"
#include "platform/render/Light.h"
#include "platform/render/VideoPlayer.h"

namespace {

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

// The light is already multiplied into vTint, so the texture only scales it. The rim is added
// after that product and therefore shows even where the texture is black.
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
// The order must follow the bits, because DrawBatches uses a batch's variant as the index: 3 is 1
// + 2 and so carries both defines. Vertex and fragment shader get the same defines, which keeps
// their in and out variables matched.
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

// The blend follows the height in the window, not in the rectangle: y = -1 gives vY 0 and the
// bottom colour, y = 0 gives 0.5 and an even mix. Rectangles that cover only parts of the view
// therefore join without a seam.
const char* kSkyFragment = R"(
in float vY;
uniform vec3 uBottom;
uniform vec3 uTop;
out vec4 oColor;
void main() { oColor = vec4(mix(uBottom, uTop, clamp(vY, 0.0, 1.0)), 1.0); }
)";

// The corners arrive as world positions, so nothing is turned towards the camera here. The third
// component of aUVStyle is the style that the fragment shader branches on.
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
}  // namespace

GLRenderer::GLRenderer(std::filesystem::path contentDir)
    : textures(std::make_unique<TextureLibrary>(std::move(contentDir))) {}

// The GL context must still be current here. The tests for zero let a renderer be destroyed whose
// Init stopped before the vertex arrays were made.
GLRenderer::~GLRenderer() {
    if (streamVao) glDeleteVertexArrays(1, &streamVao);
    if (streamVbo) glDeleteBuffers(1, &streamVbo);
    if (streamIbo) glDeleteBuffers(1, &streamIbo);
    if (staticVao) glDeleteVertexArrays(1, &staticVao);
    if (staticVbo) glDeleteBuffers(1, &staticVbo);
    if (skyVao) glDeleteVertexArrays(1, &skyVao);
    if (skyVbo) glDeleteBuffers(1, &skyVbo);
    if (particleVao) glDeleteVertexArrays(1, &particleVao);
    if (particleVbo) glDeleteBuffers(1, &particleVbo);
    for (auto& [id, v] : videoTextures)
        if (v.id) glDeleteTextures(1, &v.id);
    textures.reset();
}

bool GLRenderer::Init(std::string& error) {
    if (!BuildPrograms(error)) return false;
    MakeVertexArrays();
    // Asking for the white fallback now brings a GL error from making it into the check below.
    // That check also reports an error left over from GL calls before Init.
    textures->White();
    if (const GLenum e = glGetError(); e != GL_NO_ERROR) {
        error = "GL error " + std::to_string(e) + " while setting up the renderer";
        return false;
    }
    return true;
}

bool GLRenderer::BuildPrograms(std::string& error) {
    for (size_t i = 0; i < lit.size(); ++i) {
        LitProgram& p = lit[i];
        if (!p.shader.Build(kLitVariantNames[i], kLitVertex, kLitFragment, error,
                            kLitVariantDefines[i]))
            return false;
        GLShader& g = p.shader;
        // A variant that compiles a uniform out gets location -1 from GL, and setting -1 does
        // nothing, so UseLit can serve the variants with the same calls.
        p.viewProj = g.Uniform("uViewProj");
        p.camPos = g.Uniform("uCamPos");
        p.sunDir = g.Uniform("uSunDir");
        p.sunColor = g.Uniform("uSunColor");
        p.ambient = g.Uniform("uAmbient");
        p.pointCount = g.Uniform("uPointCount");
        p.pointPosRange = g.Uniform("uPointPosRange");
        p.pointColor = g.Uniform("uPointColor");
        // glUniform1i acts on the program in use, so the program is bound first. The sampler's
        // unit 0 matches GL_TEXTURE0 in DrawBatches and stays with the program, so it is set just
        // this once.
        g.Use();
        glUniform1i(g.Uniform("uTex"), 0);
    }
    return sky.Build("sky", kSkyVertex, kSkyFragment, error) &&
           particle.Build("particle", kParticleVertex, kParticleFragment, error);
}

namespace {
// Float attribute `at` of `size` components at `offset` in vertices of `stride` bytes.
void Attribute(GLuint at, GLint size, size_t stride, size_t offset) {
    // Both calls write into the vertex array bound now, and the pointer also records the buffer
    // bound to GL_ARRAY_BUFFER. Bind both before calling this.
    glEnableVertexAttribArray(at);
    glVertexAttribPointer(at, size, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride),
                          reinterpret_cast<const void*>(offset));
}
}  // namespace

void GLRenderer::MakeVertexArrays() {
    glGenVertexArrays(1, &skyVao);
    glBindVertexArray(skyVao);
    glGenBuffers(1, &skyVbo);
    glBindBuffer(GL_ARRAY_BUFFER, skyVbo);
    Attribute(0, 2, sizeof(SkyVertex), 0);
    // The index buffer needs its name before either LitVertexArray call, since both lit arrays
    // store it.
    glGenBuffers(1, &streamIbo);
    glGenBuffers(1, &streamVbo);
    streamVao = LitVertexArray(streamVbo);
    glGenBuffers(1, &staticVbo);
    staticVao = LitVertexArray(staticVbo);
    glGenVertexArrays(1, &particleVao);
    glBindVertexArray(particleVao);
    glGenBuffers(1, &particleVbo);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
    Attribute(0, 3, sizeof(ParticleVertex), offsetof(ParticleVertex, position));
    // Three floats are read from uv on, so the style must directly follow the two of uv in
    // ParticleVertex.
    Attribute(1, 3, sizeof(ParticleVertex), offsetof(ParticleVertex, uv));  // uv and style
    Attribute(2, 4, sizeof(ParticleVertex), offsetof(ParticleVertex, color));
    glBindVertexArray(0);
}

GLuint GLRenderer::LitVertexArray(GLuint vbo) {
    GLuint vao = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    // This binding is part of the vertex array's state, hence its place after glBindVertexArray.
    // Later uploads refill the buffer under the same name, so the link lasts.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, streamIbo);
    Attribute(0, 3, sizeof(RenderVertex), offsetof(RenderVertex, position));
    Attribute(1, 3, sizeof(RenderVertex), offsetof(RenderVertex, normal));
    Attribute(2, 2, sizeof(RenderVertex), offsetof(RenderVertex, uv));
    Attribute(3, 4, sizeof(RenderVertex), offsetof(RenderVertex, color));
    Attribute(4, 2, sizeof(RenderVertex), offsetof(RenderVertex, look));
    return vao;
}

void GLRenderer::UploadVideos(const RenderFrame& frame) {
    // Marks all players as absent; those the frame lists are marked again below, and the last loop
    // deletes the textures of the rest.
    for (auto& [id, v] : videoTextures) v.seen = false;
    for (const VideoSurface& s : frame.videos) {
        VideoTexture& vt = videoTextures[s.player];
        vt.seen = true;
        if (!vt.id) {
            glGenTextures(1, &vt.id);
            glBindTexture(GL_TEXTURE_2D, vt.id);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, VideoPlayer::kWidth, VideoPlayer::kHeight, 0,
                         GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            // The texture has one level only. GL's default minifying filter expects mipmaps, and
            // without them the texture would be incomplete and not sample properly.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        }
        // Tests for a different frame number, not a higher one, so a video that jumps back is
        // uploaded too. A new texture starts at -1.
        if (s.frame != vt.frame) {
            glBindTexture(GL_TEXTURE_2D, vt.id);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, VideoPlayer::kWidth, VideoPlayer::kHeight,
                            GL_RGBA, GL_UNSIGNED_BYTE, s.pixels.data());
            vt.frame = s.frame;
        }
    }
    for (auto it = videoTextures.begin(); it != videoTextures.end();) {
        if (!it->second.seen) {
            glDeleteTextures(1, &it->second.id);
            it = videoTextures.erase(it);
        } else {
            ++it;
        }
    }
}

GLuint GLRenderer::TextureOf(const RenderFrame& frame, uint32_t key) {
    const RenderTexture& t = frame.textures[key];
    // Video textures stay out of byKey because UploadVideos may delete them between frames, which
    // would leave a stale name in that cache.
    if (t.videoPlayer) {
        const auto it = videoTextures.find(t.videoPlayer);
        return it != videoTextures.end() ? it->second.id : textures->White().id;
    }
    // Zero marks a key not yet looked up. The names are kept from frame to frame, so a key has to
    // go on meaning the same texture for the renderer's life.
    if (key >= byKey.size()) byKey.resize(key + 1, 0);
    if (!byKey[key]) byKey[key] = textures->Get(t.name).id;
    return byKey[key];
}

void GLRenderer::Blend(bool additive) {
    // With a source of 0.6 at alpha 0.5 over 0.4, the normal mode gives 0.3 + 0.2 = 0.5 and the
    // additive one 0.3 + 0.4 = 0.7.
    const GLenum destination = additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA;
    // The reset value 0 equals neither factor chosen above, so the first call after Draw begins
    // does set the function.
    if (destination == blendDestination) return;
    glBlendFunc(GL_SRC_ALPHA, destination);
    blendDestination = destination;
}

void GLRenderer::Draw(const RenderFrame& frame) {
    // Whatever drew since (the UI) may have set it.
    blendDestination = 0;
    UploadVideos(frame);
    glViewport(0, 0, frame.width, frame.height);
    glEnable(GL_DEPTH_TEST);
    // The sky lies at depth 1, the same value a clear leaves by default. Equal depths must pass,
    // or the sky would never appear.
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Meshes are wound with cross(b - a, c - a) outward; the left-handed
    // projection turns that into clockwise on the screen.
    glFrontFace(GL_CW);
    glDepthMask(GL_TRUE);
    // Without a camera nothing else would clear the window, and old contents could stay on it.
    if (frame.passes.empty()) {
        glClearColor(0.08f, 0.08f, 0.1f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    // Done once ahead of the passes, because their batches point into the same shared buffers.
    UploadGeometry(frame);
    for (const CameraPass& p : frame.passes) DrawPass(frame, p);
    glBindVertexArray(0);
    // Rasterising starts now, not at the swap: a software rasteriser draws
    // while the CPU goes on with the next frame.
    glFlush();
}

namespace {
// Into a fresh buffer each time: the last frame's may still be read by the
// rasteriser, and writing into it would wait for that.
template <typename T>
void Upload(GLenum target, const std::vector<T>& data) {
    const auto bytes = static_cast<GLsizeiptr>(data.size() * sizeof(T));
    glBufferData(target, bytes, nullptr, GL_STREAM_DRAW);
    glBufferSubData(target, 0, bytes, data.data());
}
}  // namespace

void GLRenderer::UploadGeometry(const RenderFrame& frame) {
    // Nothing lit can be drawn without indices. Returning here also leaves staticUploaded as it
    // was, so changed static vertices go up with the next frame that has some.
    if (frame.indices.empty()) return;
    // The index buffer binding belongs to the bound vertex array, so this must come before the
    // index upload; otherwise that would go to another array's buffer or to none.
    glBindVertexArray(streamVao);
    glBindBuffer(GL_ARRAY_BUFFER, streamVbo);
    if (!frame.vertices.empty()) Upload(GL_ARRAY_BUFFER, frame.vertices);
    Upload(GL_ELEMENT_ARRAY_BUFFER, frame.indices);
    if (frame.staticVersion == staticUploaded) return;
    glBindBuffer(GL_ARRAY_BUFFER, staticVbo);
    Upload(GL_ARRAY_BUFFER, frame.staticVertices);
    staticUploaded = frame.staticVersion;
}

void GLRenderer::Clear(const CameraPass& p) {
    // glClear leaves the depth buffer untouched while depth writes are off, so they are switched
    // on first.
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
            } else if (!p.depthRect.Empty()) {
                // glClear ignores the viewport but obeys the scissor. The test is switched off
                // again straight away, or it would cut the draws that follow to this rectangle.
                glEnable(GL_SCISSOR_TEST);
                glScissor(p.depthRect.x, p.depthRect.y, p.depthRect.width, p.depthRect.height);
                glClear(GL_DEPTH_BUFFER_BIT);
                glDisable(GL_SCISSOR_TEST);
            }
            break;
        case CameraClearFlags::Nothing:
            break;
    }
}

void GLRenderer::DrawPass(const RenderFrame& frame, const CameraPass& p) {
    Clear(p);
    // Makes the uniforms held by the lit programs out of date at one stroke. The first pass
    // becomes 1, so a fresh program's 0 does not match it.
    ++pass;
    // Points into the frame being drawn, so it is good only during this pass; UseLit reads it.
    view = &p.view;
    glDisable(GL_BLEND);
    DrawBatches(frame, p.opaqueBatches);
    // The sky fills only what no mesh covered.
    DrawSky(p);
    glEnable(GL_BLEND);
    // Particles and blended meshes are still hidden by opaque ones but do not hide one another.
    // Their look therefore depends on the order in which they are drawn.
    glDepthMask(GL_FALSE);
    DrawParticles(p);
    DrawBatches(frame, p.blendedBatches);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void GLRenderer::UseLit(LitProgram& p) {
    p.shader.Use();
    // Uniform values stay with their program when another is bound, so coming back to it within a
    // pass needs no new upload.
    if (p.pass == pass) return;
    // First use in this camera's pass: the view and the lights.
    p.pass = pass;
    glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, view->viewProj.m);
    glUniform3f(p.camPos, view->cameraPos.x, view->cameraPos.y, view->cameraPos.z);
    glUniform3f(p.sunDir, view->sunDir.x, view->sunDir.y, view->sunDir.z);
    glUniform3f(p.sunColor, view->sunColor.r, view->sunColor.g, view->sunColor.b);
    glUniform3f(p.ambient, view->ambient.r, view->ambient.g, view->ambient.b);
    glUniform1i(p.pointCount, view->pointCount);
    // The full arrays go up whatever the count is, and the shader reads only the first
    // uPointCount. It declares 4 slots by hand, which must keep step with kMaxPointLights.
    glUniform4fv(p.pointPosRange, Light::kMaxPointLights, view->pointPosRange.data());
    glUniform3fv(p.pointColor, Light::kMaxPointLights, view->pointColor.data());
}

void GLRenderer::DrawBatches(const RenderFrame& frame, const std::vector<DrawBatch>& list) {
    if (list.empty()) return;
    glActiveTexture(GL_TEXTURE0);
    // The trackers start empty for each list, because the sky and the particles bind their own
    // programs and vertex arrays between the opaque and the blended one.
    LitProgram* bound = nullptr;
    GLuint boundTex = 0, boundVao = 0;
    for (const DrawBatch& b : list) {
        const GLuint vao = b.source == VertexSource::Static ? staticVao : streamVao;
        if (vao != boundVao) {
            glBindVertexArray(vao);
            boundVao = vao;
        }
        LitProgram& p = lit[b.variant];
        if (&p != bound) {
            UseLit(p);
            bound = &p;
        }
        if (b.variant & kLitTextured) {
            const GLuint tex = TextureOf(frame, b.texture);
            if (tex != boundTex) {
                glBindTexture(GL_TEXTURE_2D, tex);
                boundTex = tex;
            }
        }
        // Opaque batches skip this: DrawPass has blending disabled while it draws its opaque list.
        if (b.mode != MaterialMode::Opaque) Blend(b.mode == MaterialMode::Additive);
        // With an index buffer bound, the last argument is an offset in bytes: firstIndex 6
        // becomes 24.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(b.firstIndex * sizeof(uint32_t)));
    }
}

void GLRenderer::DrawSky(const CameraPass& p) {
    if (p.sky.empty()) return;
    sky.Use();
    glUniform3f(sky.Uniform("uBottom"), p.background.r, p.background.g, p.background.b);
    glUniform3f(sky.Uniform("uTop"), p.skyTop.r, p.skyTop.g, p.skyTop.b);
    glBindVertexArray(skyVao);
    glBindBuffer(GL_ARRAY_BUFFER, skyVbo);
    const auto bytes = static_cast<GLsizeiptr>(p.sky.size() * sizeof(SkyVertex));
    glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, p.sky.data());
    // The sky needs the depth test but has no depth worth storing. Culling goes off too, so the
    // winding of the rectangles does not matter.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(p.sky.size()));
    glEnable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
}

void GLRenderer::DrawParticles(const CameraPass& p) {
    if (p.particles.empty()) return;
    particle.Use();
    glUniformMatrix4fv(particle.Uniform("uViewProj"), 1, GL_FALSE, p.view.viewProj.m);
    glBindVertexArray(particleVao);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
    const auto bytes = static_cast<GLsizeiptr>(p.particles.size() * sizeof(ParticleVertex));
    glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, p.particles.data());
    // Particles are laid over by alpha in both styles. The call is needed because a blended batch
    // of an earlier pass may have left the additive function set.
    Blend(false);
    // Lets a particle show from either side. Blending and the depth mask are left to DrawPass,
    // which must have set them before this call.
    glDisable(GL_CULL_FACE);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(p.particles.size()));
    glEnable(GL_CULL_FACE);
}

void GLRenderer::ReadPixels(int width, int height, PngImage& out) const {
    out.width = width;
    out.height = height;
    // Widening before the product keeps large sizes from overflowing int.
    out.rgba.assign(static_cast<size_t>(width) * height * 4, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Read before the buffers are swapped; after a swap the back buffer's contents are undefined.
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());
    // GL's rows start at the bottom; PNG's at the top.
    const size_t row = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> swap(row);
    // Swaps rows in pairs from the outside in. With a height of 5, rows 0 and 4 then 1 and 3
    // change places, and row 2 stays where it is.
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* a = out.rgba.data() + static_cast<size_t>(y) * row;
        uint8_t* b = out.rgba.data() + static_cast<size_t>(height - 1 - y) * row;
        std::copy(a, a + row, swap.data());
        std::copy(b, b + row, a);
        std::copy(swap.data(), swap.data() + row, b);
    }
    // Blending changes the stored alpha as well: a source of 0.5 over 1 leaves 0.25 + 0.5 = 0.75.
    // Forcing 255 keeps such places from turning see-through in the picture.
    for (size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;
}
