#pragma once
// The first ad network's adapter: banner (three size kinds), medium rectangle,
// interstitials and rewarded videos. It keeps a requested and a loaded flag per
// format, logs each step and reports loads, failures, closings and rewards to
// the AdsManager on its own scene object. Ad unit ids and positions are
// authored per build; only the Android set is used, on every platform.

#include <memory>
#include <string>

#include "ads/AdsImplement.h"
#include "platform/adnetworks/FirstAdNetworkSdk.h"

template <typename T>
class TypeBuilder;
class AdsManager;

class AdmobImplementation : public AdsImplement {
public:
    enum class BannerType { Normal = 0, Smart = 1, Adaptive = 2 };
    using AdPosition = FirstAdNetworkSdk::AdPosition;

    void Start() override;

    void RequestBanner() override;
    void DestroyBanner() override;
    void ShowBanner() override;
    void HideBanner() override;
    bool IsBannerRequested() override { return bannerRequested; }
    bool IsBannerLoaded() override { return bannerLoaded; }

    void RequestRectangle() override;
    void DestroyRectangle() override;
    void ShowRectangle() override;
    void HideRectangle() override;

    void RequestInterstitial() override;
    void ShowInterstitial() override;
    bool IsInterstitialRequested() override { return interstitialRequested; }
    bool IsInterstitialLoaded() override { return interstitialLoaded; }

    void RequestRewarded() override;
    void ShowRewarded() override;
    bool IsRewardedRequested() override { return rewardedRequested; }
    bool IsRewardedLoaded() override { return rewardedLoaded; }

    static void Reflect(TypeBuilder<AdmobImplementation>& t);

private:
    void Banner_OnAdLoaded();
    void Banner_OnAdFailedToLoad();
    void Rectangle_OnAdLoaded();
    void Rectangle_OnAdFailedToLoad();
    void OnInterstitialLoaded();
    void OnInterstitialFailedLoading();
    // `ad` tells which interstitial object raised the event: one that was
    // replaced while on screen still opens and closes, but its flags are gone.
    void OnInterstitialCompleted(int ad);
    void OnInterstitialOpened(int ad);
    void OnInterstitialFailedToShow(int ad);
    void OnRewardedVideoLoaded();
    void OnRewardedVideoOpened();
    void OnRewardedVideoFailedToShow();
    void OnRewardedVideoAdFailedToLoad();
    void OnRewardedVideoAdCompleted();
    void OnRewardedAdClosed();
    FirstAdNetworkSdk::AdRequest CreateAdRequest();
    // Calls `report` on the AdsManager of this scene object, if there is one.
    void Report(void (AdsManager::*report)(AdsImplement*));

    std::string appIdAndroid;
    std::string bannerIdAndroid;
    AdPosition bannerPositionAndroid = AdPosition::Bottom;
    BannerType bannerTypeAndroid = BannerType::Normal;
    std::string rectangleIdAndroid;
    AdPosition rectanglePositionAndroid = AdPosition::Bottom;
    std::string interstitialIdAndroid;
    std::string rewardedIdAndroid;
    std::string appIdIos;
    std::string bannerIdIos;
    AdPosition bannerPositionIos = AdPosition::Bottom;
    BannerType bannerTypeIos = BannerType::Normal;
    std::string rectangleIdIos;
    AdPosition rectanglePositionIos = AdPosition::Bottom;
    std::string interstitialIdIos;
    std::string rewardedIdIos;

    std::string bannerId;
    AdPosition bannerPosition = AdPosition::Bottom;
    BannerType bannerType = BannerType::Normal;
    std::string rectangleId;
    AdPosition rectanglePosition = AdPosition::Bottom;
    std::string interstitialId;
    std::string rewardedId;

    bool bannerRequested = false;
    bool bannerLoaded = false;
    bool interstitialRequested = false;
    bool interstitialLoaded = false;
    bool rewardedRequested = false;
    bool rewardedLoaded = false;
    int interstitialAd = 0;             // the number of the interstitial object the flags are of
    bool interstitialOnScreen = false;  // that object is on screen

    std::unique_ptr<FirstAdNetworkSdk::BannerView> banner;
    std::unique_ptr<FirstAdNetworkSdk::BannerView> rectangle;
    std::unique_ptr<FirstAdNetworkSdk::InterstitialAd> interstitial;
    std::unique_ptr<FirstAdNetworkSdk::RewardedAd> rewarded;
};
