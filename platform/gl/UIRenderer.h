#pragma once
// Draws a UIDrawList over the frame in window pixels, y down, alpha-blended:
// its vertices in one upload, then each run with the texture it names (plain
// white, the soft disc, the rounded rectangle, a sprite from the content, or
// a text image, uploaded when the list made it and released when the list
// let it go).

#include <cstdint>
#include <string>
#include <unordered_map>

#include "platform/gl/GLApi.h"
#include "platform/gl/GLShader.h"
#include "platform/ui/UIDrawList.h"

class TextureLibrary;

class UIRenderer {
public:
    explicit UIRenderer(TextureLibrary& textures);
    ~UIRenderer();
    UIRenderer(const UIRenderer&) = delete;
    UIRenderer& operator=(const UIRenderer&) = delete;

    // Needs a current GL context.
    bool Init(std::string& error);
    void Draw(const UIDrawList& list);

private:
    void UploadTexts(const UIDrawList& list);
    GLuint TextureOf(const UIDrawList::Texture& t);

    TextureLibrary& textures;
    GLShader shader;
    GLuint vao = 0, vbo = 0;
    GLuint white = 0, disc = 0, rounded = 0;
    std::unordered_map<uint32_t, GLuint> texts;  // by the list's text image id
};
