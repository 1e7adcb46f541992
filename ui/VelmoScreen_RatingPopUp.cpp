/*
 * Keeps a star choice and a store identifier between the prompt's clicks. Show sets the identifier
 * and locks Submit, Button_StarClicked stores the count and unlocks it, and Button_SubmitClicked
 * reads both.
 */
#include "ui/VelmoScreen_RatingPopUp.h"

#include "platform/scene/Application.h"
#include "platform/scene/TypeBuilder.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImage.h"
#include "ui/Velmo_GUIManager.h"

void VelmoScreen_RatingPopUp::Show(const std::string& pbundleID) {
    bundleID = pbundleID;
    Clear();
    if (UIButton* submit = button_submit.Get()) submit->interactable = false;
}

void VelmoScreen_RatingPopUp::Clear() {
    // Only the pictures: an earlier choice still counts for Submit.
    for (const Ref<UIImage>& star : stars)
        if (star) star->sprite = starEmpty;
}

// Clears first so that a lower choice empties the rest: 5 then 2 leaves two full stars. A number
// above the list's size fills the whole list but is stored as given; 0 or less fills none and
// locks Submit.
void VelmoScreen_RatingPopUp::Button_StarClicked(int starNumber) {
    Clear();
    for (int i = 0; i < starNumber && i < static_cast<int>(stars.size()); ++i)
        if (UIImage* star = stars[static_cast<size_t>(i)].Get()) star->sprite = starFull;
    starsGiven = starNumber;
    if (UIButton* submit = button_submit.Get()) submit->interactable = starNumber > 0;
}

void VelmoScreen_RatingPopUp::Button_NotNowClicked() {
    if (Velmo_GUIManager* gui = Velmo_GUIManager::Instance.Get()) gui->Back();
}

void VelmoScreen_RatingPopUp::Button_SubmitClicked() {
    // Taken before Back too, for the same reason as the link.
    const int given = starsGiven;
    // Copied before Back: closing the prompt must not change what is opened.
    const std::string link = kStoreLinkPrefix + bundleID;
    if (Velmo_GUIManager* gui = Velmo_GUIManager::Instance.Get()) gui->Back();
    // 4 opens the store page; 3 just closes the prompt.
    if (given > 3) Application::OpenURL(link);
}

// starsGiven and bundleID are not registered; a click and Show set them at run time.
void VelmoScreen_RatingPopUp::Reflect(TypeBuilder<VelmoScreen_RatingPopUp>& t) {
    t.Inherit("VelmoScreen")
        .Field("stars", &VelmoScreen_RatingPopUp::stars)
        .Field("button_submit", &VelmoScreen_RatingPopUp::button_submit)
        .Field("starEmpty", &VelmoScreen_RatingPopUp::starEmpty)
        .Field("starFull", &VelmoScreen_RatingPopUp::starFull)
        .Op("Button_StarClicked", &VelmoScreen_RatingPopUp::Button_StarClicked)
        .Op("Button_NotNowClicked", &VelmoScreen_RatingPopUp::Button_NotNowClicked)
        .Op("Button_SubmitClicked", &VelmoScreen_RatingPopUp::Button_SubmitClicked);
}

VELMO_REGISTER_COMPONENT(VelmoScreen_RatingPopUp);
