#pragma once
// Draws a RenderFrame with OpenGL 3.3 core (or WebGL2): each camera pass's
// clears, its opaque batches, the sky, particles and translucent batches,
// with the lit program variant, texture and blending each batch names. The
// frame's lit vertices go up in one fresh buffer a frame; textures are made
// on first use by name, video screens updated when their frame changes; the
// vertices of what holds still are uploaded again only when they change.
// Decides nothing about what is drawn: the FrameBuilder did. Reads nothing
// back except for screenshots.

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gl/GLApi.h"
#include "platform/gl/GLShader.h"
#include "platform/gl/TextureLibrary.h"
#include "platform/render/RenderFrame.h"

class PngImage;

class GLRenderer {
public:
    explicit GLRenderer(std::filesystem::path contentDir);
    ~GLRenderer();
    GLRenderer(const GLRenderer&) = delete;
    GLRenderer& operator=(const GLRenderer&) = delete;

    // Needs a current GL 3.3 core context.
    bool Init(std::string& error);
    // Draws `frame` into the default framebuffer and flushes, so that a
    // software rasteriser starts on it at once.
    void Draw(const RenderFrame& frame);
    // The default framebuffer's pixels, top row first.
    void ReadPixels(int width, int height, PngImage& out) const;

    TextureLibrary& Textures() { return *textures; }

private:
    // One variant of the lit program with its uniforms looked up once.
    struct LitProgram {
        GLShader shader;
        GLint viewProj = -1, camPos = -1, sunDir = -1, sunColor = -1, ambient = -1;
        GLint pointCount = -1, pointPosRange = -1, pointColor = -1;
        uint64_t pass = 0;  // the camera pass whose view and lights it holds
    };
    struct VideoTexture {
        GLuint id = 0;
        int64_t frame = -1;
        bool seen = false;
    };

    bool BuildPrograms(std::string& error);
    void MakeVertexArrays();
    // A vertex array of RenderVertex in `vbo`, drawn with the stream's indices.
    GLuint LitVertexArray(GLuint vbo);
    void UploadVideos(const RenderFrame& frame);
    void UploadGeometry(const RenderFrame& frame);
    // Its clears, then its opaque, sky, particle and translucent draws.
    void DrawPass(const RenderFrame& frame, const CameraPass& p);
    void Clear(const CameraPass& p);
    void DrawBatches(const RenderFrame& frame, const std::vector<DrawBatch>& list);
    void UseLit(LitProgram& program);
    // Source alpha over the destination, or added to it; set only when it changes.
    void Blend(bool additive);
    void DrawSky(const CameraPass& p);
    void DrawParticles(const CameraPass& p);
    GLuint TextureOf(const RenderFrame& frame, uint32_t key);

    std::unique_ptr<TextureLibrary> textures;
    std::array<LitProgram, kLitVariantCount> lit;
    GLShader sky, particle;
    const ViewLighting* view = nullptr;  // of the pass being drawn
    uint64_t pass = 0;
    GLenum blendDestination = 0;  // 0: not known
    GLuint skyVao = 0, skyVbo = 0;
    GLuint streamVao = 0, streamVbo = 0, streamIbo = 0;
    GLuint staticVao = 0, staticVbo = 0;  // with the stream's index buffer
    uint64_t staticUploaded = 0;          // the frame's staticVersion then
    GLuint particleVao = 0, particleVbo = 0;
    std::vector<GLuint> byKey;                                 // content textures by frame key
    std::unordered_map<uint64_t, VideoTexture> videoTextures;  // by player instance id
};
