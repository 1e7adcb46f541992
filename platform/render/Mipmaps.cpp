/*
 * Halves an image by averaging, for each texel and channel, the block of source texels it covers;
 * the input must hold width x height x 4 bytes.
 */
#include "platform/render/Mipmaps.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace Mipmaps {

RgbaImage NextLevel(const RgbaImage& image) {
    RgbaImage out;
    out.width = std::max(image.width / 2, 1);
    out.height = std::max(image.height / 2, 1);
    out.rgba.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 4);
    // Source texels [first, last] along a side of `size` for destination texel i of `count`.
    auto span = [](int i, int count, int size, int& first, int& last) {
        // The limits matter for a side of length 1, where first and last both become 0 and the one
        // texel is used alone.
        first = std::min(i * 2, size - 1);
        last = std::min(first + 1, size - 1);
        // A side of 5 becomes 2: texel 0 takes 0 to 1 and texel 1 takes 2 to 4. Without this the
        // fifth would be lost.
        if (i == count - 1) last = size - 1;  // an odd side's last texel goes in too
    };
    for (int y = 0; y < out.height; ++y) {
        int y0 = 0, y1 = 0;
        span(y, out.height, image.height, y0, y1);
        for (int x = 0; x < out.width; ++x) {
            int x0 = 0, x1 = 0;
            span(x, out.width, image.width, x0, x1);
            for (int c = 0; c < 4; ++c) {
                unsigned sum = 0, n = 0;
                for (int sy = y0; sy <= y1; ++sy)
                    for (int sx = x0; sx <= x1; ++sx, ++n)
                        sum +=
                            image.rgba[(static_cast<size_t>(sy) * static_cast<size_t>(image.width) +
                                        static_cast<size_t>(sx)) *
                                           4 +
                                       static_cast<size_t>(c)];
                // Adding n / 2 rounds to the nearest value: a sum of 10 over 4 texels gives 3, not
                // 2.
                out.rgba[(static_cast<size_t>(y) * static_cast<size_t>(out.width) +
                          static_cast<size_t>(x)) *
                             4 +
                         static_cast<size_t>(c)] = static_cast<uint8_t>((sum + n / 2) / n);
            }
        }
    }
    return out;
}

}  // namespace Mipmaps
