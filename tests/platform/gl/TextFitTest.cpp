// Text that keeps inside its box (platform/ui/TextFit): the authored size
// when it fits, else the largest smaller size that does; and every text of
// the shipped screens and level instructions, in every shipped language,
// inside its box at no less than kLeast of its size (English at its own).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "TestWorld.h"
#include "platform/gl/StbTextRasterizer.h"
#include "platform/scene/PlayerSettings.h"
#include "platform/scene/StringTable.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/TextFit.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/UIText.h"
#include "tasks/Velmo_LevelHandler.h"

namespace {

const std::string kFont = std::string(VELMO_CONTENT_DIR) + "/" + StbTextRasterizer::kGameFont;

bool FitsAt(StbTextRasterizer& text, const std::string& s, int size, float w, float h) {
    const Vector2 one = text.Measure(s, size);
    if (one.x <= w + 1.0f) return true;
    const Vector2 wrapped = text.MeasureWrapped(s, size, static_cast<int>(w));
    return wrapped.x <= w + 1.0f && wrapped.y <= h + 1.0f;
}

}  // namespace

TEST(TextFit, ATextThatFitsKeepsItsSizeAndOneThatDoesNotTakesTheLargestThatDoes) {
    StbTextRasterizer text(kFont);
    ASSERT_TRUE(text.Ready());
    struct Case {
        const char* what;
        std::string s;
        int size;
        float w, h;
        bool shrinks;
    };
    const Case cases[] = {
        {"one line with room", "Settings", 30, 300, 40, false},
        {"one line taller than its box", "Settings", 30, 300, 10, false},
        {"wrapped within the box", "Pick up the TV remote from the TV stand", 24, 200, 120, false},
        {"a word wider than the box", "Datenschutzerklärung", 28, 200, 60, true},
        {"more lines than the box holds",
         "Velmo speichert deinen Fortschritt und deine Einstellungen auf diesem Gerät.", 30, 300,
         80, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int fitted = TextFit::Size(text, c.s, c.size, c.w, c.h);
        if (!c.shrinks) {
            EXPECT_EQ(fitted, c.size);
            continue;
        }
        EXPECT_LT(fitted, c.size);
        EXPECT_TRUE(FitsAt(text, c.s, fitted, c.w, c.h));
        EXPECT_FALSE(FitsAt(text, c.s, fitted + 1, c.w, c.h)) << "not the largest that fits";
    }
    // Nothing fits: the smallest size it goes to.
    EXPECT_EQ(TextFit::Size(text, "Donaudampfschifffahrtsgesellschaft", 40, 20, 20), 20);
    EXPECT_EQ(TextFit::Size(text, "", 40, 1, 1), 40);
}

// Each shipped language against the shipped screens, at the reference sizes
// of both shapes (1280x720 and 720x1280, a canvas scale of 1, each text at its
// size in that shape) and every text size the player can choose: every text
// with a key, and each level's instructions in the HUD's instruction box.
TEST(TextFit, EveryShippedTextFitsItsBoxInEveryLanguage) {
    constexpr float kLeast = 0.7f;  // of the authored size, after fitting
    StbTextRasterizer font(kFont);
    ASSERT_TRUE(font.Ready());
    TestWorld world(TestWorld::Options{.realContent = true});
    StringTable& strings = StringTable::Get();
    ASSERT_GE(strings.Languages().size(), 5u);
    struct LandscapeAfter {  // the shape the other tests expect, even after a failed assertion
        ~LandscapeAfter() {
            Canvas::SetScreenSize({Canvas::kReferenceWidth, Canvas::kReferenceHeight});
        }
    } restore;
    for (const Vector2 window : {Vector2{Canvas::kReferenceWidth, Canvas::kReferenceHeight},
                                 Vector2{Canvas::kReferenceHeight, Canvas::kReferenceWidth}})
        for (const char* scene : {"MainMenu", "GamePlay"}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(window.x)) + "x" +
                         std::to_string(static_cast<int>(window.y)));
            Canvas::SetScreenSize(window);
            ASSERT_TRUE(world.LoadScene(scene));
            world.Frames(1);
            std::vector<std::pair<const UIText*, const UIRect*>> keyed;
            const UIRect* instructionBox = nullptr;
            int instructionSize = 0;
            for (UIText* t : world.engine().FindObjectsOfType<UIText>(true)) {
                const UIRect* rect = t->Owner().GetComponent<UIRect>();
                if (!rect) continue;
                if (t->Owner().Path().ends_with("Hud/Content/Instruction/Text")) {
                    instructionBox = rect;
                    instructionSize = t->FontSizeOn(*rect->GetCanvas());
                }
                if (!t->key.empty()) keyed.emplace_back(t, rect);
            }
            ASSERT_FALSE(keyed.empty()) << scene;
            std::vector<std::string> instructions;
            for (Velmo_LevelHandler* level :
                 world.engine().FindObjectsOfType<Velmo_LevelHandler>(true))
                for (const std::string& key : level->instructionText) instructions.push_back(key);
            if (std::string(scene) == "GamePlay") {
                ASSERT_TRUE(instructionBox);
                ASSERT_GE(instructions.size(), 40u) << "every level's instructions";
            }
            // ... at each of the player's text sizes.
            for (const int percent : {100, 125, 150})
                for (const StringTable::Language& language : strings.Languages()) {
                    world.engine().Service<PlayerSettings>().Set(PlayerSetting::TextSize,
                                                                 static_cast<float>(percent));
                    ASSERT_TRUE(strings.SetLanguage(language.code));
                    const float least = language.code == StringTable::kBaseLanguage ? 1.0f : kLeast;
                    auto check = [&](const std::string& key, const UIRect::Box& box, int size,
                                     const std::string& where) {
                        const std::string s = strings.Text(key);
                        const int fitted = TextFit::Size(font, s, size, box.width, box.height);
                        EXPECT_GE(static_cast<float>(fitted), static_cast<float>(size) * least)
                            << language.code << " at " << percent << "% " << key << " at " << where
                            << ": \"" << s << "\" in " << box.width << "x" << box.height << " from "
                            << size << " px";
                        EXPECT_TRUE(FitsAt(font, s, fitted, box.width, box.height) ||
                                    fitted ==
                                        static_cast<int>(std::ceil(size * TextFit::kSmallest)))
                            << language.code << " " << key;
                    };
                    const float scale = UIText::TextScale();
                    for (const auto& [text, rect] : keyed)
                        check(
                            text->key, rect->CanvasRect(),
                            static_cast<int>(std::lround(text->DrawnFontSize(*rect->GetCanvas()))),
                            text->Owner().Path());
                    for (const std::string& key : instructions)
                        check(key, instructionBox->CanvasRect(),
                              static_cast<int>(
                                  std::lround(static_cast<float>(instructionSize) * scale)),
                              "the instruction");
                }
            world.engine().Service<PlayerSettings>().Set(PlayerSetting::TextSize, 100.0f);
            ASSERT_TRUE(strings.SetLanguage(StringTable::kBaseLanguage));
        }
}
