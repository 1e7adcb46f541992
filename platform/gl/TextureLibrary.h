#pragma once
// GL textures by name, made on first use: content/textures/NAME.png when the
// file exists, else a procedural texture of that name, else plain white (the
// missing name is logged once). Also holds textures the renderer updates
// itself (video frames, text).

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/gl/GLApi.h"

class RgbaImage;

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
    const Texture* Sprite(std::string_view name);
    const Texture& White() { return Get(""); }

    static Texture Upload(const RgbaImage& image, bool repeat, bool mipmaps);
    static void Release(Texture& t);

private:
    std::filesystem::path contentDir;
    std::unordered_map<std::string, Texture> textures;
    // Looked up by the widgets' own strings, without a copy each frame.
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, Texture, NameHash, std::equal_to<>> sprites;
};
