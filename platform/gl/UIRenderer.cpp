/*
 * Draws a UIDrawList over the current framebuffer with one shader and one vertex buffer. Init must
 * succeed before Draw is called. Draw first brings the text textures in line with the list, then
 * uploads all vertices and issues the draws in list order, which matters because they are blended
 * over each other. The shape and text textures are owned here, while the white one and the sprites
 * belong to the TextureLibrary and are not deleted.
 */
#include "platform/gl/UIRenderer.h"

#include "platform/core/Matrix4x4.h"
#include "platform/gl/TextureLibrary.h"

namespace {

const char* kVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform mat4 uProj;
out vec2 vUV;
out vec4 vColor;
void main() {
    vUV = aUV;
    vColor = aColor;
    gl_Position = uProj * vec4(aPos, 0.0, 1.0);
}
)";

// Everything is texture times vertex colour: the white texture gives flat colour, and text images,
// white with coverage in alpha, take on the vertex colour.
const char* kFragment = R"(
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 oColor;
void main() { oColor = texture(uTex, vUV) * vColor; }
)";

}  // namespace

UIRenderer::UIRenderer(TextureLibrary& t) : textures(t) {}

UIRenderer::~UIRenderer() {
    for (auto& [id, t] : texts) glDeleteTextures(1, &t);
    GLuint own[] = {disc, rounded};
    // GL ignores zero names here, so textures that were never made need no check.
    glDeleteTextures(2, own);
    if (vbo) glDeleteBuffers(1, &vbo);
    if (vao) glDeleteVertexArrays(1, &vao);
}

bool UIRenderer::Init(std::string& error) {
    if (!shader.Build("ui", kVertex, kFragment, error)) return false;
    shader.Use();
    // Unit 0 is the one Draw activates before binding.
    glUniform1i(shader.Uniform("uTex"), 0);
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    // The layout is two floats of position, two of UV and four of colour, at byte offsets 0, 8 and
    // 16. A change to the vertex struct must be matched here and in the vertex shader. The buffer
    // has to be bound already, since each attribute pointer records the one bound at that moment.
    const GLsizei stride = sizeof(UIDrawList::Vertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(2 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(4 * sizeof(float)));
    glBindVertexArray(0);
    white = textures.White().id;
    disc =
        TextureLibrary::Upload(UIDrawList::ShapeImage(UIDrawList::Source::Disc), false, false).id;
    rounded = TextureLibrary::Upload(UIDrawList::ShapeImage(UIDrawList::Source::RoundedRect), false,
                                     false)
                  .id;
    return true;
}

void UIRenderer::UploadTexts(const UIDrawList& list) {
    for (const uint32_t id : list.NewTexts()) {
        const UIDrawList::TextImage* t = list.Text(id);
        // Skipping an id that already has a texture matters: overwriting its entry would lose the
        // old GL name without deleting it.
        if (!t || t->pixels.Empty() || texts.count(id)) continue;
        texts[id] = TextureLibrary::Upload(t->pixels, false, false).id;
    }
    for (const uint32_t id : list.GoneTexts()) {
        if (auto it = texts.find(id); it != texts.end()) {
            glDeleteTextures(1, &it->second);
            texts.erase(it);
        }
    }
}

// A missing sprite falls back to white and shows as a plain coloured shape. A text without a
// texture gives 0 instead, which tells Draw to skip it, as white would paint a solid block over
// the words.
GLuint UIRenderer::TextureOf(const UIDrawList::Texture& t) {
    switch (t.source) {
        case UIDrawList::Source::White:
            return white;
        case UIDrawList::Source::Disc:
            return disc;
        case UIDrawList::Source::RoundedRect:
            return rounded;
        case UIDrawList::Source::Sprite: {
            const TextureLibrary::Texture* sprite = textures.Sprite(t.sprite);
            return sprite ? sprite->id : white;
        }
        case UIDrawList::Source::Text: {
            const auto it = texts.find(t.text);
            return it != texts.end() ? it->second : 0;
        }
    }
    return white;
}

void UIRenderer::Draw(const UIDrawList& list) {
    UploadTexts(list);
    glViewport(0, 0, list.Width(), list.Height());
    // Depth testing and culling stay off after this call, while blending is switched off again at
    // the end; a later pass that needs the first two must enable them itself.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    shader.Use();
    const Matrix4x4 proj =
        Matrix4x4::Ortho2D(static_cast<float>(list.Width()), static_cast<float>(list.Height()));
    glUniformMatrix4fv(shader.Uniform("uProj"), 1, GL_FALSE, proj.m);
    glActiveTexture(GL_TEXTURE0);
    const std::vector<UIDrawList::Vertex>& vertices = list.Vertices();
    if (!vertices.empty()) {
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        // A fresh buffer each time (data into the old one would wait for the
        // rasteriser to finish the draws that read it).
        const auto bytes = static_cast<GLsizeiptr>(vertices.size() * sizeof(UIDrawList::Vertex));
        glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, vertices.data());
        for (const UIDrawList::Draw& d : list.Draws()) {
            // This may load and upload a sprite on first use, which changes the bound texture, so
            // the bind has to come after it.
            const GLuint tex = TextureOf(d.texture);
            if (!tex || d.vertexCount == 0) continue;  // a text image that could not be made
            glBindTexture(GL_TEXTURE_2D, tex);
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(d.firstVertex),
                         static_cast<GLsizei>(d.vertexCount));
        }
    }
    glDisable(GL_BLEND);
    glBindVertexArray(0);
    // The rasteriser may start on the overlay now, while the CPU goes on.
    glFlush();
}
