#pragma once
// Text through stb_truetype from the game's own TrueType file
// (content/fonts/, kGameFont), for both windowed back ends: the browser build
// packs a cut of it (only the characters the game's texts use). Sizes are
// pixels to the em; glyphs sit at fractional x positions with the font's
// kerning, on whole-pixel baselines. Lines break at spaces to fit a width, and
// at '\n', and start at the left; a wrap that would leave one word (or a last
// line under a third of the width) alone is evened out over the same number of
// lines. A character the font lacks is drawn from the font the fallback finder
// names for it (the desktop asks the system's fonts), at the same size; with
// none, it is left out and logged as an error once.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/TextRasterizer.h"

class StbTextRasterizer final : public TextRasterizer {
public:
    // The font every game draws with, under its content folder.
    static constexpr const char* kGameFont = "fonts/DejaVuSans-Bold.ttf";
    // A font file that has the character, or empty for none.
    using FallbackFinder = std::function<std::filesystem::path(char32_t)>;

    // A font that cannot be read leaves it not Ready(), with Error() naming the file.
    explicit StbTextRasterizer(const std::filesystem::path& fontFile,
                               FallbackFinder fallback = nullptr);
    ~StbTextRasterizer() override;
    StbTextRasterizer(const StbTextRasterizer&) = delete;
    StbTextRasterizer& operator=(const StbTextRasterizer&) = delete;

    bool Ready() const override { return !faces.empty(); }
    const std::string& Error() const { return error; }
    bool Render(const std::string& text, int pixelSize, int wrapWidth, RgbaImage& out) override;
    Vector2 Measure(const std::string& text, int pixelSize) override;
    Vector2 MeasureWrapped(const std::string& text, int pixelSize, int wrapWidth) override;

private:
    struct Face;
    struct Line {
        std::u32string text;
        float width = 0;
    };
    float Advance(const std::u32string& text, size_t from, size_t to, int pixelSize);
    std::vector<Line> Lines(const std::u32string& text, int pixelSize, int wrapWidth);
    // The text from `start` to `end` (no '\n' in it) in lines of at most `width`, greedily.
    void Wrap(const std::u32string& text, size_t start, size_t end, int pixelSize, float width,
              std::vector<Line>& lines);
    // The face that draws the character: the game's font, else a fallback that
    // has it, else the game's font (which draws it blank).
    const Face& FaceFor(char32_t cp);
    static std::unique_ptr<Face> Open(const std::filesystem::path& file, std::string& why);

    // Tells once of each character no font has a glyph for: it is drawn blank.
    void ReportMissingGlyphs(const std::u32string& text);

    std::filesystem::path fontPath;
    FallbackFinder findFallback;
    std::string error;
    std::set<char32_t> reportedMissing;
    std::vector<std::unique_ptr<Face>> faces;           // the game's font first, then fallbacks
    std::map<char32_t, size_t> faceOf;                  // characters the game's font lacks
    std::map<std::filesystem::path, size_t> facePaths;  // fallbacks opened (0: unreadable)
};
