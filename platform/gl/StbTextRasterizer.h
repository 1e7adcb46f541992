#pragma once
// Text through stb_truetype from one TrueType file, for both windowed back
// ends: the desktop names the system's DejaVu Sans Bold, the browser build
// the packaged cut of it (only the characters the game's texts use). Sizes
// are pixels to the em; glyphs sit at fractional x positions with the
// font's kerning, on whole-pixel baselines. Lines break at spaces to fit a
// width, and at '\n', and start at the left; a character the font lacks is
// left out, and logged as an error once.

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/TextRasterizer.h"

class StbTextRasterizer final : public TextRasterizer {
public:
    // A font that cannot be read is logged (naming the file) and leaves it not Ready().
    explicit StbTextRasterizer(const std::filesystem::path& fontFile);
    ~StbTextRasterizer() override;
    StbTextRasterizer(const StbTextRasterizer&) = delete;
    StbTextRasterizer& operator=(const StbTextRasterizer&) = delete;

    bool Ready() const override { return font != nullptr; }
    bool Render(const std::string& text, int pixelSize, int wrapWidth, RgbaImage& out) override;
    Vector2 Measure(const std::string& text, int pixelSize) override;

private:
    struct Line {
        std::u32string text;
        float width = 0;
    };
    float Advance(const std::u32string& text, size_t from, size_t to, float scale) const;
    std::vector<Line> Lines(const std::u32string& text, float scale, int wrapWidth) const;

    // Tells once of each character the font has no glyph for: it is drawn blank.
    void ReportMissingGlyphs(const std::u32string& text);

    std::filesystem::path fontPath;
    std::set<char32_t> reportedMissing;
    std::vector<unsigned char> bytes;
    struct FontInfo;
    FontInfo* font = nullptr;
};
