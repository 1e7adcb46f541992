#pragma once
// An image in memory, 8 bits a channel: what a back end uploads as a texture
// and what the CPU-only texture helpers work on. Reading and writing files is
// a back end's business (PNG on the desktop).

#include <cstdint>
#include <vector>

class RgbaImage {
public:
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // rows top first, 4 bytes a pixel

    bool Empty() const { return width <= 0 || height <= 0; }
};
