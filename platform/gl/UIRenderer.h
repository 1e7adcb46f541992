#pragma once
// Draws the UI canvases and the front end's own overlays (adverts, touch
// controls) in window pixels with y down: anchored rectangles, images with
// sprites and fill amounts, text (through the back end's TextRasterizer), sliders with a
// handle, and buttons that light up under the pointer and darken while
// pressed. Text is rendered to textures once per string and size and kept
// while it is in use.

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Math.h"
#include "platform/gl/GLApi.h"
#include "platform/gl/GLShader.h"
#include "platform/gl/TouchRouter.h"

class Engine;
class TextureLibrary;
class TextRasterizer;

class UIRenderer {
public:
    struct Rect {
        float x = 0, y = 0, w = 0, h = 0;
        bool Contains(Vector2 p) const {
            return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h;
        }
    };

    UIRenderer(TextureLibrary& textures, TextRasterizer& text);
    ~UIRenderer();
    UIRenderer(const UIRenderer&) = delete;
    UIRenderer& operator=(const UIRenderer&) = delete;

    // Needs a current GL context. Without a font text is not drawn.
    bool Init(std::string& error);

    void Begin(int width, int height);
    // The engine's canvases; `pointer` (pixels, y down) gives the hover feedback.
    void DrawCanvases(const Engine& engine, Vector2 pointer, bool pointerActive);
    void End();

    // ---- primitives (pixels, y down) ----
    void Quad(const Rect& r, Color c, GLuint texture = 0, float u0 = 0, float v0 = 0, float u1 = 1,
              float v1 = 1);
    void RoundedRect(const Rect& r, Color c);
    void Disc(Vector2 centre, float radius, Color c);
    void Frame(const Rect& r, float thickness, Color c);
    // The on-screen stick: a faint ring and its knob.
    void TouchStick(const TouchRouter::StickShape& stick);
    // align: 0 left, 1 centre, 2 right; centred vertically in `box`, wrapped to its width.
    void Text(const std::string& text, const Rect& box, float pixelSize, Color c, int align);
    // Width and height the text takes at that size (unwrapped).
    Vector2 MeasureText(const std::string& text, float pixelSize);

private:
    struct Vertex {
        float x, y, u, v, r, g, b, a;
    };
    struct TextTexture {
        GLuint id = 0;
        int width = 0, height = 0;
        uint64_t lastUsed = 0;
    };
    void Flush();
    void Use(GLuint texture);
    const TextTexture* TextureForText(const std::string& text, int pixelSize, int wrapWidth);
    void RadialFill(const Rect& r, Color c, GLuint texture, float amount);

    TextureLibrary& textures;
    TextRasterizer& rasterizer;
    GLShader shader;
    GLuint vao = 0, vbo = 0;
    GLuint white = 0, disc = 0, rounded = 0;
    GLuint current = 0;
    std::vector<Vertex> vertices;
    int width = 1, height = 1;
    uint64_t frame = 0;
    std::unordered_map<std::string, TextTexture> texts;
    std::unordered_map<std::string, int> fittedSizes;  // the size each wrapped text is drawn at
};
