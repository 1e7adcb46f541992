#pragma once
// The textures that the renderer makes itself, by name, so rooms can be
// dressed without image files: wood, tiles, carpet, fabric, stripes, dots,
// checker and noise. All are tileable and 128 x 128 (or 2 x 2 for "white").

#include <string>
#include <vector>

#include "platform/gl/PngImage.h"

class ProceduralTextures {
public:
    // False when no texture has that name.
    static bool Make(const std::string& name, PngImage& out);
    static const std::vector<std::string>& Names();
};
