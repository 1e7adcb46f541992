// Text as both windowed back ends draw it (stb_truetype), without a window:
// wrapping, measuring against drawing, the shared baseline, and what broken
// text and a missing font do.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Debug.h"
#include "platform/core/TempDir.h"
#include "platform/gl/StbTextRasterizer.h"

namespace {

// The game's own font, as it ships in its content.
const std::string kFont = std::string(VELMO_CONTENT_DIR) + "/" + StbTextRasterizer::kGameFont;

struct Ink {
    int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;  // inclusive
    int lines = 0;  // bands of rows with ink, split by empty rows
};

Ink InkOf(const RgbaImage& img) {
    Ink ink;
    bool inBand = false;
    for (int y = 0; y < img.height; ++y) {
        bool any = false;
        for (int x = 0; x < img.width; ++x) {
            if (img.rgba[(static_cast<size_t>(y) * img.width + x) * 4 + 3] < 64) continue;
            any = true;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
        }
        if (any && !inBand) ++ink.lines;
        inBand = any;
    }
    return ink;
}

class StbTextRasterizerTest : public ::testing::Test {
protected:
    void SetUp() override {
        text = std::make_unique<StbTextRasterizer>(kFont);
        ASSERT_TRUE(text->Ready());
    }
    RgbaImage Draw(const std::string& s, int size, int wrap = 0) {
        RgbaImage img;
        EXPECT_TRUE(text->Render(s, size, wrap, img)) << s;
        return img;
    }
    std::unique_ptr<StbTextRasterizer> text;
};

}  // namespace

TEST_F(StbTextRasterizerTest, LinesBreakAtSpacesToFitTheWidthAndAtNewlines) {
    // Words without descenders, so every line is a band of ink of its own.
    const std::string words = "one two three four five six seven eight nine ten";
    struct Case {
        std::string text;
        int wrap;
        int lines;
    };
    const Case cases[] = {
        {words, 0, 1},
        {words, 1000, 1},
        {words, 200, 4},
        {"one\ntwo\nten", 0, 3},
        {"one\n\nten", 0, 2},                  // an empty line is room, not ink
        {"unbreakablewordthatislong", 50, 1},  // a word is never cut
    };
    for (const Case& c : cases) {
        const RgbaImage img = Draw(c.text, 24, c.wrap);
        const Ink ink = InkOf(img);
        EXPECT_EQ(ink.lines, c.lines) << c.text << " in " << c.wrap;
        if (c.wrap > 0 && c.lines > 1) {
            EXPECT_LE(ink.right + 1, c.wrap) << c.text;
        }
    }
    // What a line takes at 24 px is what each line adds below it.
    EXPECT_GT(Draw("one\n\nten", 24).height, 2 * Draw("one", 24).height);
}

TEST_F(StbTextRasterizerTest, MeasureAgreesWithTheDrawnTextAtEverySize) {
    for (int size : {8, 12, 24, 48, 96}) {
        for (const std::string s : {"Play", "LEVEL: 01", "Pick up the TV remote", "00:00:15"}) {
            const Vector2 m = text->Measure(s, size);
            const RgbaImage img = Draw(s, size);
            EXPECT_NEAR(m.x, static_cast<float>(img.width), 2.0f) << s << " at " << size;
            EXPECT_EQ(m.y, static_cast<float>(img.height)) << s << " at " << size;
            const Ink ink = InkOf(img);
            EXPECT_GE(ink.left, 0);
            EXPECT_LE(ink.right, img.width - 1);
        }
    }
    // Twice the size, twice the width (the em is the pixel size at every size).
    EXPECT_NEAR(
        text->Measure("Pick up the TV remote", 96).x / text->Measure("Pick up the TV remote", 48).x,
        2.0f, 0.04f);
    // White pixels: the drawing tints them with the text's colour.
    const RgbaImage img = Draw("H", 24);
    for (size_t i = 0; i < img.rgba.size(); i += 4) ASSERT_EQ(img.rgba[i], 255);
}

TEST_F(StbTextRasterizerTest, LettersOfALineSitOnOneBaselineInOneBox) {
    for (int size : {9, 16, 31}) {
        const RgbaImage h = Draw("H", size), x = Draw("x", size), both = Draw("xH", size);
        EXPECT_EQ(h.height, x.height) << size;
        EXPECT_EQ(InkOf(h).bottom, InkOf(x).bottom) << size;
        EXPECT_EQ(InkOf(both).bottom, InkOf(h).bottom) << size;
        EXPECT_LT(InkOf(h).top, InkOf(x).top) << size;  // a capital stands taller
    }
}

TEST_F(StbTextRasterizerTest, BrokenTextDrawsWhatItCanAndNothingIsNothing) {
    RgbaImage img;
    EXPECT_FALSE(text->Render("", 24, 0, img));
    EXPECT_EQ(text->Measure("", 24).x, 0.0f);
    for (const std::string s : {"\xff\xfe ok", "ok \xe2\x82", "\xc3", "a\xe2\x28\xa1z"}) {
        EXPECT_TRUE(text->Render(s, 24, 40, img)) << s.size();
        EXPECT_EQ(img.rgba.size(), static_cast<size_t>(img.width) * img.height * 4);
    }
}

// A text the game shows with a character its font lacks (as a cut font may)
// draws without it, and says so once, naming the font and the character.
TEST_F(StbTextRasterizerTest, ACharacterTheFontLacksIsToldOnceByItsCode) {
    std::vector<std::string> errors;
    const int sink = Debug::AddSink([&](LogLevel level, std::string_view line) {
        if (level == LogLevel::Error) errors.emplace_back(line);
    });
    RgbaImage img;
    EXPECT_TRUE(text->Render("\u2192 5 m", 24, 0, img));  // an arrow the font has
    EXPECT_TRUE(errors.empty());
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(text->Render("cat \u732b, cat \u732b", 24, 0, img));
    Debug::RemoveSink(sink);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("U+732B"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(kFont), std::string::npos) << errors[0];
}

TEST(StbTextRasterizerFontTest, AFontThatCannotBeReadLeavesItNotReadyAndSaysWhichFile) {
    TempDir dir;
    const std::filesystem::path notAFont = dir / "font.ttf";
    std::ofstream(notAFont) << "these are not the tables of a font";
    for (const std::filesystem::path& file : {dir / "missing.ttf", notAFont}) {
        StbTextRasterizer text(file);
        RgbaImage img;
        EXPECT_FALSE(text.Ready()) << file;
        EXPECT_NE(text.Error().find(file.string()), std::string::npos) << text.Error();
        EXPECT_FALSE(text.Render("Play", 24, 0, img)) << file;
        EXPECT_EQ(text.Measure("Play", 24).x, 0.0f) << file;
    }
}

// A character the game's font lacks comes from the font the fallback names
// for it (asked once a character), at the same size, in the same line; a
// fallback that cannot be read is passed over, and the character is told
// missing as before.
TEST(StbTextRasterizerFontTest, ACharacterTheFontLacksIsDrawnFromTheFallbackFont) {
    // A font of the system without the trigram U+2630, which the game's font has.
    const std::filesystem::path mono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf";
    if (!std::filesystem::exists(mono)) GTEST_SKIP() << "no " << mono << " (fonts-dejavu-core)";
    TempDir dir;
    const std::filesystem::path broken = dir / "broken.ttf";
    std::ofstream(broken) << "not a font";
    std::vector<char32_t> asked;
    std::vector<std::string> errors;
    const int sink = Debug::AddSink([&](LogLevel level, std::string_view line) {
        if (level >= LogLevel::Warning) errors.emplace_back(line);
    });
    RgbaImage alone, withFallback, broken1;
    {
        StbTextRasterizer text(mono);
        ASSERT_TRUE(text.Render("a\u2630b", 32, 0, alone));
    }
    ASSERT_EQ(errors.size(), 1u) << "no fallback: told missing";
    errors.clear();
    {
        StbTextRasterizer text(mono, [&](char32_t cp) {
            asked.push_back(cp);
            return std::filesystem::path(kFont);
        });
        ASSERT_TRUE(text.Render("a\u2630b", 32, 0, withFallback));
        ASSERT_TRUE(text.Render("\u2630\u2630", 32, 0, withFallback));
        EXPECT_EQ(text.Measure("\u2630", 32).x, StbTextRasterizer(kFont).Measure("\u2630", 32).x);
    }
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(asked, std::vector<char32_t>{U'\u2630'});
    RgbaImage one;
    StbTextRasterizer(kFont).Render("\u2630", 32, 0, one);
    EXPECT_EQ(InkOf(withFallback).top, InkOf(one).top) << "at the same size and baseline";
    EXPECT_EQ(InkOf(withFallback).bottom, InkOf(one).bottom);
    EXPECT_GT(InkOf(withFallback).right - InkOf(withFallback).left, InkOf(one).right);
    {
        StbTextRasterizer text(mono, [&](char32_t) { return broken; });
        ASSERT_TRUE(text.Render("a\u2630b \u2630", 32, 0, broken1));
    }
    Debug::RemoveSink(sink);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find(broken.string()), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("U+2630"), std::string::npos) << errors[1];
    EXPECT_EQ(broken1.width, StbTextRasterizer(mono).Measure("a\u2630b \u2630", 32).x + 1);
}
