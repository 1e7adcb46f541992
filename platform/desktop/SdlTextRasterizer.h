#pragma once
// Text through SDL2_ttf with DejaVu Sans Bold (the system's font package),
// one opened font per pixel size.

#include <SDL_ttf.h>

#include <map>
#include <string>

#include "platform/gl/TextRasterizer.h"

class SdlTextRasterizer final : public TextRasterizer {
public:
    // Starts SDL_ttf and finds the font; a failure is logged and leaves it not Ready().
    SdlTextRasterizer();
    ~SdlTextRasterizer() override;
    SdlTextRasterizer(const SdlTextRasterizer&) = delete;
    SdlTextRasterizer& operator=(const SdlTextRasterizer&) = delete;

    bool Ready() const override { return !fontPath.empty(); }
    bool Render(const std::string& text, int pixelSize, int wrapWidth, RgbaImage& out) override;
    Vector2 Measure(const std::string& text, int pixelSize) override;

private:
    TTF_Font* Font(int pixelSize);

    std::string fontPath;
    bool ttfStarted = false;
    std::map<int, TTF_Font*> fonts;
};
