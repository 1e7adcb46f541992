#include "platform/ui/UIText.h"

#include <array>

#include "platform/scene/PlayerSettings.h"
#include "platform/scene/TypeBuilder.h"

namespace {
constexpr std::array<EnumName, 3> kAlignments{{{"Left", 0}, {"Center", 1}, {"Right", 2}}};
}

std::span<const EnumName> EnumNames(TextAlignment) {
    return kAlignments;
}

float UIText::TextScale() {
    Engine* engine = Engine::TryCurrent();
    if (!engine) return 1.0f;
    return engine->Service<PlayerSettings>().Get(PlayerSetting::TextSize) / 100.0f;
}

void UIText::Validate(LoadContext& ctx, const std::string& jsonPath) const {
    if (fontSize <= 0 || fontSize > 1000)
        ctx.Error(jsonPath + "/fields/fontSize", "expected a font size in 1..1000");
    if (static_cast<int>(alignment) < 0 || static_cast<int>(alignment) > 2)
        ctx.Error(jsonPath + "/fields/alignment", "expected Left, Center or Right");
}

void UIText::Reflect(TypeBuilder<UIText>& t) {
    t.Field("text", &UIText::text)
        .Field("color", &UIText::color)
        .Field("fontSize", &UIText::fontSize)
        .Field("alignment", &UIText::alignment)
        .Field("raycastTarget", &UIText::raycastTarget)
        .Field("scalesWithTextSize", &UIText::scalesWithTextSize)
        .Op("SetText", &UIText::SetText);
}

VELMO_REGISTER_COMPONENT(UIText);
