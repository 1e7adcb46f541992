#pragma once
// A line or block of text on a canvas, in one colour. A text too wide for
// its rectangle wraps at spaces. `portraitFontSize` is its size while the
// canvas lays out in portrait (0: the same as in landscape).

#include <span>
#include <string>

#include "platform/core/Math.h"
#include "platform/ui/UIPointerTarget.h"

class Canvas;
struct EnumName;
template <typename T>
class TypeBuilder;

enum class TextAlignment : int { Left = 0, Center = 1, Right = 2 };
std::span<const EnumName> EnumNames(TextAlignment);

class UIText : public UIPointerTarget {
public:
    std::string text;
    Color color = Color::Black();
    int fontSize = 14;  // reference pixels
    int portraitFontSize = 0;
    TextAlignment alignment = TextAlignment::Center;
    bool raycastTarget = true;

    bool TakesPointerHits() const override { return raycastTarget; }

    void SetText(std::string value) { text = std::move(value); }
    // The size in reference pixels on `canvas` at its shape now.
    int FontSizeOn(const Canvas& canvas) const;

    void Validate(LoadContext& ctx, const std::string& jsonPath) const override;

    static void Reflect(TypeBuilder<UIText>& t);
};
