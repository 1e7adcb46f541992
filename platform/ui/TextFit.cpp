#include "platform/ui/TextFit.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/TextRasterizer.h"

namespace TextFit {

namespace {
// As the drawing decides: one line when it fits the width, else broken to it.
bool Fits(TextRasterizer& text, const std::string& s, int size, float w, float h) {
    const Vector2 one = text.Measure(s, size);
    const bool wrap = s.find('\n') != std::string::npos || one.x > w + 1.0f;
    if (!wrap) return true;  // one line: as wide as it may be, its height is its own
    const Vector2 lines = text.MeasureWrapped(s, size, std::max(1, static_cast<int>(w)));
    return lines.x <= w + 1.0f && lines.y <= h + 1.0f;
}
}  // namespace

int Size(TextRasterizer& text, const std::string& s, int size, float boxWidth, float boxHeight) {
    if (s.empty() || size <= 4 || Fits(text, s, size, boxWidth, boxHeight)) return size;
    const int smallest = std::max(4, static_cast<int>(std::ceil(size * kSmallest)));
    // The largest size that fits: fitting only gets easier as the size falls.
    int lo = smallest, hi = size - 1;
    if (!Fits(text, s, lo, boxWidth, boxHeight)) return lo;
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        if (Fits(text, s, mid, boxWidth, boxHeight))
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

}  // namespace TextFit
