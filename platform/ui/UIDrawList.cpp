/*
 * Collects one frame's UI as vertices, grouped into runs by texture, and keeps rasterised text
 * from frame to frame. Begin empties the geometry and the lists of made and released images, the
 * primitives append through Use, and End drops text that has gone undrawn. The executor therefore
 * has to read the lists after End and before the next Begin. texts and byText describe the same
 * images and must change together.
 */
#include "platform/ui/UIDrawList.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/TextFit.h"
#include "platform/ui/TextRasterizer.h"

void UIDrawList::Begin(int w, int h) {
    width = std::max(w, 1);
    height = std::max(h, 1);
    // The clock that lastUsed is measured against; text ages by calls of Begin, not by time.
    ++frame;
    vertices.clear();
    draws.clear();
    // Uploaded with the last frame: the executor keeps its own copy now.
    for (const uint32_t id : made)
        if (auto it = texts.find(id); it != texts.end()) it->second.pixels = {};
    made.clear();
    gone.clear();
}

void UIDrawList::End() {
    for (auto it = texts.begin(); it != texts.end();) {
        // An image last drawn in frame 10 survives End in frame 130 and goes in frame 131.
        if (frame - it->second.lastUsed <= kTextKeepFrames) {
            ++it;
            continue;
        }
        const uint32_t id = it->first;
        gone.push_back(id);
        // The id leaves the index too, since ImageFor looks up each id listed there with at(),
        // which throws for one that is missing.
        if (auto ids = byText.find(it->second.text); ids != byText.end()) {
            std::erase(ids->second, id);
            if (ids->second.empty()) byText.erase(ids);
        }
        it = texts.erase(it);
    }
}

// nextText carries on, so an id from before is not given to a new image. gone is emptied as well,
// so no release is requested for the dropped images.
void UIDrawList::ForgetTexts() {
    texts.clear();
    byText.clear();
    made.clear();
    gone.clear();
}

const UIDrawList::TextImage* UIDrawList::Text(uint32_t id) const {
    const auto it = texts.find(id);
    return it != texts.end() ? &it->second : nullptr;
}

// Extends the last run only when it has the same texture and ends where the next vertex goes;
// older runs are not reused, as that would change the drawing order. Whoever calls this must add
// the vertices it appends to the run's count, or the next call sees a gap and opens a new run.
void UIDrawList::Use(const Texture& texture) {
    const auto at = static_cast<uint32_t>(vertices.size());
    if (!draws.empty() && draws.back().texture == texture &&
        draws.back().firstVertex + draws.back().vertexCount == at)
        return;
    draws.push_back({texture, at, 0});
}

void UIDrawList::Quad(const Rect& r, Color c) {
    Quad(r, c, Texture{});
}

void UIDrawList::Quad(const Rect& r, Color c, Texture texture, float u0, float v0, float u1,
                      float v1) {
    if (r.w <= 0 || r.h <= 0 || c.a <= 0.0f) return;
    Use(texture);
    const Vertex a{r.x, r.y, u0, v0, c.r, c.g, c.b, c.a},
        b{r.x + r.w, r.y, u1, v0, c.r, c.g, c.b, c.a},
        d{r.x + r.w, r.y + r.h, u1, v1, c.r, c.g, c.b, c.a},
        e{r.x, r.y + r.h, u0, v1, c.r, c.g, c.b, c.a};
    // Two triangles that share the diagonal from a to d, written out as six vertices because there
    // is no index list.
    vertices.insert(vertices.end(), {a, b, d, a, d, e});
    draws.back().vertexCount += 6;
}

// The corner is a quarter of the shorter side, 16 pixels at most, which is its own size in the
// 64-pixel texture. A 200x40 rectangle gets corners of 10.
void UIDrawList::RoundedRect(const Rect& r, Color c) {
    // Nine pieces of the rounded texture: corners keep their size, edges stretch.
    const float k = std::min({r.w, r.h, 64.0f}) * 0.25f;
    const float xs[4] = {r.x, r.x + k, r.x + r.w - k, r.x + r.w};
    const float ys[4] = {r.y, r.y + k, r.y + r.h - k, r.y + r.h};
    const float us[4] = {0, 0.25f, 0.75f, 1};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            Quad({xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]}, c,
                 {Source::RoundedRect, {}, 0}, us[i], us[j], us[i + 1], us[j + 1]);
}

void UIDrawList::Disc(Vector2 centre, float radius, Color c) {
    Quad({centre.x - radius, centre.y - radius, radius * 2, radius * 2}, c, {Source::Disc, {}, 0});
}

// The upright bars stop short of the horizontal ones, so a translucent colour is not laid twice on
// the corners.
void UIDrawList::Frame(const Rect& r, float t, Color c) {
    Quad({r.x, r.y, r.w, t}, c);
    Quad({r.x, r.y + r.h - t, r.w, t}, c);
    Quad({r.x, r.y + t, t, r.h - 2 * t}, c);
    Quad({r.x + r.w - t, r.y + t, t, r.h - 2 * t}, c);
}

// Sixty-four steps make a full turn: an amount of 0.25 gives 16 triangles. Texture coordinates
// divide by the rectangle's size, so width and height must be above 0.
void UIDrawList::RadialFill(const Rect& r, Color c, Texture texture, float amount) {
    Use(texture);
    const Vector2 centre{r.x + r.w * 0.5f, r.y + r.h * 0.5f};
    const int steps = std::max(2, static_cast<int>(std::ceil(64 * amount)));
    auto at = [&](float t) {
        const float a = t * 2.0f * Mathf::PI;
        // Out to the rectangle's edge along this direction.
        const float dx = std::sin(a), dy = -std::cos(a);
        // Distances along the ray to the upright and to the level sides; the nearer one is hit
        // first. The huge value stands for a side the ray runs parallel to. In a square of 100, an
        // eighth of a turn gives about 70.7 for both, which is the corner.
        const float sx = dx != 0 ? (r.w * 0.5f) / std::fabs(dx) : 1e9f,
                    sy = dy != 0 ? (r.h * 0.5f) / std::fabs(dy) : 1e9f;
        const float k = std::min(sx, sy);
        return Vector2{centre.x + dx * k, centre.y + dy * k};
    };
    auto vert = [&](Vector2 p) {
        // Coordinates follow the position in the rectangle, so the picture stays still while the
        // amount changes.
        return Vertex{p.x, p.y, (p.x - r.x) / r.w, (p.y - r.y) / r.h, c.r, c.g, c.b, c.a};
    };
    for (int i = 0; i < steps; ++i) {
        const Vector2 p0 = at(amount * static_cast<float>(i) / steps),
                      p1 = at(amount * static_cast<float>(i + 1) / steps);
        vertices.insert(vertices.end(), {vert(centre), vert(p0), vert(p1)});
    }
    draws.back().vertexCount += static_cast<uint32_t>(steps * 3);
}

Vector2 UIDrawList::MeasureText(const std::string& text, float pixelSize) const {
    if (text.empty() || !rasterizer) return {};
    return rasterizer->Measure(text, std::clamp(static_cast<int>(std::lround(pixelSize)), 4, 400));
}

// Finds an image by text, then by exact size and wrap width, and marks it as used this frame;
// otherwise it rasterises one. The size is stored as asked though drawn within 4 to 400, so a
// request for 500 is found again under 500. id is written only when an image is returned, and a
// failed render is not remembered.
const UIDrawList::TextImage* UIDrawList::ImageFor(const std::string& text, int pixelSize,
                                                  int wrapWidth, uint32_t& id) {
    if (!rasterizer) return nullptr;
    if (auto ids = byText.find(text); ids != byText.end()) {
        for (const uint32_t held : ids->second) {
            TextImage& t = texts.at(held);
            if (t.pixelSize != pixelSize || t.wrapWidth != wrapWidth) continue;
            t.lastUsed = frame;
            id = held;
            return &t;
        }
    }
    RgbaImage image;
    if (!rasterizer->Render(text, std::clamp(pixelSize, 4, 400), wrapWidth, image)) return nullptr;
    id = nextText++;
    TextImage& t = texts[id];
    t.text = text;
    t.pixelSize = pixelSize;
    t.wrapWidth = wrapWidth;
    t.width = image.width;
    t.height = image.height;
    t.pixels = std::move(image);
    t.lastUsed = frame;
    byText[text].push_back(id);
    made.push_back(id);
    return &t;
}

void UIDrawList::Text(const std::string& text, const Rect& box, float pixelSize, Color c,
                      int align) {
    if (text.empty() || c.a <= 0.0f) return;
    int size = static_cast<int>(std::lround(pixelSize));
    if (size < 4) return;
    // Wrap only text that does not fit on one line.
    Vector2 one = MeasureText(text, pixelSize);
    // The same one-pixel tolerance as in TextFit, and the two must agree: a line of 100.8 in a box
    // of 100 stays whole.
    bool wrap = text.find('\n') != std::string::npos || one.x > box.w + 1.0f;
    if (wrap && rasterizer) {
        // Too long for its box even when wrapped (a longer language): drawn smaller.
        const std::string key = std::to_string(size) + "/" + std::to_string(box.w) + "/" +
                                std::to_string(box.h) + "/" + text;
        // The text comes last in the key, after numbers that hold no slash, so two different
        // requests cannot share a key.
        auto fit = fittedSizes.find(key);
        if (fit == fittedSizes.end()) {
            // Keeps strings that change all the time from growing the table without end; a dropped
            // entry is just worked out again.
            if (fittedSizes.size() > 1024) fittedSizes.clear();
            fit = fittedSizes.emplace(key, TextFit::Size(*rasterizer, text, size, box.w, box.h))
                      .first;
        }
        if (fit->second != size) {
            size = fit->second;
            one = MeasureText(text, static_cast<float>(size));
            // At the smaller size the text may fit on one line again.
            wrap = text.find('\n') != std::string::npos || one.x > box.w + 1.0f;
        }
    }
    uint32_t id = 0;
    // A wrap width of 0 means one line, so a box narrower than a pixel is raised to 1 to keep its
    // wrapping.
    const TextImage* t = ImageFor(text, size, wrap ? std::max(1, static_cast<int>(box.w)) : 0, id);
    if (!t) return;
    const auto w = static_cast<float>(t->width), h = static_cast<float>(t->height);
    float x = box.x;
    if (align == 1)
        x = box.x + (box.w - w) * 0.5f;
    else if (align == 2)
        x = box.x + box.w - w;
    const float y = box.y + (box.h - h) * 0.5f;
    // Whole pixels, so the image's texels fall on screen pixels and the glyphs are not blurred.
    Quad({std::round(x), std::round(y), w, h}, c, {Source::Text, {}, id});
}

RgbaImage UIDrawList::ShapeImage(Source shape) {
    RgbaImage img;
    const int n = 64;
    img.width = img.height = n;
    img.rgba.assign(static_cast<size_t>(n) * n * 4, 255);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float px = (static_cast<float>(x) + 0.5f) / n * 2 - 1,
                        py = (static_cast<float>(y) + 0.5f) / n * 2 - 1;
            float d;
            if (shape == Source::Disc) {
                d = std::sqrt(px * px + py * py);
            } else {
                // Corners of radius 0.5 (in this -1..1 square).
                const float qx = std::max(std::fabs(px) - 0.5f, 0.0f),
                            qy = std::max(std::fabs(py) - 0.5f, 0.0f);
                d = std::sqrt(qx * qx + qy * qy) + 0.5f;
            }
            // d is 1 at the shape's edge and half the image is 32 pixels, so this is the depth
            // inside the edge in pixels, cut to 0..1. Halfway along a side of the rounded
            // rectangle, the outermost texel has d = 0.984375, coverage 0.5 and alpha 128.
            const float a = Mathf::Clamp01((1.0f - d) * n * 0.5f);
            img.rgba[(static_cast<size_t>(y) * n + static_cast<size_t>(x)) * 4 + 3] =
                static_cast<uint8_t>(a * 255.0f + 0.5f);
        }
    return img;
}
