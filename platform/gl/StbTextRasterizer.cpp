/*
 * Turns UTF-8 text into an RGBA image, white everywhere with the glyph coverage in alpha, and
 * measures text by the same rules. Text is decoded to code points, cut by Lines and walked
 * character by character; Advance and the inner loop of Render step x alike, so a change to one
 * must be made in the other or measured and drawn widths drift apart. FaceFor picks the font for
 * each character and opens fallbacks on demand, so even measuring can grow the face list and its
 * caches. The public calls return early when no face was loaded, because FaceFor takes the first
 * one for granted.
 */
#include "platform/gl/StbTextRasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

#include "platform/core/Debug.h"

// `info` keeps a pointer into `bytes`, so the file's contents must stay unchanged for as long as
// the face is used. The three metrics are in unscaled font units and need Scale() to become
// pixels.
struct StbTextRasterizer::Face {
    std::vector<unsigned char> bytes;
    stbtt_fontinfo info;
    int ascent = 0, descent = 0, lineGap = 0;
    // Glyph index 0 is what stb_truetype returns for a character the font does not map.
    bool Has(char32_t cp) const { return stbtt_FindGlyphIndex(&info, static_cast<int>(cp)) != 0; }
    float Scale(int pixelSize) const {
        return stbtt_ScaleForMappingEmToPixels(&info, static_cast<float>(pixelSize));
    }
};

namespace {
// UTF-8 to code points; a broken sequence becomes U+FFFD.
std::u32string Decode(const std::string& s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits tell how many bytes follow: 0xC3 >> 5 is 6, so one; 0xE2 >> 4
        // is 14, so two; 0xF0 >> 3 is 30, so three. A stray continuation byte such as 0x82 matches
        // none and gives -1.
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // Also catches a sequence cut off by the end of the string, before the loop below could
        // read past it.
        if (extra < 0 || i + static_cast<size_t>(extra) >= s.size()) {
            out += U'\uFFFD';
            ++i;
            continue;
        }
        // The mask keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07 for one, two or three
        // extra bytes. For E2 82 AC, 0xE2 gives 2, then 0x82, then 0x20AC, the euro sign.
        char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const auto d = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((d >> 6) != 2) ok = false;
            cp = (cp << 6) | (d & 0x3F);
        }
        out += ok ? cp : U'\uFFFD';
        // After a broken sequence only its lead byte is skipped, so a good character right behind
        // it survives: 0xC3 followed by 'A' gives U+FFFD and then 'A'.
        i += ok ? static_cast<size_t>(extra) + 1 : 1;
    }
    return out;
}
}  // namespace

std::unique_ptr<StbTextRasterizer::Face> StbTextRasterizer::Open(const std::filesystem::path& file,
                                                                 std::string& why) {
    auto f = std::make_unique<Face>();
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        why = file.string() + ": cannot be opened";
        return nullptr;
    }
    f->bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // An empty file is turned away here, before its data pointer reaches the font parser. Index 0
    // is the first font when the file is a collection.
    const int offset = f->bytes.empty() ? -1 : stbtt_GetFontOffsetForIndex(f->bytes.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&f->info, f->bytes.data(), offset)) {
        why = file.string() + ": not a readable TrueType font";
        return nullptr;
    }
    stbtt_GetFontVMetrics(&f->info, &f->ascent, &f->descent, &f->lineGap);
    return f;
}

// A failed Open leaves `faces` empty and the reason in `error`; Ready() reads just that emptiness.
StbTextRasterizer::StbTextRasterizer(const std::filesystem::path& fontFile, FallbackFinder fallback)
    : fontPath(fontFile), findFallback(std::move(fallback)) {
    if (auto face = Open(fontFile, error)) faces.push_back(std::move(face));
}

// Defined here because deleting the faces needs the complete Face type, which the header only
// declares.
StbTextRasterizer::~StbTextRasterizer() = default;

// Index 0 means both "the game's font" and "no usable fallback"; the two cannot clash, since
// fallbacks are appended after the game's font. The reference stays valid when `faces` grows,
// because each face has its own heap block; Advance and Render rely on this when they hold one
// face while asking for the next.
const StbTextRasterizer::Face& StbTextRasterizer::FaceFor(char32_t cp) {
    const Face& own = *faces.front();
    if (cp <= U' ' || own.Has(cp)) return own;
    if (auto it = faceOf.find(cp); it != faceOf.end()) return *faces[it->second];
    size_t index = 0;
    if (findFallback) {
        const std::filesystem::path file = findFallback(cp);
        if (!file.empty()) {
            auto known = facePaths.find(file);
            // Each fallback file is opened once. A failure is stored as 0, so its warning is not
            // repeated for every character that leads to the same file.
            if (known == facePaths.end()) {
                std::string why;
                size_t opened = 0;  // none
                if (auto face = Open(file, why)) {
                    faces.push_back(std::move(face));
                    opened = faces.size() - 1;
                } else {
                    Debug::LogWarning(why + "; not used for missing characters");
                }
                known = facePaths.emplace(file, opened).first;
            }
            // The named file is checked for the character rather than taken at its word.
            if (known->second != 0 && faces[known->second]->Has(cp)) index = known->second;
        }
    }
    // Failures are cached as well, so the finder is asked at most once per character.
    faceOf.emplace(cp, index);
    return *faces[index];
}

// Width in pixels of the characters from `from` up to but not including `to`, unrounded.
float StbTextRasterizer::Advance(const std::u32string& text, size_t from, size_t to,
                                 int pixelSize) {
    float x = 0;
    for (size_t i = from; i < to; ++i) {
        const Face& face = FaceFor(text[i]);
        const float scale = face.Scale(pixelSize);
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(&face.info, static_cast<int>(text[i]), &advance, &bearing);
        x += static_cast<float>(advance) * scale;
        // Kerning pairs exist only within one font, so none is applied where the face changes, nor
        // against the character at `to`.
        if (i + 1 < to && &FaceFor(text[i + 1]) == &face)
            x += static_cast<float>(stbtt_GetCodepointKernAdvance(
                     &face.info, static_cast<int>(text[i]), static_cast<int>(text[i + 1]))) *
                 scale;
    }
    return x;
}

// The outer loop takes one '\n'-separated paragraph at a time and the inner one wraps it. The
// result always has at least one line, which the height sums (`size() - 1`) depend on.
std::vector<StbTextRasterizer::Line> StbTextRasterizer::Lines(const std::u32string& text,
                                                              int pixelSize, int wrapWidth) {
    std::vector<Line> lines;
    size_t start = 0;
    // With `<=`, a trailing '\n' yields a final empty line: "a\n" gives "a" and "".
    while (start <= text.size()) {
        size_t end = text.find(U'\n', start);
        if (end == std::u32string::npos) end = text.size();
        // Greedy: as many words as fit, at least one.
        size_t lineStart = start;
        while (true) {
            size_t cut = end;
            // A width of zero or less turns wrapping off; only '\n' breaks lines then.
            if (wrapWidth > 0 &&
                Advance(text, lineStart, end, pixelSize) > static_cast<float>(wrapWidth)) {
                size_t best = std::u32string::npos;
                // The last space that still fits wins. At 10 pixels a character and a width of 50,
                // "aa bb cc" has spaces at 2 and 5; both fit, so the line is "aa bb" and the next
                // starts at 6. Starting one past `lineStart` keeps a leading space from producing
                // an empty line.
                for (size_t i = lineStart + 1; i < end; ++i)
                    if (text[i] == U' ' &&
                        Advance(text, lineStart, i, pixelSize) <= static_cast<float>(wrapWidth))
                        best = i;
                // Not even the first word fits, so it overflows on a line of its own. The search
                // may run into the next paragraph, which `best < end` rejects; the rest then stays
                // in one piece.
                if (best == std::u32string::npos) best = text.find(U' ', lineStart + 1);
                if (best != std::u32string::npos && best < end) cut = best;
            }
            Line l;
            l.text = text.substr(lineStart, cut - lineStart);
            l.width = Advance(l.text, 0, l.text.size(), pixelSize);
            lines.push_back(std::move(l));
            if (cut == end) break;
            lineStart = cut + 1;  // the space that broke the line is not drawn
        }
        start = end + 1;
    }
    return lines;
}

void StbTextRasterizer::ReportMissingGlyphs(const std::u32string& text) {
    for (const char32_t cp : text) {
        // FaceFor hands back the game's font when nothing has the character, so a failed Has() on
        // its result means no font does.
        if (cp <= U' ' || FaceFor(cp).Has(cp)) continue;
        if (!reportedMissing.insert(cp).second) continue;
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(cp));
        Debug::LogError(fontPath.string() + ": no glyph for " + code +
                        (findFallback ? " here or in the system's fonts" : "") +
                        "; it is drawn blank");
    }
}

// Treats the text as a single line: '\n' does not break it. Empty text has no width but still one
// line's height, unlike in MeasureWrapped.
Vector2 StbTextRasterizer::Measure(const std::string& text, int pixelSize) {
    if (faces.empty()) return {};
    const Face& font = *faces.front();
    const float scale = font.Scale(pixelSize);
    const std::u32string t = Decode(text);
    const float lineHeight = static_cast<float>(font.ascent - font.descent) * scale;
    return {std::ceil(Advance(t, 0, t.size(), pixelSize)), std::ceil(lineHeight)};
}

Vector2 StbTextRasterizer::MeasureWrapped(const std::string& text, int pixelSize, int wrapWidth) {
    if (faces.empty() || text.empty()) return {};
    const Face& font = *faces.front();
    const float scale = font.Scale(pixelSize);
    const std::vector<Line> lines = Lines(Decode(text), pixelSize, wrapWidth);
    const float lineHeight = static_cast<float>(font.ascent - font.descent) * scale;
    const float lineStep = lineHeight + static_cast<float>(font.lineGap) * scale;
    float widest = 0;
    for (const Line& l : lines) widest = std::max(widest, l.width);
    // The line gap counts only between lines: three lines of height 20 with a gap of 4 take 2 * 24
    // + 20 = 68.
    return {std::ceil(widest),
            std::ceil(lineStep * static_cast<float>(lines.size() - 1) + lineHeight)};
}

bool StbTextRasterizer::Render(const std::string& text, int pixelSize, int wrapWidth,
                               RgbaImage& out) {
    if (faces.empty() || text.empty()) return false;
    // The lines are spaced by the game's font, whichever face draws a glyph.
    const Face& font = *faces.front();
    const float lineScale = font.Scale(pixelSize);
    const std::u32string decoded = Decode(text);
    ReportMissingGlyphs(decoded);
    const std::vector<Line> lines = Lines(decoded, pixelSize, wrapWidth);
    const float ascent = static_cast<float>(font.ascent) * lineScale;
    const float lineHeight = static_cast<float>(font.ascent - font.descent) * lineScale;
    const float lineStep = lineHeight + static_cast<float>(font.lineGap) * lineScale;
    float widest = 0;
    for (const Line& l : lines) widest = std::max(widest, l.width);
    // One column more than MeasureWrapped reports, as room for a last glyph that reaches past its
    // advance. The minimum of 1 keeps both sides non-zero.
    const int w = std::max(1, static_cast<int>(std::ceil(widest)) + 1);
    const int h = std::max(
        1,
        static_cast<int>(std::ceil(lineStep * static_cast<float>(lines.size() - 1) + lineHeight)));
    std::vector<unsigned char> alpha(static_cast<size_t>(w) * h, 0);
    std::vector<unsigned char> glyph;
    for (size_t n = 0; n < lines.size(); ++n) {
        const Line& l = lines[n];
        float x = 0.0f;  // lines start at the left, as the desktop's wrapped text does
        const float baseline = ascent + lineStep * static_cast<float>(n);
        for (size_t i = 0; i < l.text.size(); ++i) {
            const int cp = static_cast<int>(l.text[i]);
            const Face& face = FaceFor(l.text[i]);
            const stbtt_fontinfo* info = &face.info;
            const float scale = face.Scale(pixelSize);
            int advance = 0, bearing = 0;
            stbtt_GetCodepointHMetrics(info, cp, &advance, &bearing);
            // The fraction of x goes into the rasterised shape and the whole part into `ox`: at x
            // = 12.25 the glyph is drawn shifted by 0.25 and placed from column 12.
            const float shift = x - std::floor(x);
            int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            stbtt_GetCodepointBitmapBoxSubpixel(info, cp, scale, scale, shift, 0, &x0, &y0, &x1,
                                                &y1);
            const int gw = x1 - x0, gh = y1 - y0;
            // A space has an empty box: nothing is drawn, but x still advances below.
            if (gw > 0 && gh > 0) {
                glyph.assign(static_cast<size_t>(gw) * gh, 0);
                stbtt_MakeCodepointBitmapSubpixel(info, glyph.data(), gw, gh, gw, scale, scale,
                                                  shift, 0, cp);
                const int ox = static_cast<int>(std::floor(x)) + x0;
                const int oy = static_cast<int>(std::lround(baseline)) + y0;
                for (int gy = 0; gy < gh; ++gy) {
                    const int y = oy + gy;
                    // Glyphs can overhang the line box, so pixels outside the image are dropped.
                    if (y < 0 || y >= h) continue;
                    for (int gx = 0; gx < gw; ++gx) {
                        const int px = ox + gx;
                        if (px < 0 || px >= w) continue;
                        unsigned char& a = alpha[static_cast<size_t>(y) * w + px];
                        // Neighbouring boxes may overlap; taking the larger coverage keeps a
                        // glyph's empty pixels from erasing the one before.
                        a = std::max(a, glyph[static_cast<size_t>(gy) * gw + gx]);
                    }
                }
            }
            x += static_cast<float>(advance) * scale;
            if (i + 1 < l.text.size() && &FaceFor(l.text[i + 1]) == &face)
                x += static_cast<float>(
                         stbtt_GetCodepointKernAdvance(info, cp, static_cast<int>(l.text[i + 1]))) *
                     scale;
        }
    }
    out.width = w;
    out.height = h;
    // Colour stays white everywhere, so multiplying by a tint colours the text without dark edges.
    out.rgba.assign(static_cast<size_t>(w) * h * 4, 255);
    for (size_t i = 0; i < alpha.size(); ++i) out.rgba[i * 4 + 3] = alpha[i];
    return true;
}
