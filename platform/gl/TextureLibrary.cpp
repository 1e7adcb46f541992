/*
 * Loads images by name, uploads them to GL and keeps them until the library is destroyed. Get and
 * Sprite each have their own cache, and both remember failures, so a missing file is looked for
 * once. What they return points into map entries, which stay put as more are added. Uploading and
 * destruction both need the GL context current.
 */
#include "platform/gl/TextureLibrary.h"

#include "platform/core/Debug.h"
#include "platform/gl/PngImage.h"
#include "platform/render/Mipmaps.h"
#include "platform/render/ProceduralTextures.h"

namespace {
// Names come from content: only plain names reach the file system.
bool IsPlainName(const std::string& name) {
    // The two dots are refused anywhere in the name, so "a..b" fails too.
    return !name.empty() && name.find_first_of("/\\") == std::string::npos &&
           name.find("..") == std::string::npos;
}
}  // namespace

TextureLibrary::TextureLibrary(std::filesystem::path dir) : contentDir(std::move(dir)) {}

TextureLibrary::~TextureLibrary() {
    for (auto& [name, t] : textures) Release(t);
    for (auto& [name, t] : sprites) Release(t);
}

// The caller owns the returned texture, which is left bound on the active unit.
TextureLibrary::Texture TextureLibrary::Upload(const RgbaImage& image, bool repeat, bool mipmaps) {
    Texture t;
    t.width = image.width;
    t.height = image.height;
    glGenTextures(1, &t.id);
    glBindTexture(GL_TEXTURE_2D, t.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, image.rgba.data());
    const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    if (mipmaps) {
        RgbaImage level = image;
        // A mipmapped filter needs the whole chain down to 1 x 1, or GL treats the texture as
        // incomplete; 128 x 128 needs levels 1 to 7.
        for (GLint i = 1; level.width > 1 || level.height > 1; ++i) {
            level = Mipmaps::NextLevel(level);
            glTexImage2D(GL_TEXTURE_2D, i, GL_RGBA8, level.width, level.height, 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, level.rgba.data());
        }
        // Bilinear within the nearest mip level: trilinear doubles the texel
        // reads for a difference nobody sees on these soft patterns.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    } else {
        // GL's default minifying filter expects mipmaps, so a texture with only level 0 must set
        // this.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    }
    return t;
}

// Clearing the struct makes a second Release harmless.
void TextureLibrary::Release(Texture& t) {
    if (t.id) glDeleteTextures(1, &t.id);
    t = {};
}

const TextureLibrary::Texture& TextureLibrary::Get(const std::string& name) {
    const std::string key = name.empty() ? "white" : name;
    if (auto it = textures.find(key); it != textures.end()) return it->second;
    PngImage image;
    std::string error;
    const std::filesystem::path file = contentDir / "textures" / (key + ".png");
    bool made = false;
    if (IsPlainName(key) && std::filesystem::exists(file)) {
        made = image.Read(file, error);
        if (!made) Debug::LogWarning("texture " + error);
    }
    // Reached also when the PNG exists but could not be read.
    if (!made) made = ProceduralTextures::Make(key, image);
    if (!made) {
        Debug::LogWarning("no texture named '" + key + "' (no content/textures/" + key +
                          ".png and no built-in one); drawn plain");
        // The white image is cached under the missing name, which is why the warning comes once.
        ProceduralTextures::Make("white", image);
    }
    return textures.emplace(key, Upload(image, true, true)).first->second;
}

const TextureLibrary::Texture* TextureLibrary::Sprite(std::string_view spriteName) {
    // An entry with id 0 records a sprite known to be missing.
    if (auto it = sprites.find(spriteName); it != sprites.end())
        return it->second.id ? &it->second : nullptr;
    const std::string name(spriteName);
    PngImage image;
    std::string error;
    const std::filesystem::path file = contentDir / "sprites" / (name + ".png");
    // The checks run left to right, so `error` is filled only by a failed Read; an absent file is
    // passed over silently.
    if (!IsPlainName(name) || !std::filesystem::exists(file) || !image.Read(file, error)) {
        if (!error.empty()) Debug::LogWarning("sprite " + error);
        sprites.emplace(name, Texture{});
        return nullptr;
    }
    return &sprites.emplace(name, Upload(image, false, false)).first->second;
}
