/*
 * Names the image's enum values for reflection, checks its authored fields, and limits fill
 * amounts set through the setter.
 */
#include "platform/ui/UIImage.h"

#include <array>
#include <cmath>

#include "platform/scene/TypeBuilder.h"

namespace {
// The numbers follow the enums in the header, and the upper bounds in Validate follow these
// tables, so a new value means changing all three.
constexpr std::array<EnumName, 2> kImageTypes{{{"Simple", 0}, {"Filled", 1}}};
constexpr std::array<EnumName, 3> kFillMethods{
    {{"Horizontal", 0}, {"Vertical", 1}, {"Radial360", 2}}};
}  // namespace

std::span<const EnumName> EnumNames(ImageType) {
    return kImageTypes;
}
std::span<const EnumName> EnumNames(FillMethod) {
    return kFillMethods;
}

void UIImage::SetFillAmount(float value) {
    // NaN has no order against 0 or 1, so it is tested for before the clamp. Otherwise 1.3 becomes
    // 1 and -0.2 becomes 0.
    fillAmount = std::isnan(value) ? 0.0f : Mathf::Clamp01(value);
}

void UIImage::Validate(LoadContext& ctx, const std::string& jsonPath) const {
    if (fillAmount < 0.0f || fillAmount > 1.0f)
        ctx.Error(jsonPath + "/fields/fillAmount", "expected a fill amount in 0..1");
    if (static_cast<int>(type) < 0 || static_cast<int>(type) > 1)
        ctx.Error(jsonPath + "/fields/type", "expected Simple or Filled");
    if (static_cast<int>(fillMethod) < 0 || static_cast<int>(fillMethod) > 2)
        ctx.Error(jsonPath + "/fields/fillMethod", "expected Horizontal, Vertical or Radial360");
}

void UIImage::Reflect(TypeBuilder<UIImage>& t) {
    t.Field("color", &UIImage::color)
        .Field("sprite", &UIImage::sprite)
        .Field("type", &UIImage::type)
        .Field("fillMethod", &UIImage::fillMethod)
        .Field("fillAmount", &UIImage::fillAmount)
        .Field("raycastTarget", &UIImage::raycastTarget)
        .Op("SetFillAmount", &UIImage::SetFillAmount);
}

VELMO_REGISTER_COMPONENT(UIImage);
