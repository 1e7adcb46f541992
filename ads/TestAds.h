#pragma once
// The advert debug panel: its buttons (in scene data) call these operations,
// which go straight to AdsManager.Instance. An optional text shows what the
// manager holds, so a tester can see a load arrive before pressing Show.

#include <string>

#include "platform/scene/Component.h"

template <typename T>
class TypeBuilder;
class UIText;
class AdsManager;

class TestAds : public Component {
public:
    Ref<UIText> statusText;

    void Update() override;

    void Button_ShowBanner();
    void Button_HideBanner();
    void Button_ShowRectangle();
    void Button_HideRectangel();
    void Button_ShowInterstitial();
    void Button_ShowUnityInterstitial();
    void Button_ShowRewarded();

    // "Interstitials ready: 1 | Rewarded ready: 0 | Banner: loaded | Gate: open"
    static std::string Describe(const AdsManager& manager);

    static void Reflect(TypeBuilder<TestAds>& t);
};
