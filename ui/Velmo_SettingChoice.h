#pragma once
// One choice of a player setting, on its button ("150 %" of the text size,
// "On" of the captions): a click stores the choice's value at once, and the
// button shows whether it is the chosen one by showing one of its two looks
// (`chosen` and `notChosen`: a filled and a plain face with their own labels,
// so the state reads by brightness and a tick, not by colour alone). Every
// choice of the same setting follows a change, wherever it came from.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/scene/Component.h"

class SceneObject;
template <typename T>
class TypeBuilder;

class Velmo_SettingChoice : public Component {
public:
    std::string setting;  // the setting's key ("TEXT_SIZE"), as GameSetting::Find knows it
    float value = 0.0f;
    Ref<SceneObject> chosen;
    Ref<SceneObject> notChosen;

    void Button_ChoiceClicked();
    bool IsChosen() const;

    void OnEnable() override;
    void Update() override;
    void Validate(LoadContext& ctx, const std::string& jsonPath) const override;

    static void Reflect(TypeBuilder<Velmo_SettingChoice>& t);

private:
    void Refresh();
    std::optional<uint64_t> shown;  // the settings' version shown
};
