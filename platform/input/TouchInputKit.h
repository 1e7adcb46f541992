#pragma once
// The touch-input kit: the queries that on-screen controls answer as well as
// the keyboard and mouse do. A named key is held; a named button is held when
// its on-screen (virtual) button is pressed or an input bound to it is held
// ("Aim" is bound to the right mouse button); the cursor's lock state and
// visibility. It reads the engine's Input and keeps the cursor state there,
// where the front end applies it.
//
//   TouchInputKit& kit = TouchInputKit::Current();
//   if (kit.GetKey(KeyCode::Escape)) ...;
//   if (kit.GetButton("Aim")) ...;
//   kit.SetCursorLockState(CursorLockMode::None);

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/input/Input.h"
#include "platform/scene/Engine.h"

class TouchInputKit final : public EngineService {
public:
    explicit TouchInputKit(Engine& engine);

    static TouchInputKit& Current();

    bool GetKey(KeyCode key) const;
    // By the key's name ("Escape", "space"); an unknown name is never held.
    bool GetKey(std::string_view keyName) const;
    bool GetButton(std::string_view buttonName) const;

    // On-screen buttons report their finger going down and up here.
    void PressVirtualButton(std::string_view buttonName);
    void ReleaseVirtualButton(std::string_view buttonName);
    // Physical inputs that also hold a named button.
    void BindButton(std::string_view buttonName, MouseButton button);
    void BindButton(std::string_view buttonName, KeyCode key);

    void SetCursorLockState(CursorLockMode mode) { input.Cursor().lockState = mode; }
    CursorLockMode CursorLockState() const { return input.Cursor().lockState; }
    void SetCursorVisible(bool visible) { input.Cursor().visible = visible; }
    bool CursorVisible() const { return input.Cursor().visible; }

private:
    struct Binding {
        std::vector<MouseButton> buttons;
        std::vector<KeyCode> keys;
    };
    Input& input;
    std::unordered_set<std::string> pressed;
    std::unordered_map<std::string, Binding> bindings;
};
