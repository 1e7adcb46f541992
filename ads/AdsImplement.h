#pragma once
// The contract between the mediation manager (AdsManager) and one ad
// network's adapter. The base does nothing and has nothing loaded; an adapter
// overrides what its network supports. "Requested" means a load is under way,
// "loaded" that an advert of that format is ready to show.

#include "platform/scene/Component.h"

class AdsImplement : public Component {
public:
    virtual void InitializeAdNetwork() {}

    virtual void RequestBanner() {}
    virtual void DestroyBanner() {}
    virtual void ShowBanner() {}
    virtual void HideBanner() {}
    virtual bool IsBannerRequested() { return false; }
    virtual bool IsBannerLoaded() { return false; }

    virtual void RequestRectangle() {}
    virtual void DestroyRectangle() {}
    virtual void ShowRectangle() {}
    virtual void HideRectangle() {}

    virtual void RequestInterstitial() {}
    virtual void ShowInterstitial() {}
    virtual bool IsInterstitialRequested() { return false; }
    virtual bool IsInterstitialLoaded() { return false; }

    virtual void RequestRewarded() {}
    virtual void ShowRewarded() {}
    virtual bool IsRewardedRequested() { return false; }
    virtual bool IsRewardedLoaded() { return false; }
};
