#pragma once
// The smaller levels of a texture, averaged on the CPU. Asking GL to make
// them (glGenerateMipmap) has the software rasteriser build and compile a
// blit program of its own, which no shader cache keeps: some 60 ms before
// the first picture. A 2 x 2 box filter is what GL's own would do.

#include "platform/render/RgbaImage.h"

namespace Mipmaps {

// The level below `image`: half as wide and high (at least 1), each texel
// the mean of the two to three texels it covers along each side.
RgbaImage NextLevel(const RgbaImage& image);

}  // namespace Mipmaps
