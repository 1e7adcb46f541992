#pragma once
// A horizontal slider over minValue..maxValue. A change of value invokes
// onValueChanged with the new value (calls authored without an argument get
// it). The optional fill image shows the value as its fill amount. A slider
// is drawn thinner than a finger: `hitPadding` (reference pixels on each side,
// across and along) widens where the pointer takes it.

#include "platform/core/Math.h"
#include "platform/core/Reflection.h"
#include "platform/scene/EventList.h"
#include "platform/ui/UIPointerTarget.h"

class UIImage;
template <typename T>
class TypeBuilder;

class UISlider : public UIPointerTarget {
public:
    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool wholeNumbers = false;
    bool interactable = true;
    EventList onValueChanged;
    Ref<UIImage> fill;
    Vector2 hitPadding;

    float Value() const { return value; }
    // Clamped to the range (and rounded with wholeNumbers); notifies when it changes.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float NormalizedValue() const;
    void SetNormalizedValue(float t);
    // Where a pointer at this point of the window puts the value (along the slider's width).
    void SetValueFromScreenPoint(Vector2 screenPixels);

    bool TakesPointerHits() const override { return true; }
    UIRect::Box HitBox(const UIRect::Box& drawn) const override;
    bool IsControl() const override { return true; }
    bool Interactable() const override { return interactable; }
    void PointerPressed(Vector2 screenPixels) override { SetValueFromScreenPoint(screenPixels); }
    void PointerDragged(Vector2 screenPixels) override { SetValueFromScreenPoint(screenPixels); }

    void Awake() override;
    void Validate(LoadContext& ctx, const std::string& jsonPath) const override;

    static void Reflect(TypeBuilder<UISlider>& t);

private:
    float Constrain(float v) const;
    void ShowFill();
    float value = 0.0f;
};
