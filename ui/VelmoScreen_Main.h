#pragma once
// The main screen of the menu scene. Play shows the loading bar and the
// rectangle advert, selects the next level and loads the gameplay scene half
// a second later; the other buttons open the settings and privacy screens,
// quit, or open another game's store page, the level select or the shop. Play
// opens the level select instead when the next level opens a day that still
// waits for stars. Each activation restores the time scale and the audio, as
// the menu may be reached from a frozen game, and hides Exit where the platform
// cannot quit; each show asks for the banner and, once a day, offers the gift.

#include <string>

#include "platform/scene/Component.h"
#include "ui/VelmoScreen.h"

class SceneObject;
class UIImage;
template <typename T>
class TypeBuilder;

class VelmoScreen_Main : public VelmoScreen {
public:
    std::string titleName;
    Ref<SceneObject> vehicleParent;  // authored, unused: the menu shows no vehicle
    Ref<UIImage> image_LoadingBar;
    // Hidden where the platform cannot quit (a browser page); optional.
    Ref<SceneObject> exitButton;
    // The store page that the cross-promotion button opens; a setting of the scene.
    std::string crossPromoLink = "market://details?id=com.velmo.toyroom";

    void Show() override;

    void OnEnable() override;

    void Button_PlayClicked();
    void Button_LevelsClicked();
    void Button_ShopClicked();
    void LoadScene();
    void Button_SettingClicked();
    void Button_PrivacyPolicyClicked();
    void ExitButtonClick();
    void Button_CrossPromoClicked();
    void Button_DummyAddCoins();
    void SetVehicleSetting(SceneObject* currentVehicle);

    static constexpr int kDummyCoins = 100000;

    static void Reflect(TypeBuilder<VelmoScreen_Main>& t);

private:
    Ref<SceneObject> vehicle;  // unused, as vehicleParent
    bool canLaodNextScene = false;
    bool giftOffered = false;
};
