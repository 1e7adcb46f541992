/*
 * Keeps a number within a range and turns pointer positions into it. A press or drag goes from
 * window pixels to canvas pixels, then to a 0..1 fraction, and ends in SetValue. Each path that
 * stores a value passes it through Constrain and then refreshes the fill image; SetValue alone
 * invokes onValueChanged.
 */
#include "platform/ui/UISlider.h"

#include <cmath>

#include "platform/scene/SceneObject.h"
#include "platform/scene/TypeBuilder.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIRect.h"

// NaN becomes minValue, since a stored NaN would differ even from itself and make SetValue notify
// on each call. An inverted range collapses to minValue.
float UISlider::Constrain(float v) const {
    if (std::isnan(v)) v = minValue;
    v = Mathf::Clamp(v, minValue, std::max(minValue, maxValue));
    return wholeNumbers ? std::round(v) : v;
}

void UISlider::ShowFill() {
    if (UIImage* image = fill.Get()) image->SetFillAmount(NormalizedValue());
}

void UISlider::Awake() {
    value = Constrain(value);
    ShowFill();
}

void UISlider::SetValueWithoutNotify(float v) {
    value = Constrain(v);
    ShowFill();
}

// Compares what was stored, not what was asked for: with whole numbers at 3, setting 3.4 rounds
// back to 3 and stays silent.
void UISlider::SetValue(float v) {
    const float before = value;
    SetValueWithoutNotify(v);
    if (value != before) onValueChanged.Invoke(::Value(value));
}

float UISlider::NormalizedValue() const {
    const float range = maxValue - minValue;
    return range > 0.0f ? Mathf::Clamp01((value - minValue) / range) : 0.0f;
}

void UISlider::SetNormalizedValue(float t) {
    SetValue(minValue + (maxValue - minValue) * Mathf::Clamp01(t));
}

// Measures against the drawn rectangle, not HitBox, so a press in the side padding clamps to an
// end. With x 100 and width 200, canvas x 150 gives 0.25.
void UISlider::SetValueFromScreenPoint(Vector2 screenPixels) {
    const UIRect* rect = GetComponent<UIRect>();
    if (!rect) return;
    const Canvas* canvas = rect->GetCanvas();
    const Vector2 p = canvas ? canvas->ScreenToCanvas(screenPixels) : screenPixels;
    const UIRect::Box box = rect->CanvasRect();
    if (box.width <= 0.0f) return;
    SetNormalizedValue((p.x - box.x) / box.width);
}

UIRect::Box UISlider::HitBox(const UIRect::Box& drawn) const {
    return {drawn.x - hitPadding.x, drawn.y - hitPadding.y, drawn.width + 2 * hitPadding.x,
            drawn.height + 2 * hitPadding.y};
}

void UISlider::Validate(LoadContext& ctx, const std::string& jsonPath) const {
    if (hitPadding.x < 0.0f || hitPadding.y < 0.0f)
        ctx.Error(jsonPath + "/fields/hitPadding", "expected no negative padding");
    // The value is checked only when the range is ordered, as no value fits an inverted one.
    if (minValue > maxValue)
        ctx.Error(jsonPath + "/fields/minValue", "expected minValue no greater than maxValue");
    else if (value < minValue || value > maxValue)
        ctx.Error(jsonPath + "/fields/value", "expected a value within minValue..maxValue");
}

void UISlider::Reflect(TypeBuilder<UISlider>& t) {
    t.Field("minValue", &UISlider::minValue)
        .Field("maxValue", &UISlider::maxValue)
        .Field("wholeNumbers", &UISlider::wholeNumbers)
        .Field("interactable", &UISlider::interactable)
        .Field("value", &UISlider::value)
        .Field("onValueChanged", &UISlider::onValueChanged)
        .Field("fill", &UISlider::fill)
        .Field("hitPadding", &UISlider::hitPadding)
        .Op("SetValue", &UISlider::SetValue);
}

VELMO_REGISTER_COMPONENT(UISlider);
