#pragma once
// The controls page, opened from the settings screen: the look (sensitivity,
// invert, field of view), the desktop's full screen, and the keys and
// controller buttons of the game's actions. A key's button starts a capture
// (InputBindings): the next key pressed becomes the action's, a key another
// action has is refused, and the status line says which happened; Reset puts
// every key and button back. The page shows the bindings as they are at every
// frame, so a change from anywhere shows at once.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/input/InputBindings.h"
#include "ui/VelmoScreen_SettingsPage.h"

class SceneObject;
class UIText;
template <typename T>
class TypeBuilder;

class VelmoScreen_Controls : public VelmoScreen_SettingsPage {
public:
    // The label of each key action's button (Forward, Back, Left, Right, Use,
    // Pause) and of each controller action's (Use, Pause, Back).
    std::vector<Ref<UIText>> keyLabels;
    std::vector<Ref<UIText>> buttonLabels;
    Ref<UIText> status;
    // Shown only where the game runs in a window of the desktop.
    Ref<SceneObject> fullScreenRow;

    // The actions as the player reads them, in the order above, and the status lines.
    std::vector<std::string> keyActionNames{"Forward", "Back", "Left", "Right", "Use", "Pause"};
    std::vector<std::string> buttonActionNames{"Use", "Pause", "Back"};
    std::string pressKeyText = "Press a key for {action}. Esc cancels.";
    std::string pressButtonText = "Press a controller button for {action}. Esc cancels.";
    std::string takenText = "{key} is already used for {action}.";
    std::string keptText = "{key} is kept for full screen.";
    std::string boundText = "{action} is now {key}.";
    std::string resetText = "Keys and buttons are back to their defaults.";
    std::string waitingLabel = "…";

    void Button_KeyClicked(int action);
    void Button_ControllerButtonClicked(int action);
    void Button_ResetClicked();

    // How a key or a controller button is written on its button ("W", "Esc", "↑", "Start").
    static std::string KeyLabel(KeyCode key);
    static std::string ButtonLabel(GamepadButton button);

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void Validate(LoadContext& ctx, const std::string& jsonPath) const override;

    static void Reflect(TypeBuilder<VelmoScreen_Controls>& t);

private:
    void Refresh();
    void Say(const std::string& line);
    std::string KeyActionName(size_t i) const;
    std::string ButtonActionName(size_t i) const;
    uint64_t shown = ~uint64_t{0};
    int shownAwaited = -2;
};
