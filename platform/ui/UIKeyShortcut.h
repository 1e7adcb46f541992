#pragma once
// A key that presses the button on its object, as a click on it would: only
// while the button can be clicked and nothing covers it (a pop-up over the
// HUD takes its pause key away). Esc on the pause button, say.

#include <string>

#include "platform/input/Input.h"
#include "platform/scene/Component.h"

template <typename T>
class TypeBuilder;

class UIKeyShortcut : public Component {
public:
    std::string key;  // a key name: "Escape", "P", "Space"...

    void Update() override;
    void Validate(LoadContext& ctx, const std::string& jsonPath) const override;

    static void Reflect(TypeBuilder<UIKeyShortcut>& t);

private:
    // The key's code, read from its name once and again only when the name changes:
    // a shortcut looks at its key every frame.
    std::string resolvedName;
    KeyCode resolved = KeyCode::None;
};
