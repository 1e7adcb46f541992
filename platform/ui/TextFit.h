#pragma once
// The size a text is drawn at so that it stays inside its box: the authored
// size when it fits (on one line, or broken at spaces within the box's width
// and no taller than the box), otherwise the largest smaller size that does,
// down to kSmallest of it. A longer language (German words, French spaces)
// so shrinks its own text instead of spilling out of buttons and panels; a
// text that fits is never touched.

#include <string>

class TextRasterizer;

namespace TextFit {
constexpr float kSmallest = 0.5f;  // of the authored size
// `size` and the box in pixels; returns the pixel size to draw at.
int Size(TextRasterizer& text, const std::string& s, int size, float boxWidth, float boxHeight);
}  // namespace TextFit
