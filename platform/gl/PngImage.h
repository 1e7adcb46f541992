#pragma once
// RGBA8 images read from and written to PNG files with libpng: screenshots
// out, textures and sprites in.

#include <filesystem>
#include <string>

#include "platform/render/RgbaImage.h"

class PngImage : public RgbaImage {
public:
    // Reads any PNG (palette, grey, 16-bit, with or without alpha) as RGBA8.
    // On failure returns false and says why in `error` (naming the file).
    bool Read(const std::filesystem::path& path, std::string& error);
    // Writes through a temporary file renamed into place, so a reader never
    // sees half a picture.
    bool Write(const std::filesystem::path& path, std::string& error) const;

    // Images larger than this are refused when read (a content file must not
    // make the game allocate gigabytes).
    static constexpr int kMaxSide = 8192;
};
