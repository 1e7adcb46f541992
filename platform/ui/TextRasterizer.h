#pragma once
// Turns a UTF-8 string into white pixels whose alpha is the glyphs'
// coverage, for the UI draw list to lay out and a back end to upload and
// tint. Both windowed back ends draw text with platform/gl's
// StbTextRasterizer (each naming its own font file); the draw list knows
// only this interface, so a test or another font library can stand in.

#include <string>

#include "platform/core/Math.h"
#include "platform/render/RgbaImage.h"

class TextRasterizer {
public:
    virtual ~TextRasterizer() = default;

    // False when no font could be opened (text is then not drawn).
    virtual bool Ready() const = 0;
    // The text at `pixelSize` on one line, or broken at spaces to fit
    // `wrapWidth` pixels when that is above 0 ('\n' always breaks). False when
    // there is nothing to draw.
    virtual bool Render(const std::string& text, int pixelSize, int wrapWidth, RgbaImage& out) = 0;
    // Width and height the text takes on one line at that size.
    virtual Vector2 Measure(const std::string& text, int pixelSize) = 0;
    // The same, broken as Render breaks it to fit `wrapWidth`: the widest line
    // (wider than `wrapWidth` when a word is) and the height of all the lines.
    virtual Vector2 MeasureWrapped(const std::string& text, int pixelSize, int wrapWidth) = 0;
};
