// Texture levels averaged on the CPU: sizes halve down to one texel, each
// texel is the rounded mean of those it covers, odd sides included.

#include <gtest/gtest.h>

#include "platform/render/Mipmaps.h"

namespace {

RgbaImage Filled(int w, int h, uint8_t (*value)(int x, int y, int c)) {
    RgbaImage img;
    img.width = w;
    img.height = h;
    img.rgba.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c)
                img.rgba[(static_cast<size_t>(y) * static_cast<size_t>(w) +
                          static_cast<size_t>(x)) *
                             4 +
                         static_cast<size_t>(c)] = value(x, y, c);
    return img;
}

uint8_t At(const RgbaImage& img, int x, int y, int c) {
    return img
        .rgba[(static_cast<size_t>(y) * static_cast<size_t>(img.width) + static_cast<size_t>(x)) *
                  4 +
              static_cast<size_t>(c)];
}

TEST(Mipmaps, SizesHalveDownToOneTexel) {
    const struct {
        int w, h, nextW, nextH;
    } cases[] = {{128, 128, 64, 64}, {4, 2, 2, 1}, {5, 3, 2, 1}, {1, 7, 1, 3}, {1, 1, 1, 1}};
    for (const auto& c : cases) {
        const RgbaImage next =
            Mipmaps::NextLevel(Filled(c.w, c.h, [](int, int, int) { return uint8_t{9}; }));
        EXPECT_EQ(next.width, c.nextW) << c.w << "x" << c.h;
        EXPECT_EQ(next.height, c.nextH) << c.w << "x" << c.h;
        ASSERT_EQ(next.rgba.size(), static_cast<size_t>(c.nextW * c.nextH * 4));
        for (uint8_t v : next.rgba) EXPECT_EQ(v, 9);  // a flat colour stays that colour
    }
    RgbaImage level = Filled(128, 128, [](int, int, int) { return uint8_t{0}; });
    int steps = 0;
    while (level.width > 1 || level.height > 1) {
        level = Mipmaps::NextLevel(level);
        ++steps;
    }
    EXPECT_EQ(steps, 7);
}

TEST(Mipmaps, EachTexelIsTheMeanOfThoseItCovers) {
    // Channel c of texel (x, y) is 10 * x + 40 * y + c.
    const RgbaImage src =
        Filled(5, 4, [](int x, int y, int c) { return static_cast<uint8_t>(10 * x + 40 * y + c); });
    const RgbaImage next = Mipmaps::NextLevel(src);
    ASSERT_EQ(next.width, 2);
    ASSERT_EQ(next.height, 2);
    for (int c = 0; c < 4; ++c) {
        // Columns 0-1 and 2-4 (the odd one goes in the last), rows 0-1 and 2-3.
        EXPECT_EQ(At(next, 0, 0, c), 5 + 20 + c);
        EXPECT_EQ(At(next, 1, 0, c), 30 + 20 + c);
        EXPECT_EQ(At(next, 0, 1, c), 5 + 100 + c);
        EXPECT_EQ(At(next, 1, 1, c), 30 + 100 + c);
    }
    // A fine checker of black and white halves to an even grey, rounded.
    const RgbaImage grey = Mipmaps::NextLevel(Filled(
        4, 4, [](int x, int y, int) { return static_cast<uint8_t>((x + y) % 2 ? 255 : 0); }));
    for (uint8_t v : grey.rgba) EXPECT_EQ(v, 128);
}

}  // namespace
