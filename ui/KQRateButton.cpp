/*
 * Forwards a click to whichever rate manager is registered, doing nothing without one, and
 * declares the rating pop-up as a screen the button needs.
 */
#include "ui/KQRateButton.h"

#include "platform/scene/TypeBuilder.h"
#include "ui/KQRateManager.h"
#include "ui/VelmoScreenName.h"

VELMO_REGISTER_COMPONENT(KQRateButton);

void KQRateButton::Reflect(TypeBuilder<KQRateButton>& t) {
    t.Op("Button_RateClicked", &KQRateButton::Button_RateClicked)
        .Needs(kScreenNeed, VelmoScreenNameText(VelmoScreenName::RatingPopUp));
}

void KQRateButton::Button_RateClicked() {
    if (KQRateManager* rate = KQRateManager::Instance.Get()) rate->RateGame();
}
