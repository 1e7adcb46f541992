#pragma once
// The rating prompt: the player picks a number of stars; Submit with more
// than three opens the game's own store page, anything less (or Not now) only
// closes the prompt. The chosen count and the store identifier last as long
// as the scene, also while the prompt is closed.

#include <string>
#include <vector>

#include "platform/scene/Component.h"
#include "ui/VelmoScreen.h"

class UIImage;
class UIButton;
template <typename T>
class TypeBuilder;

class VelmoScreen_RatingPopUp : public VelmoScreen {
public:
    static constexpr const char* kStoreLinkPrefix = "market://details?id=";

    std::vector<Ref<UIImage>> stars;  // first star first
    std::string starEmpty;
    std::string starFull;
    // Not interactable from each Show until a star is chosen: a rating needs a star (authored,
    // optional).
    Ref<UIButton> button_submit;

    // Sets the identifier whose store page a high rating opens and empties the stars.
    using VelmoScreen::Show;
    void Show(const std::string& pbundleID);
    void Clear();
    // `starNumber`: 1-based, as each star button passes it.
    void Button_StarClicked(int starNumber);
    void Button_NotNowClicked();
    void Button_SubmitClicked();


    static void Reflect(TypeBuilder<VelmoScreen_RatingPopUp>& t);

private:
    int starsGiven = 0;
    std::string bundleID;
};
