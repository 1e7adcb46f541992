#pragma once
// A picture on a canvas: a colour (with alpha), an optional sprite, and for a
// filled image the share of it that is drawn, kept within 0..1.

#include <span>
#include <string>

#include "platform/core/Math.h"
#include "platform/ui/UIPointerTarget.h"

struct EnumName;
template <typename T>
class TypeBuilder;

enum class ImageType : int { Simple = 0, Filled = 1 };
enum class FillMethod : int { Horizontal = 0, Vertical = 1, Radial360 = 2 };
std::span<const EnumName> EnumNames(ImageType);
std::span<const EnumName> EnumNames(FillMethod);

class UIImage : public UIPointerTarget {
public:
    Color color = Color::White();
    std::string
        sprite;  // a sprite of the content's sprite folder, by name; empty: a plain rectangle
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    bool raycastTarget = true;

    bool TakesPointerHits() const override { return raycastTarget; }

    float FillAmount() const { return fillAmount; }
    // Values outside 0..1 are clamped; NaN reads as 0.
    void SetFillAmount(float value);

    void Validate(LoadContext& ctx, const std::string& jsonPath) const override;

    static void Reflect(TypeBuilder<UIImage>& t);

private:
    float fillAmount = 1.0f;
};
