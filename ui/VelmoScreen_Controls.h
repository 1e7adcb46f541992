#pragma once
// The controls page, opened from the settings screen: the look (sensitivity,
// invert, field of view), the desktop's full screen, and the keys and
// controller buttons of the game's actions. A key's button starts a capture
// (InputBindings): the next key pressed becomes the action's, a key another
// action has is refused, and the status line says which happened; Reset puts
// every key and button back. The page shows the bindings as they are at every
// frame, so a change from anywhere shows at once. Upright on a phone the look,
// the keyboard and the controller are three parts stepped through (see
// VelmoScreen_SettingsPage); stepping away from a key that waits gives it up.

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

    // The actions as the player reads them, in the order above, and the status
    // lines: string table keys ({action} and {key} are filled in).
    std::vector<std::string> keyActionNames{"controls.forward", "controls.backward",
                                            "controls.left",    "controls.right",
                                            "controls.use",     "controls.pause"};
    std::vector<std::string> buttonActionNames{"controls.use", "controls.pause", "controls.back"};
    std::string pressKeyText = "controls.press_key";
    std::string pressButtonText = "controls.press_button";
    std::string takenText = "controls.taken";
    std::string keptText = "controls.kept";
    std::string boundText = "controls.bound";
    std::string resetText = "controls.reset_done";
    std::string waitingLabel = "…";  // shown as written

    void Button_KeyClicked(int action);
    void Button_ControllerButtonClicked(int action);
    void Button_ResetClicked();

    // How a key or a controller button is written on its button ("W", "Esc", "↑", "Start"),
    // in the language in force.
    static std::string KeyLabel(KeyCode key);
    static std::string ButtonLabel(GamepadButton button);

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void Validate(LoadContext& ctx, const std::string& jsonPath) const override;

    static void Reflect(TypeBuilder<VelmoScreen_Controls>& t);

protected:
    bool MayShow(const SceneObject& object) const override;
    void PageChanged() override;

private:
    void Refresh();
    void Say(const std::string& line);
    std::string KeyActionName(size_t i) const;
    std::string ButtonActionName(size_t i) const;
    uint64_t shown = ~uint64_t{0};
    int shownAwaited = -2;
};
