#pragma once
// The levels, day by day. Each level's button shows its number and its best
// stars, or a lock while it cannot be started; each day's title names the day
// and, while it is closed, the stars that open it. A button that can be
// started selects its level and loads the gameplay scene half a second later,
// as Play does; Back returns to the screen beneath.
//
// Authored: one button object per level of the easy list, in its order, each
// with the children "Number", "Stars" and "Lock" (texts); one title per day.

#include <string>
#include <vector>

#include "platform/scene/Component.h"
#include "ui/VelmoScreen.h"

class SceneObject;
class UIText;
template <typename T>
class TypeBuilder;

class VelmoScreen_LevelSelect : public VelmoScreen {
public:
    std::vector<Ref<SceneObject>> levelButtons;
    std::vector<Ref<UIText>> dayTitles;
    Ref<UIText> text_totalStars;  // optional

    void OnEnable() override;
    // Writes every button and title from the stored progress.
    void Refresh();

    void Button_LevelClicked(int position);
    void Button_BackClicked();
    void LoadScene();

    void Validate(LoadContext& ctx, const std::string& jsonPath) const override;
    static void Reflect(TypeBuilder<VelmoScreen_LevelSelect>& t);
};
