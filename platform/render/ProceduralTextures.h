#pragma once
// The textures a back end makes itself, by name, so rooms can be
// dressed without image files: wood, tiles, carpet, fabric, stripes, dots,
// checker and noise. All are tileable and 128 x 128 (or 2 x 2 for "white").

#include <string>
#include <vector>

#include "platform/render/RgbaImage.h"

class ProceduralTextures {
public:
    // False when no texture has that name.
    static bool Make(const std::string& name, RgbaImage& out);
    static const std::vector<std::string>& Names();
};
