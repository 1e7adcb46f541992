// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/WindowIcon.h"

#include <png.h>

#include <vector>

// Decodes the embedded PNG in libpng's two steps: the header gives the size, then the pixels are
// read into a buffer of that size.
bool SetWindowIcon(SDL_Window* window) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, kWindowIconPng, kWindowIconPngSize)) return false;
    image.format = PNG_FORMAT_RGBA;
    const int width = static_cast<int>(image.width), height = static_cast<int>(image.height);
    // Four bytes per pixel, so a 64 by 64 icon takes 16384.
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    if (!png_image_finish_read(&image, nullptr, pixels.data(), width * 4, nullptr)) {
        png_image_free(&image);
        return false;
    }
    // The surface borrows `pixels` without copying, so the vector must outlive it.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), width, height, 32,
                                                              width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return false;
    SDL_SetWindowIcon(window, surface);  // SDL keeps its own copy
    SDL_FreeSurface(surface);
    return true;
}
