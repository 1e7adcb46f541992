#pragma once
// A line or block of text on a canvas, in one colour. A text too wide for
// its rectangle wraps at spaces. `portraitFontSize` is its size while the
// canvas lays out in portrait (0: the same as in landscape). With a `key` it
// shows that key's text from the string table, in the language in force, read
// when it is enabled and again whenever the language changes; `text` then
// holds what it shows. SetText puts a text of the code's own in its place and
// lets the key go; SetKey takes one up again.
// It is drawn at its own size times the player's text size
// (PlayerSetting::TextSize), so every screen's layout must leave its texts
// room for the largest. A glyph that stands for a picture (a star, a coin,
// the gear, the logo's word) is not text to read and keeps its size
// (`scalesWithTextSize` off).

#include <span>
#include <string>

#include "platform/core/Math.h"
#include "platform/scene/StringTable.h"
#include "platform/ui/UIPointerTarget.h"

class Canvas;
struct EnumName;
template <typename T>
class TypeBuilder;

enum class TextAlignment : int { Left = 0, Center = 1, Right = 2 };
// The unnamed argument only selects this overload by its type, so any TextAlignment value returns
// the same table.
std::span<const EnumName> EnumNames(TextAlignment);

class UIText : public UIPointerTarget, private StringTable::Listener {
public:
    std::string text;
    std::string key;  // of the string table; empty: `text` is shown as it is
    Color color = Color::Black();
    int fontSize = 14;  // reference pixels
    int portraitFontSize = 0;
    TextAlignment alignment = TextAlignment::Center;
    bool raycastTarget = true;
    bool scalesWithTextSize = true;

    bool TakesPointerHits() const override { return raycastTarget; }

    void SetText(std::string value);
    void SetKey(std::string value);
    // The size in reference pixels on `canvas` at its shape now.
    int FontSizeOn(const Canvas& canvas) const;

    void OnEnable() override;
    void OnDisable() override;

    // Reference pixels the text is drawn at on `canvas`: its size for the
    // canvas's shape times TextScale() (when it scales).
    float DrawnFontSize(const Canvas& canvas) const {
        return static_cast<float>(FontSizeOn(canvas)) * (scalesWithTextSize ? TextScale() : 1.0f);
    }
    // The player's text size as a factor (1, 1.25, 1.5); 1 without an engine.
    static float TextScale();

    void Validate(LoadContext& ctx, const std::string& jsonPath) const override;

    static void Reflect(TypeBuilder<UIText>& t);

private:
    void OnLanguageChanged() override;
    void Resolve();
    bool listening = false;
};
