#pragma once
// The second ad network's adapter: interstitials, rewarded videos and a banner
// (no medium rectangle). It is also the SDK's listener for initialisation,
// loads and shows. Its interstitial is reported ready in the same step in
// which it is requested, while the SDK loads in the background; its rewarded
// video is only ever marked requested, so rewarded videos come from the first
// network. The game id and test mode are authored per build.

#include <string>

#include "ads/AdsImplement.h"
#include "platform/adnetworks/SecondAdNetworkSdk.h"

template <typename T>
class TypeBuilder;
class AdsManager;

class UnityAdsImplementation : public AdsImplement,
                               public SecondAdNetworkSdk::InitializationListener,
                               public SecondAdNetworkSdk::LoadListener,
                               public SecondAdNetworkSdk::ShowListener {
public:
    using Sdk = SecondAdNetworkSdk;

    std::string ANDROIDID;
    std::string IOSID;
    Sdk::BannerPosition _bannerPosition = Sdk::BannerPosition::BottomCenter;
    std::string rewardedVideoPlacementString = "rewardedVideo";
    std::string interstitialPlacementString = "Interstitial";
    std::string bannerPlacementString = "banner";
    bool videoRequested = false;
    bool videoLoaded = false;
    bool bannerRequested = false;
    bool bannerLoaded = false;
    bool interstitialRequested = false;
    bool interstitialLoaded = false;
    bool TEST_MODE = false;
    const std::string interstitialPlacementString_Android = "Interstitial_Android";
    const std::string interstitialPlacementString_IOS = "Interstitial_iOS";
    const std::string rewardedPlacementString_Android = "Rewarded_Android";
    const std::string rewardedPlacementString_IOS = "Rewarded_iOS";
    const std::string bannerPlacementString_Android = "Banner_Android";
    const std::string bannerPlacementString_IOS = "Banner_iOS";

    void InitializeAdNetwork() override;

    void RequestBanner() override;
    void ShowBanner() override;
    void HideBanner() override;
    void DestroyBanner() override;
    bool IsBannerRequested() override { return bannerRequested; }
    bool IsBannerLoaded() override { return bannerLoaded; }

    void RequestInterstitial() override;
    void ShowInterstitial() override;
    bool IsInterstitialRequested() override { return interstitialRequested; }
    bool IsInterstitialLoaded() override { return interstitialLoaded; }

    void RequestRewarded() override;
    void ShowRewarded() override;
    bool IsRewardedRequested() override { return videoRequested; }
    bool IsRewardedLoaded() override { return videoLoaded; }

    // SDK listener callbacks.
    void OnInitializationComplete() override;
    void OnInitializationFailed(Sdk::InitializationError error,
                                const std::string& message) override;
    void OnUnityAdsAdLoaded(const std::string& adUnitId) override;
    void OnUnityAdsFailedToLoad(const std::string& adUnitId, Sdk::LoadError error,
                                const std::string& message) override;
    void OnUnityAdsShowFailure(const std::string& adUnitId, Sdk::ShowError error,
                               const std::string& message) override;
    void OnUnityAdsShowStart(const std::string& adUnitId) override;
    void OnUnityAdsShowClick(const std::string& adUnitId) override;
    void OnUnityAdsShowComplete(const std::string& adUnitId,
                                Sdk::ShowCompletionState state) override;

    void LoadAd();
    void LoadBanner();
    void OnUnityAdsReady(const std::string& placementId);
    void OnUnityAdsDidFinish(const std::string& placementId, Sdk::ShowResult result);
    void OnUnityAdsDidError(const std::string& message);
    void OnUnityAdsDidStart(const std::string& placementId);

    static void Reflect(TypeBuilder<UnityAdsImplementation>& t);

private:
    void OnBannerLoaded();
    void Banner_OnAdLoaded();
    void OnBannerError(const std::string& message);
    void Banner_OnAdFailedToLoad();
    // Calls `report` on the AdsManager of this scene object, if there is one.
    void Report(void (AdsManager::*report)(AdsImplement*));
};
