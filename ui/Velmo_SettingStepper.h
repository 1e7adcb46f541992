#pragma once
// A player setting that goes in steps (the look sensitivity, the field of
// view): minus and plus buttons call Button_StepClicked with -1 or +1, the
// value is stored at once and held within the setting's range, and the text
// shows it through `format` ("{value}°"), whatever changed it.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/scene/Component.h"

class UIText;
template <typename T>
class TypeBuilder;

class Velmo_SettingStepper : public Component {
public:
    std::string setting;  // the setting's key ("FIELD_OF_VIEW")
    Ref<UIText> valueText;
    std::string format = "{value}";

    void Button_StepClicked(int steps);

    void OnEnable() override;
    void Update() override;
    void Validate(LoadContext& ctx, const std::string& jsonPath) const override;

    static void Reflect(TypeBuilder<Velmo_SettingStepper>& t);

private:
    void Refresh();
    std::optional<uint64_t> shown;
};
