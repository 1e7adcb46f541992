#pragma once
// The buttons of the privacy screen (not a screen itself: it sits on the
// screen's object or under it). In consent mode it offers Accept; once the
// player has opened the privacy page from the menu or the settings, it offers
// Close instead for the rest of the run. In both modes the screen links to the
// policy itself and can be closed from its corner (scene data binds those).
// Leaving it leads on to the age check while that is due, and otherwise steps back.

#include <string>

#include "platform/scene/Component.h"

class UIButton;
template <typename T>
class TypeBuilder;

class VelmoScreen_PrivacyPolicy : public Component {
public:
    Ref<UIButton> button_Accept;
    Ref<UIButton> button_Close;
    std::string privacyPolicyLink;  // the policy's page (authored)

    void OnEnable() override;
    void Button_Back();
    // Opens the policy's page; the screen stays as it is (the player still accepts or closes).
    void Button_PrivacyPolicyLinkClicked();

    static void Reflect(TypeBuilder<VelmoScreen_PrivacyPolicy>& t);
};
