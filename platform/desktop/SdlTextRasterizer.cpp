/*
 * Draws UTF-8 text into RGBA images and measures it, using the first font file found at
 * construction. Render and Measure both get their font from Font, which opens each pixel size on
 * first use and keeps it until destruction. Without a font path, Font returns null, Render fails
 * and Measure gives zero.
 */
#include "platform/desktop/SdlTextRasterizer.h"

#include <algorithm>
#include <filesystem>

#include "platform/core/Debug.h"

namespace {
const char* kFontCandidates[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
};
}  // namespace

SdlTextRasterizer::SdlTextRasterizer() {
    if (TTF_Init() != 0) {
        Debug::LogError(std::string("cannot start SDL_ttf: ") + TTF_GetError() +
                        "; text is not drawn");
        return;
    }
    ttfStarted = true;
    for (const char* candidate : kFontCandidates)
        if (std::filesystem::exists(candidate)) {
            fontPath = candidate;
            break;
        }
    if (fontPath.empty())
        Debug::LogError("no DejaVu Sans font (install fonts-dejavu-core); text is not drawn");
}

// Fonts must be closed before TTF_Quit shuts the library down. The map can hold null entries from
// failed opens.
SdlTextRasterizer::~SdlTextRasterizer() {
    for (auto& [size, f] : fonts)
        if (f) TTF_CloseFont(f);
    if (ttfStarted) TTF_Quit();
}

TTF_Font* SdlTextRasterizer::Font(int pixelSize) {
    if (fontPath.empty()) return nullptr;
    // Sizes outside 4 to 400 share the font of the nearest limit: 2 is drawn at 4.
    pixelSize = std::clamp(pixelSize, 4, 400);
    if (auto it = fonts.find(pixelSize); it != fonts.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(fontPath.c_str(), pixelSize);
    if (!f) Debug::LogError(fontPath + ": " + TTF_GetError());
    // A failed open is cached as null too, so the error is logged once per size and not on every
    // draw.
    fonts.emplace(pixelSize, f);
    return f;
}

bool SdlTextRasterizer::Render(const std::string& text, int pixelSize, int wrapWidth,
                               RgbaImage& out) {
    TTF_Font* font = Font(pixelSize);
    if (!font) return false;
    const SDL_Color whiteColor{255, 255, 255, 255};
    SDL_Surface* rendered = wrapWidth > 0
                                ? TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), whiteColor,
                                                                 static_cast<Uint32>(wrapWidth))
                                : TTF_RenderUTF8_Blended(font, text.c_str(), whiteColor);
    if (!rendered) return false;
    // On a little-endian machine ABGR8888 lies in memory as the bytes R, G, B, A, the order the
    // image takes.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(rendered);
    if (!rgba) return false;
    out.width = rgba->w;
    out.height = rgba->h;
    out.rgba.resize(static_cast<size_t>(out.width) * out.height * 4);
    // Surface rows can be padded to a longer pitch, while the image is tightly packed, so rows are
    // copied singly: a width of 10 copies 40 bytes per row.
    for (int y = 0; y < out.height; ++y) {
        const auto* row =
            static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch;
        std::copy(row, row + static_cast<size_t>(out.width) * 4,
                  out.rgba.data() + static_cast<size_t>(y) * out.width * 4);
    }
    SDL_FreeSurface(rgba);
    return true;
}

// Measures the text as one unwrapped line; empty text has zero height as well as zero width.
Vector2 SdlTextRasterizer::Measure(const std::string& text, int pixelSize) {
    TTF_Font* font = Font(pixelSize);
    int w = 0, h = 0;
    if (font && !text.empty()) TTF_SizeUTF8(font, text.c_str(), &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}
