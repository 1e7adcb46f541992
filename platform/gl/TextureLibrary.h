#pragma once
// GL textures by name, made on first use: content/textures/NAME.png when the
// file exists, else a procedural texture of that name, else plain white (the
// missing name is logged once). Also holds textures the renderer updates
// itself (video frames, text).

#include <filesystem>
#include <string>
#include <unordered_map>

#include "platform/gl/GLApi.h"

class PngImage;

class TextureLibrary {
public:
    struct Texture {
        GLuint id = 0;
        int width = 0;
        int height = 0;
    };

    explicit TextureLibrary(std::filesystem::path contentDir);
    ~TextureLibrary();
    TextureLibrary(const TextureLibrary&) = delete;
    TextureLibrary& operator=(const TextureLibrary&) = delete;

    // Textures for meshes: repeat and mipmaps. Empty name: white.
    const Texture& Get(const std::string& name);
    // Sprites for the UI: content/sprites/NAME.png, clamped, no mipmaps; null when missing.
    const Texture* Sprite(const std::string& name);
    const Texture& White() { return Get(""); }

    static Texture Upload(const PngImage& image, bool repeat, bool mipmaps);
    static void Release(Texture& t);

private:
    std::filesystem::path contentDir;
    std::unordered_map<std::string, Texture> textures;
    std::unordered_map<std::string, Texture> sprites;
};
