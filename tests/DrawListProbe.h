#pragma once
// Reads a UIDrawList as a player would see it: its quads with their colour,
// place and texture (the text of a text image), in drawing order; and a
// stand-in font whose glyphs are all `size / 2` pixels wide and `size` high,
// so a test knows where text lands.

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/TextRasterizer.h"
#include "platform/ui/UIDrawList.h"

struct DrawnQuad {
    UIDrawList::Source source;
    std::string text;  // a text image's string
    UIDrawList::Rect rect;
    Color color;
};

// Every six vertices of the list as the rectangle they span.
inline std::vector<DrawnQuad> Quads(const UIDrawList& list) {
    std::vector<DrawnQuad> out;
    for (const UIDrawList::Draw& d : list.Draws()) {
        for (uint32_t k = d.firstVertex; k + 6 <= d.firstVertex + d.vertexCount; k += 6) {
            const UIDrawList::Vertex& a = list.Vertices()[k];
            const UIDrawList::Vertex& c = list.Vertices()[k + 2];
            DrawnQuad q{
                d.texture.source, "", {a.x, a.y, c.x - a.x, c.y - a.y}, {a.r, a.g, a.b, a.a}};
            if (d.texture.source == UIDrawList::Source::Text)
                if (const UIDrawList::TextImage* t = list.Text(d.texture.text)) q.text = t->text;
            out.push_back(q);
        }
    }
    return out;
}

inline const DrawnQuad* FindText(const std::vector<DrawnQuad>& quads, const std::string& text) {
    for (const DrawnQuad& q : quads)
        if (q.source == UIDrawList::Source::Text && q.text == text) return &q;
    return nullptr;
}

inline bool Inside(const UIDrawList::Rect& inner, const UIDrawList::Rect& outer) {
    return inner.x >= outer.x - 0.5f && inner.y >= outer.y - 0.5f &&
           inner.x + inner.w <= outer.x + outer.w + 0.5f &&
           inner.y + inner.h <= outer.y + outer.h + 0.5f;
}

class BlockFont final : public TextRasterizer {
public:
    int renders = 0;
    int lastWrapWidth = -1;

    bool Ready() const override { return true; }
    Vector2 Measure(const std::string& text, int pixelSize) override {
        return {static_cast<float>(text.size() * static_cast<size_t>(pixelSize / 2)),
                static_cast<float>(pixelSize)};
    }
    Vector2 MeasureWrapped(const std::string& text, int pixelSize, int wrapWidth) override {
        const auto [perLine, lines] = Layout(text, pixelSize, wrapWidth);
        return {
            static_cast<float>(std::min(perLine, static_cast<int>(text.size())) * (pixelSize / 2)),
            static_cast<float>(lines * pixelSize)};
    }
    bool Render(const std::string& text, int pixelSize, int wrapWidth, RgbaImage& out) override {
        ++renders;
        lastWrapWidth = wrapWidth;
        const int glyph = pixelSize / 2;
        const auto [perLine, lines] = Layout(text, pixelSize, wrapWidth);
        out.width = std::min(perLine, static_cast<int>(text.size())) * glyph + 1;
        out.height = lines * pixelSize;
        out.rgba.assign(static_cast<size_t>(out.width) * out.height * 4, 255);
        return true;
    }

private:
    // Glyphs a line and lines: every glyph half the size wide, broken anywhere.
    static std::pair<int, int> Layout(const std::string& text, int pixelSize, int wrapWidth) {
        const int glyph = pixelSize / 2;
        int perLine = static_cast<int>(text.size());
        if (wrapWidth > 0) perLine = std::max(1, wrapWidth / std::max(glyph, 1));
        const int lines = (static_cast<int>(text.size()) + perLine - 1) / std::max(perLine, 1);
        return {perLine, std::max(lines, 1)};
    }
};
