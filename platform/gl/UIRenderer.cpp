#include "platform/gl/UIRenderer.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/core/Debug.h"
#include "platform/core/Matrix4x4.h"
#include "platform/gl/PngImage.h"
#include "platform/gl/TextFit.h"
#include "platform/gl/TextRasterizer.h"
#include "platform/gl/TextureLibrary.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/UISlider.h"
#include "platform/ui/UIText.h"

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

const char* kFragment = R"(
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 oColor;
void main() { oColor = texture(uTex, vUV) * vColor; }
)";

// Text and cache entries not drawn for this many frames are let go.
constexpr uint64_t kTextKeepFrames = 120;

// A white shape with a soft edge, as a texture: `kind` 0 disc, 1 rounded rectangle.
GLuint ShapeTexture(int kind) {
    PngImage img;
    const int n = 64;
    img.width = img.height = n;
    img.rgba.assign(static_cast<size_t>(n) * n * 4, 255);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float px = (static_cast<float>(x) + 0.5f) / n * 2 - 1,
                        py = (static_cast<float>(y) + 0.5f) / n * 2 - 1;
            float d;
            if (kind == 0) {
                d = std::sqrt(px * px + py * py);
            } else {
                // Corners of radius 0.5 (in this -1..1 square).
                const float qx = std::max(std::fabs(px) - 0.5f, 0.0f),
                            qy = std::max(std::fabs(py) - 0.5f, 0.0f);
                d = std::sqrt(qx * qx + qy * qy) + 0.5f;
            }
            const float a = Mathf::Clamp01((1.0f - d) * n * 0.5f);
            img.rgba[(static_cast<size_t>(y) * n + static_cast<size_t>(x)) * 4 + 3] =
                static_cast<uint8_t>(a * 255.0f + 0.5f);
        }
    return TextureLibrary::Upload(img, false, false).id;
}

Color Tint(Color c, float k) {
    return {std::min(c.r * k, 1.0f), std::min(c.g * k, 1.0f), std::min(c.b * k, 1.0f), c.a};
}

}  // namespace

UIRenderer::UIRenderer(TextureLibrary& t, TextRasterizer& r) : textures(t), rasterizer(r) {}

UIRenderer::~UIRenderer() {
    for (auto& [key, t] : texts) glDeleteTextures(1, &t.id);
    GLuint own[] = {disc, rounded};
    glDeleteTextures(2, own);
    if (vbo) glDeleteBuffers(1, &vbo);
    if (vao) glDeleteVertexArrays(1, &vao);
}

bool UIRenderer::Init(std::string& error) {
    if (!shader.Build("ui", kVertex, kFragment, error)) return false;
    shader.Use();
    glUniform1i(shader.Uniform("uTex"), 0);
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    const GLsizei stride = sizeof(Vertex);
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
    disc = ShapeTexture(0);
    rounded = ShapeTexture(1);
    return true;
}

void UIRenderer::Begin(int w, int h) {
    width = std::max(w, 1);
    height = std::max(h, 1);
    ++frame;
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    shader.Use();
    const Matrix4x4 proj =
        Matrix4x4::Ortho2D(static_cast<float>(width), static_cast<float>(height));
    glUniformMatrix4fv(shader.Uniform("uProj"), 1, GL_FALSE, proj.m);
    glActiveTexture(GL_TEXTURE0);
    current = white;
    vertices.clear();
}

void UIRenderer::End() {
    Flush();
    glDisable(GL_BLEND);
    glBindVertexArray(0);
    // The rasteriser may start on the overlay now, while the CPU goes on.
    glFlush();
    for (auto it = texts.begin(); it != texts.end();) {
        if (frame - it->second.lastUsed > kTextKeepFrames) {
            glDeleteTextures(1, &it->second.id);
            it = texts.erase(it);
        } else {
            ++it;
        }
    }
}

void UIRenderer::Flush() {
    if (vertices.empty()) return;
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    // A fresh buffer each time (same-sized data into the old one would wait
    // for the rasteriser to finish the draws that read it).
    const auto bytes = static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex));
    glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, vertices.data());
    glBindTexture(GL_TEXTURE_2D, current);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
    vertices.clear();
}

void UIRenderer::Use(GLuint texture) {
    if (texture == 0) texture = white;
    if (texture != current) {
        Flush();
        current = texture;
    }
}

void UIRenderer::Quad(const Rect& r, Color c, GLuint texture, float u0, float v0, float u1,
                      float v1) {
    if (r.w <= 0 || r.h <= 0 || c.a <= 0.0f) return;
    Use(texture);
    const Vertex a{r.x, r.y, u0, v0, c.r, c.g, c.b, c.a},
        b{r.x + r.w, r.y, u1, v0, c.r, c.g, c.b, c.a},
        d{r.x + r.w, r.y + r.h, u1, v1, c.r, c.g, c.b, c.a},
        e{r.x, r.y + r.h, u0, v1, c.r, c.g, c.b, c.a};
    vertices.insert(vertices.end(), {a, b, d, a, d, e});
}

void UIRenderer::RoundedRect(const Rect& r, Color c) {
    // Nine pieces of the rounded texture: corners keep their size, edges stretch.
    const float k = std::min({r.w, r.h, 64.0f}) * 0.25f;
    const float xs[4] = {r.x, r.x + k, r.x + r.w - k, r.x + r.w};
    const float ys[4] = {r.y, r.y + k, r.y + r.h - k, r.y + r.h};
    const float us[4] = {0, 0.25f, 0.75f, 1};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            Quad({xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]}, c, rounded, us[i], us[j],
                 us[i + 1], us[j + 1]);
}

void UIRenderer::Disc(Vector2 centre, float radius, Color c) {
    Quad({centre.x - radius, centre.y - radius, radius * 2, radius * 2}, c, disc);
}

void UIRenderer::TouchStick(const TouchRouter::StickShape& stick) {
    Disc(stick.base, stick.radius, {1, 1, 1, 0.18f});
    Disc(stick.knob, stick.radius * 0.45f, {1, 1, 1, 0.45f});
}

void UIRenderer::Frame(const Rect& r, float t, Color c) {
    Quad({r.x, r.y, r.w, t}, c);
    Quad({r.x, r.y + r.h - t, r.w, t}, c);
    Quad({r.x, r.y + t, t, r.h - 2 * t}, c);
    Quad({r.x + r.w - t, r.y + t, t, r.h - 2 * t}, c);
}

const UIRenderer::TextTexture* UIRenderer::TextureForText(const std::string& text, int pixelSize,
                                                          int wrapWidth) {
    const std::string key =
        std::to_string(pixelSize) + "/" + std::to_string(wrapWidth) + "/" + text;
    if (auto it = texts.find(key); it != texts.end()) {
        it->second.lastUsed = frame;
        return &it->second;
    }
    PngImage img;
    if (!rasterizer.Render(text, std::clamp(pixelSize, 4, 400), wrapWidth, img)) return nullptr;
    TextTexture t;
    const TextureLibrary::Texture up = TextureLibrary::Upload(img, false, false);
    t.id = up.id;
    t.width = img.width;
    t.height = img.height;
    t.lastUsed = frame;
    return &texts.emplace(key, t).first->second;
}

Vector2 UIRenderer::MeasureText(const std::string& text, float pixelSize) {
    if (text.empty()) return {};
    return rasterizer.Measure(text, std::clamp(static_cast<int>(std::lround(pixelSize)), 4, 400));
}

void UIRenderer::Text(const std::string& text, const Rect& box, float pixelSize, Color c,
                      int align) {
    if (text.empty() || c.a <= 0.0f) return;
    int size = static_cast<int>(std::lround(pixelSize));
    if (size < 4) return;
    // Wrap only text that does not fit on one line.
    Vector2 one = MeasureText(text, pixelSize);
    bool wrap = text.find('\n') != std::string::npos || one.x > box.w + 1.0f;
    if (wrap) {
        // Too long for its box even when wrapped (a longer language): drawn smaller.
        const std::string key = std::to_string(size) + "/" + std::to_string(box.w) + "/" +
                                std::to_string(box.h) + "/" + text;
        auto fit = fittedSizes.find(key);
        if (fit == fittedSizes.end()) {
            if (fittedSizes.size() > 1024) fittedSizes.clear();
            fit =
                fittedSizes.emplace(key, TextFit::Size(rasterizer, text, size, box.w, box.h)).first;
        }
        if (fit->second != size) {
            size = fit->second;
            one = MeasureText(text, static_cast<float>(size));
            wrap = text.find('\n') != std::string::npos || one.x > box.w + 1.0f;
        }
    }
    const TextTexture* t =
        TextureForText(text, size, wrap ? std::max(1, static_cast<int>(box.w)) : 0);
    if (!t) return;
    const auto w = static_cast<float>(t->width), h = static_cast<float>(t->height);
    float x = box.x;
    if (align == 1)
        x = box.x + (box.w - w) * 0.5f;
    else if (align == 2)
        x = box.x + box.w - w;
    const float y = box.y + (box.h - h) * 0.5f;
    Quad({std::round(x), std::round(y), w, h}, c, t->id);
}

void UIRenderer::RadialFill(const Rect& r, Color c, GLuint texture, float amount) {
    // A fan from the centre, clockwise from the top.
    Use(texture);
    const Vector2 centre{r.x + r.w * 0.5f, r.y + r.h * 0.5f};
    const int steps = std::max(2, static_cast<int>(std::ceil(64 * amount)));
    auto at = [&](float t) {
        const float a = t * 2.0f * Mathf::PI;
        // Out to the rectangle's edge along this direction.
        const float dx = std::sin(a), dy = -std::cos(a);
        const float sx = dx != 0 ? (r.w * 0.5f) / std::fabs(dx) : 1e9f,
                    sy = dy != 0 ? (r.h * 0.5f) / std::fabs(dy) : 1e9f;
        const float k = std::min(sx, sy);
        return Vector2{centre.x + dx * k, centre.y + dy * k};
    };
    auto vert = [&](Vector2 p) {
        return Vertex{p.x, p.y, (p.x - r.x) / r.w, (p.y - r.y) / r.h, c.r, c.g, c.b, c.a};
    };
    for (int i = 0; i < steps; ++i) {
        const Vector2 p0 = at(amount * static_cast<float>(i) / steps),
                      p1 = at(amount * static_cast<float>(i + 1) / steps);
        vertices.insert(vertices.end(), {vert(centre), vert(p0), vert(p1)});
    }
}

void UIRenderer::DrawCanvases(const Engine& engine, Vector2 pointer, bool pointerActive) {
    (void)engine;
    Canvas::SetScreenSize({static_cast<float>(width), static_cast<float>(height)});
    const Component* hovered = pointerActive ? Canvas::FindInteractableAtScreen(pointer) : nullptr;
    const Canvas::Display* display = Engine::Current().FindService<Canvas::Display>();
    const Component* pressed = display ? display->pressed.Get() : nullptr;
    for (Canvas* canvas : Canvas::ActiveCanvases()) {
        const float s = canvas->ScaleFactor();
        for (UIRect* rect : canvas->DrawOrder()) {
            const UIRect::Box b = rect->CanvasRect();
            const Rect r{b.x * s, b.y * s, b.width * s, b.height * s};
            const SceneObject& o = rect->Owner();
            // Feedback of the button or slider on this object.
            float tint = 1.0f, alphaScale = 1.0f;
            for (const auto& c : o.Components()) {
                const auto* button = dynamic_cast<const UIButton*>(c.get());
                const auto* slider = dynamic_cast<const UISlider*>(c.get());
                if (!button && !slider) continue;
                if (!c->IsActiveAndEnabled()) continue;
                const bool interactable = button ? button->interactable : slider->interactable;
                if (!interactable) {
                    tint = 0.75f;
                    alphaScale = 0.6f;
                } else if (pressed == c.get() && hovered == c.get()) {
                    tint = 0.78f;
                } else if (hovered == c.get()) {
                    tint = 1.15f;
                }
            }
            for (const auto& c : o.Components()) {
                if (!c->IsActiveAndEnabled()) continue;
                if (const auto* image = dynamic_cast<const UIImage*>(c.get())) {
                    Color col = Tint(image->color, tint);
                    col.a *= alphaScale;
                    const TextureLibrary::Texture* sprite =
                        image->sprite.empty() ? nullptr : textures.Sprite(image->sprite);
                    const GLuint tex = sprite ? sprite->id : 0;
                    const float fill =
                        image->type == ImageType::Filled ? image->FillAmount() : 1.0f;
                    if (fill <= 0.0f) continue;
                    if (fill >= 1.0f) {
                        Quad(r, col, tex);
                    } else if (image->fillMethod == FillMethod::Horizontal) {
                        Quad({r.x, r.y, r.w * fill, r.h}, col, tex, 0, 0, fill, 1);
                    } else if (image->fillMethod == FillMethod::Vertical) {
                        Quad({r.x, r.y + r.h * (1 - fill), r.w, r.h * fill}, col, tex, 0, 1 - fill,
                             1, 1);
                    } else {
                        RadialFill(r, col, tex, fill);
                    }
                } else if (const auto* text = dynamic_cast<const UIText*>(c.get())) {
                    Color col = text->color;
                    col.a *= alphaScale;
                    Text(text->text, r, static_cast<float>(text->fontSize) * s, col,
                         static_cast<int>(text->alignment));
                } else if (const auto* slider = dynamic_cast<const UISlider*>(c.get())) {
                    // The handle: a knob at the value along the slider's width.
                    const float t = Mathf::Clamp01(slider->NormalizedValue());
                    const Vector2 knob{r.x + r.w * t, r.y + r.h * 0.5f};
                    const float radius = std::max(r.h * 0.75f, 8.0f * s);
                    Disc({knob.x, knob.y + radius * 0.12f}, radius * 1.05f,
                         {0, 0, 0, 0.25f * alphaScale});
                    Disc(knob, radius, Tint({0.98f, 0.98f, 1.0f, alphaScale}, tint));
                }
            }
        }
    }
}
