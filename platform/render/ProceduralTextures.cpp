/*
 * Paints named grey patterns into RGBA images by formula alone. Make checks the name against
 * Names, then asks Pattern for the brightness at each pixel's centre. The randomness comes from
 * hashing lattice positions with fixed seeds, so nothing is stored between calls. A new pattern
 * needs an entry in Names and a branch in Pattern: without the first Make refuses it, without the
 * second it comes out white.
 */
#include "platform/render/ProceduralTextures.h"

#include <cmath>
#include <cstdint>

namespace {

constexpr int kSize = 128;

// A tileable value noise: a lattice of `cells` per side with wrap-around.
float Hash(int x, int y, int seed) {
    // Unsigned arithmetic, because these products are meant to wrap and signed overflow would be
    // undefined.
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 static_cast<uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xFFFFu) / 65535.0f;
}

float Noise(float u, float v, int cells, int seed) {
    const float x = u * static_cast<float>(cells), y = v * static_cast<float>(cells);
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    auto at = [&](int i, int j) {
        // The double remainder also wraps negative positions: with 4 cells, 4 becomes 0 and -1
        // becomes 3. This makes opposite edges meet.
        return Hash(((i % cells) + cells) % cells, ((j % cells) + cells) % cells, seed);
    };
    // Eases the blend so its slope is zero at lattice points, which hides creases between cells:
    // 0.25 becomes about 0.156.
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const float a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
    const float b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
    return a + (b - a) * sy;
}

float Fbm(float u, float v, int seed) {
    // The weights add up to 1, so the sum stays within 0..1.
    return 0.5f * Noise(u, v, 4, seed) + 0.3f * Noise(u, v, 8, seed + 1) +
           0.2f * Noise(u, v, 16, seed + 2);
}

// Grey-scale pattern value in 0..1 at (u, v); textures are tinted by material colour.
float Pattern(const std::string& name, float u, float v) {
    if (name == "checker")
        return ((static_cast<int>(u * 8) + static_cast<int>(v * 8)) % 2) ? 1.0f : 0.78f;
    if (name == "wood") {
        // Planks along u with staggered joints and grain.
        const int plank = static_cast<int>(v * 4);
        // At v = 0.3, v * 4 is 1.2: plank 1, a fifth of the way across.
        const float inPlank = v * 4 - static_cast<float>(plank);
        const float shift = Hash(plank, 0, 7) * 0.5f;
        const float along = std::fmod(u + shift + 1.0f, 1.0f);
        const float grain = 0.5f + 0.5f * std::sin((v * 60.0f + Fbm(u, v, 3) * 6.0f) * 3.1f);
        float value = 0.78f + 0.12f * grain + 0.1f * (Hash(plank, 1, 9) - 0.5f);
        // A plank is 32 pixels high, so 0.04 darkens one pixel row on either side, and neighbours
        // together show a two-pixel gap.
        if (inPlank < 0.04f || inPlank > 0.96f || along < 0.01f) value *= 0.55f;
        return value;
    }
    if (name == "tiles") {
        const float tu = std::fmod(u * 4, 1.0f), tv = std::fmod(v * 4, 1.0f);
        // Grout lies on the low sides only; the next tile's grout closes the other two.
        if (tu < 0.04f || tv < 0.04f) return 0.62f;
        return 0.93f + 0.07f * Fbm(u, v, 11);
    }
    if (name == "carpet") return 0.8f + 0.2f * Noise(u, v, 32, 5) * Noise(u, v, 64, 6);
    if (name == "fabric") {
        const bool warp = (static_cast<int>(u * 64) + static_cast<int>(v * 64)) % 2;
        return (warp ? 0.92f : 0.84f) + 0.08f * Noise(u, v, 8, 13);
    }
    if (name == "stripes") return std::fmod(u * 8, 1.0f) < 0.5f ? 1.0f : 0.82f;
    if (name == "dots") {
        const float du = std::fmod(u * 8, 1.0f) - 0.5f, dv = std::fmod(v * 8, 1.0f) - 0.5f;
        // The radius is about 0.245 of a cell, nearly 4 of its 16 pixels.
        return du * du + dv * dv < 0.06f ? 0.75f : 1.0f;
    }
    if (name == "noise") return 0.75f + 0.25f * Fbm(u, v, 17);
    return 1.0f;
}

}  // namespace

const std::vector<std::string>& ProceduralTextures::Names() {
    static const std::vector<std::string> names{"white",  "checker", "wood", "tiles", "carpet",
                                                "fabric", "stripes", "dots", "noise"};
    return names;
}

// An unknown name returns before `out` is touched.
bool ProceduralTextures::Make(const std::string& name, RgbaImage& out) {
    bool known = false;
    for (const std::string& n : Names()) known = known || n == name;
    if (!known) return false;
    const int size = name == "white" ? 2 : kSize;
    out.width = out.height = size;
    // Filling with 255 also sets the alpha, which the loop never writes.
    out.rgba.assign(static_cast<size_t>(size) * size * 4, 255);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Pixel centres keep u and v strictly between 0 and 1, so u * 8 never reaches 8.
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size);
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size);
            const float p = name == "white" ? 1.0f : Pattern(name, u, v);
            const auto g =
                static_cast<uint8_t>(std::lround(std::fmin(std::fmax(p, 0.0f), 1.0f) * 255.0f));
            uint8_t* px = &out.rgba[(static_cast<size_t>(y) * size + static_cast<size_t>(x)) * 4];
            px[0] = px[1] = px[2] = g;
        }
    return true;
}
