#pragma once
// The UI of a frame as a back end draws it: tinted, textured triangles in
// window pixels (y down) in drawing order, in runs that each name the one
// texture they sample (plain white, the soft disc, the rounded rectangle, a
// sprite by name, or a text image). Filled by the canvases (CanvasPainter),
// the touch controls (TouchRouter) and the adverts (AdOverlay); drawn by the
// executor (platform/gl), which decides nothing. Plain data apart from the
// text: a string is laid out here, rasterised once per size and wrap width
// through the back end's TextRasterizer and kept while it is drawn; the
// images made and let go are listed for the executor to upload and release.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/RgbaImage.h"

class TextRasterizer;

class UIDrawList {
public:
    // Window pixels, y down.
    struct Rect {
        float x = 0, y = 0, w = 0, h = 0;
        bool Contains(Vector2 p) const {
            return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h;
        }
    };
    struct Vertex {
        float x, y, u, v, r, g, b, a;
    };
    enum class Source : uint8_t { White, Disc, RoundedRect, Sprite, Text };
    // What a run of triangles samples.
    struct Texture {
        Source source = Source::White;
        std::string_view sprite;  // Sprite: its name, the widget's own string
        uint32_t text = 0;        // Text: the image's id
        bool operator==(const Texture& o) const {
            return source == o.source && text == o.text && sprite == o.sprite;
        }
    };
    // Consecutive triangles that sample one texture.
    struct Draw {
        Texture texture;
        uint32_t firstVertex = 0, vertexCount = 0;
    };
    // A string at one size and wrap width, rasterised.
    struct TextImage {
        std::string text;
        int pixelSize = 0, wrapWidth = 0;
        int width = 0, height = 0;
        RgbaImage pixels;  // kept only in the frame it was made, for the upload
        uint64_t lastUsed = 0;
    };

    // Without a rasteriser (or with one that has no font) no text is drawn.
    explicit UIDrawList(TextRasterizer* text = nullptr) : rasterizer(text) {}

    // Starts the list of a window of `width` x `height` pixels.
    void Begin(int width, int height);
    // Lets go of the text images that were not drawn for a while.
    void End();
    // Drops every text image (a back end that lost its textures makes them again).
    void ForgetTexts();

    int Width() const { return width; }
    int Height() const { return height; }
    const std::vector<Vertex>& Vertices() const { return vertices; }
    const std::vector<Draw>& Draws() const { return draws; }
    // The text images made since Begin, to upload, and let go by End, to release.
    const std::vector<uint32_t>& NewTexts() const { return made; }
    const std::vector<uint32_t>& GoneTexts() const { return gone; }
    // Null for an id not (or no longer) held.
    const TextImage* Text(uint32_t id) const;

    // ---- primitives (pixels, y down) ----
    void Quad(const Rect& r, Color c);  // plain
    void Quad(const Rect& r, Color c, Texture texture, float u0 = 0, float v0 = 0, float u1 = 1,
              float v1 = 1);
    void RoundedRect(const Rect& r, Color c);
    void Disc(Vector2 centre, float radius, Color c);
    // A rectangle's outline, `thickness` pixels wide inside it.
    void Frame(const Rect& r, float thickness, Color c);
    // `amount` (0..1) of the rectangle as a fan from its centre, clockwise from the top.
    void RadialFill(const Rect& r, Color c, Texture texture, float amount);
    // align: 0 left, 1 centre, 2 right; centred vertically in `box`, wrapped to
    // its width when it does not fit on one line, and drawn smaller when it does
    // not fit even so (TextFit).
    void Text(const std::string& text, const Rect& box, float pixelSize, Color c, int align);
    // Width and height the text takes at that size (unwrapped).
    Vector2 MeasureText(const std::string& text, float pixelSize) const;

    // The white shape with a soft edge that Disc or RoundedRect samples.
    static RgbaImage ShapeImage(Source shape);

    // Text images not drawn for this many frames are let go.
    static constexpr uint64_t kTextKeepFrames = 120;

private:
    void Use(const Texture& texture);
    const TextImage* ImageFor(const std::string& text, int pixelSize, int wrapWidth, uint32_t& id);

    TextRasterizer* rasterizer;
    int width = 1, height = 1;
    uint64_t frame = 0;
    std::vector<Vertex> vertices;
    std::vector<Draw> draws;
    std::unordered_map<uint32_t, TextImage> texts;                  // by id
    std::unordered_map<std::string, std::vector<uint32_t>> byText;  // ids of each string
    std::unordered_map<std::string, int> fittedSizes;  // the size each wrapped text is drawn at
    uint32_t nextText = 1;
    std::vector<uint32_t> made, gone;
};
