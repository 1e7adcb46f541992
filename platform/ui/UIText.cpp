#include "platform/ui/UIText.h"

#include <array>

#include "platform/scene/TypeBuilder.h"
#include "platform/ui/Canvas.h"

namespace {
constexpr std::array<EnumName, 3> kAlignments{{{"Left", 0}, {"Center", 1}, {"Right", 2}}};
}

std::span<const EnumName> EnumNames(TextAlignment) {
    return kAlignments;
}

int UIText::FontSizeOn(const Canvas& canvas) const {
    return portraitFontSize > 0 && canvas.Portrait() ? portraitFontSize : fontSize;
}

void UIText::Validate(LoadContext& ctx, const std::string& jsonPath) const {
    if (fontSize <= 0 || fontSize > 1000)
        ctx.Error(jsonPath + "/fields/fontSize", "expected a font size in 1..1000");
    if (portraitFontSize < 0 || portraitFontSize > 1000)
        ctx.Error(jsonPath + "/fields/portraitFontSize",
                  "expected a font size in 1..1000, or 0 for the same as fontSize");
    if (static_cast<int>(alignment) < 0 || static_cast<int>(alignment) > 2)
        ctx.Error(jsonPath + "/fields/alignment", "expected Left, Center or Right");
}

void UIText::Reflect(TypeBuilder<UIText>& t) {
    t.Field("text", &UIText::text)
        .Field("color", &UIText::color)
        .Field("fontSize", &UIText::fontSize)
        .Field("portraitFontSize", &UIText::portraitFontSize)
        .Field("alignment", &UIText::alignment)
        .Field("raycastTarget", &UIText::raycastTarget)
        .Op("SetText", &UIText::SetText);
}

VELMO_REGISTER_COMPONENT(UIText);
