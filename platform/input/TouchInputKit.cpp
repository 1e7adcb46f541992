/*
 * Answers whether a key or a named button is held, by combining the engine's Input with a set of
 * virtual buttons kept here. GetButton looks in that set first, then at the mouse buttons and keys
 * bound to the name.
 */
#include "platform/input/TouchInputKit.h"

#include <algorithm>

TouchInputKit::TouchInputKit(Engine& engine) : input(engine.Service<Input>()) {
    // Aiming on the desktop is the right mouse button, as in most shooters.
    BindButton("Aim", MouseButton::Right);
}

TouchInputKit& TouchInputKit::Current() {
    return Engine::Current().Service<TouchInputKit>();
}

bool TouchInputKit::GetKey(KeyCode key) const {
    return input.GetKey(key);
}

bool TouchInputKit::GetKey(std::string_view keyName) const {
    const KeyCode key = KeyCodeFromName(keyName);
    return key != KeyCode::None && input.GetKey(key);
}

bool TouchInputKit::GetButton(std::string_view buttonName) const {
    const std::string name(buttonName);
    // A virtual press counts even for a name that has no binding.
    if (pressed.count(name)) return true;
    auto it = bindings.find(name);
    if (it == bindings.end()) return false;
    const Binding& b = it->second;
    return std::any_of(b.buttons.begin(), b.buttons.end(),
                       [this](MouseButton m) { return input.GetMouseButton(m); }) ||
           std::any_of(b.keys.begin(), b.keys.end(), [this](KeyCode k) { return input.GetKey(k); });
}

// A set holds each name once, so after two presses of the same name a single release lets it go.
void TouchInputKit::PressVirtualButton(std::string_view buttonName) {
    pressed.emplace(buttonName);
}

void TouchInputKit::ReleaseVirtualButton(std::string_view buttonName) {
    pressed.erase(std::string(buttonName));
}

void TouchInputKit::BindButton(std::string_view buttonName, MouseButton button) {
    // The first use of a name creates its binding; later calls add to it, and a repeated input is
    // dropped.
    std::vector<MouseButton>& list = bindings[std::string(buttonName)].buttons;
    if (std::find(list.begin(), list.end(), button) == list.end()) list.push_back(button);
}

void TouchInputKit::BindButton(std::string_view buttonName, KeyCode key) {
    std::vector<KeyCode>& list = bindings[std::string(buttonName)].keys;
    if (std::find(list.begin(), list.end(), key) == list.end()) list.push_back(key);
}
