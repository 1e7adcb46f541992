#pragma once
// A short note on screen when a link (privacy policy, more games, the toy
// room, the store page) could not be opened: its panel shows for `seconds` of
// real time each time Application::FailedLinks() grows. It lives with the
// app-wide managers across scene loads; a later copy removes itself.

#include "platform/scene/Component.h"

class SceneObject;
template <typename T>
class TypeBuilder;

class Velmo_LinkToast : public Component {
public:
    static Ref<Velmo_LinkToast> Instance;

    Ref<SceneObject> panel;  // holds the text, "Could not open the link" (authored)
    float seconds = 2.5f;

    void Awake() override;
    void Update() override;
    void Validate(LoadContext& ctx, const std::string& jsonPath) const override;

    static void Reflect(TypeBuilder<Velmo_LinkToast>& t);

private:
    int seenFailures = 0;
    double hideAt = -1;
};
