/*
 * Translates between the SDK and the AdsManager on the same scene object: requests and shows go
 * out to the SDK, and its callbacks come back as reports to the manager. Each format has a
 * requested and a loaded flag, which the manager reads through the Is... queries, so the order of
 * setting flags and sending reports matters throughout. InitializeAdNetwork has to run before the
 * first request, because it sets the placement names that loads, shows and callbacks use. The end
 * or failure of a show rewrites the video and interstitial flags together, whichever format was
 * shown.
 */
#include "ads/UnityAdsImplementation.h"

#include <span>

#include "ads/AdsManager.h"
#include "platform/core/Debug.h"
#include "platform/scene/TypeBuilder.h"

// The unnamed parameter only selects the overload for this enum type. The table is static so that
// the returned span stays valid after the call.
static std::span<const EnumName> EnumNames(SecondAdNetworkSdk::BannerPosition) {
    static const EnumName names[] = {{"TopLeft", 0},    {"TopCenter", 1},    {"TopRight", 2},
                                     {"BottomLeft", 3}, {"BottomCenter", 4}, {"BottomRight", 5},
                                     {"Center", 6}};
    return names;
}

VELMO_REGISTER_COMPONENT(UnityAdsImplementation);

void UnityAdsImplementation::Reflect(TypeBuilder<UnityAdsImplementation>& t) {
    using U = UnityAdsImplementation;
    // The placement names are fixed, not scene data.
    t.Field("ANDROIDID", &U::ANDROIDID)
        .Field("IOSID", &U::IOSID)
        .Field("_bannerPosition", &U::_bannerPosition)
        .Field("TEST_MODE", &U::TEST_MODE);
}

// Fits the manager's reports that take the adapter. InterstitialCompleted takes no argument, so
// OnUnityAdsDidFinish looks the manager up itself.
void UnityAdsImplementation::Report(void (AdsManager::*report)(AdsImplement*)) {
    if (AdsManager* manager = GetComponent<AdsManager>()) (manager->*report)(this);
}

void UnityAdsImplementation::InitializeAdNetwork() {
    Sdk::Initialize(ANDROIDID, TEST_MODE, this);
    // Replaces the defaults from the header: a request made before this would load "Interstitial"
    // instead of "Interstitial_Android".
    interstitialPlacementString = interstitialPlacementString_Android;
    rewardedVideoPlacementString = rewardedPlacementString_Android;
    bannerPlacementString = bannerPlacementString_Android;
}

void UnityAdsImplementation::OnInitializationComplete() {
    Debug::Log("Unity Ads initialization complete.");
}

void UnityAdsImplementation::OnInitializationFailed(Sdk::InitializationError error,
                                                    const std::string& message) {
    Debug::Log(std::string("Unity Ads Initialization Failed: ") + Sdk::Name(error) + " - " +
               message);
}

// ---------------------------------------------------------------- interstitial

void UnityAdsImplementation::RequestInterstitial() {
    if (interstitialRequested) return;
    Debug::Log("LOG - Unity - Interstitial Requested");
    // The ready report runs inside this call, and the flags below are set once it has returned.
    // The adapter therefore ends as requested and not loaded, and further requests stop at the
    // guard above until a show or its end clears the flag.
    OnUnityAdsReady(interstitialPlacementString);
    interstitialRequested = true;
    interstitialLoaded = false;
}

// Sorts by placement name and ignores a name that is neither of the two. The flags are set before
// the report, so a query the manager makes while handling it already sees the format as loaded.
void UnityAdsImplementation::OnUnityAdsReady(const std::string& placementId) {
    if (placementId == rewardedVideoPlacementString) {
        videoRequested = false;
        videoLoaded = true;
        Report(&AdsManager::RewardedLoaded);
    } else if (placementId == interstitialPlacementString) {
        Debug::Log("KQ LOG - Unity - Interstitial Loaded");
        interstitialRequested = false;
        interstitialLoaded = true;
        // The SDK's load is started before the manager hears of the interstitial, so a show made
        // in answer to the report comes after the load call.
        LoadAd();
        Report(&AdsManager::InterstitialLoaded);
    }
}

void UnityAdsImplementation::LoadAd() {
    Debug::Log("Loading Ad: " + interstitialPlacementString);
    Sdk::Load(interstitialPlacementString, this);
}

void UnityAdsImplementation::ShowInterstitial() {
    Debug::Log(" LOG - Unity - Interstitial Show");
    // Passing this adapter as listener is what brings the start, completion and failure of the
    // show back to the callbacks below. Clearing the flags afterwards lets the next
    // RequestInterstitial past its guard.
    Sdk::Show(interstitialPlacementString, this);
    interstitialRequested = false;
    interstitialLoaded = false;
}

void UnityAdsImplementation::OnUnityAdsAdLoaded(const std::string&) {
    // Log only: the flags and the manager's report were already dealt with in OnUnityAdsReady.
    Debug::Log("Unity Ads Loaded.");
}

void UnityAdsImplementation::OnUnityAdsFailedToLoad(const std::string& adUnitId,
                                                    Sdk::LoadError error,
                                                    const std::string& message) {
    Debug::Log("Error loading Ad Unit: " + adUnitId + " - " + Sdk::Name(error) + " - " + message);
}

// ---------------------------------------------------------------- shows

void UnityAdsImplementation::OnUnityAdsShowStart(const std::string&) {
    // Without this report the manager would count the show as failed once showAnswerTimeout had
    // run out.
    Report(&AdsManager::FullScreenShown);
}

void UnityAdsImplementation::OnUnityAdsShowClick(const std::string&) {}

void UnityAdsImplementation::OnUnityAdsDidStart(const std::string&) {}

// An ad unit other than the rewarded placement is treated as the interstitial. The placement is
// handed on under this adapter's own name for it, so the comparisons in OnUnityAdsDidFinish match.
void UnityAdsImplementation::OnUnityAdsShowComplete(const std::string& adUnitId,
                                                    Sdk::ShowCompletionState) {
    // Whether the viewer watched to the end is not looked at.
    if (adUnitId == rewardedVideoPlacementString)
        OnUnityAdsDidFinish(rewardedVideoPlacementString, Sdk::ShowResult::Finished);
    else
        OnUnityAdsDidFinish(interstitialPlacementString, Sdk::ShowResult::Finished);
}

void UnityAdsImplementation::OnUnityAdsDidFinish(const std::string& placementId,
                                                 Sdk::ShowResult result) {
    // The reward is reported while the flags still have their values from before the end of the
    // show.
    if (result == Sdk::ShowResult::Finished && placementId == rewardedVideoPlacementString)
        Report(&AdsManager::RewardedCompleted);
    videoRequested = false;
    videoLoaded = false;
    interstitialRequested = false;
    interstitialLoaded = false;
    if (placementId == interstitialPlacementString) {
        // Sent after the flags are cleared, so a RequestInterstitial made while the manager
        // handles it gets past its guard.
        if (AdsManager* manager = GetComponent<AdsManager>()) manager->InterstitialCompleted();
    }
}

void UnityAdsImplementation::OnUnityAdsShowFailure(const std::string& adUnitId,
                                                   Sdk::ShowError error,
                                                   const std::string& message) {
    // The format failure reports go out from here first, and only then the report that ends the
    // manager's wait for the show.
    OnUnityAdsDidError(message);
    Report(&AdsManager::FullScreenShowFailed);
    Debug::Log("Error showing Ad Unit " + adUnitId + ": " + Sdk::Name(error) + " - " + message);
}

void UnityAdsImplementation::OnUnityAdsDidError(const std::string&) {
    // The reports go first: the manager's walks still see the flags of before
    // the failure.
    Report(&AdsManager::RewardedFailed);
    // Both formats are reported as failed, because only the message arrives here and not the
    // placement it concerns.
    Report(&AdsManager::InterstitialLoadFailed);
    // Requested without loaded makes both formats look like pending requests, and
    // RequestInterstitial returns at its guard as long as that holds.
    videoRequested = true;
    videoLoaded = false;
    interstitialRequested = true;
    interstitialLoaded = false;
}

// ---------------------------------------------------------------- rewarded

void UnityAdsImplementation::RequestRewarded() {
    if (!videoRequested) videoRequested = true;
}

void UnityAdsImplementation::ShowRewarded() {
    Sdk::Show(rewardedVideoPlacementString);
    videoRequested = false;
    videoLoaded = false;
}

// ---------------------------------------------------------------- banner

void UnityAdsImplementation::RequestBanner() {
    // The position is set before the load, so the banner is loaded with its authored place already
    // known to the SDK.
    Sdk::Banner::SetPosition(_bannerPosition);
    LoadBanner();
    // Set after LoadBanner has returned, these overwrite the loaded state it left. The SDK's later
    // callback settles them in Banner_OnAdLoaded or Banner_OnAdFailedToLoad.
    bannerRequested = true;
    bannerLoaded = false;
    Debug::Log("LOG Unity - Banner Requested");
}

void UnityAdsImplementation::LoadBanner() {
    // The callbacks can arrive long after this method has returned, so they hold a Ref instead of
    // a bare this and test it before use. A callback whose component is gone is dropped.
    Ref<UnityAdsImplementation> self(this);
    Sdk::BannerLoadOptions options;
    options.loadCallback = [self] {
        if (self) self->OnBannerLoaded();
    };
    options.errorCallback = [self](const std::string& message) {
        if (self) self->OnBannerError(message);
    };
    Sdk::Banner::Load(bannerPlacementString, options);
    Debug::Log("LOG - Unity - Banner Loaded");
    bannerRequested = false;
    bannerLoaded = true;
    // Reported without waiting for the SDK. A load that succeeds reports again from
    // Banner_OnAdLoaded, so the manager can hear BannerLoaded twice for one request.
    Report(&AdsManager::BannerLoaded);
}

void UnityAdsImplementation::OnBannerLoaded() {
    Debug::Log("Banner loaded");
    Banner_OnAdLoaded();
}

void UnityAdsImplementation::Banner_OnAdLoaded() {
    Debug::Log("KQ LOG - Admob - Banner Loaded");
    bannerRequested = false;
    bannerLoaded = true;
    Report(&AdsManager::BannerLoaded);
}

void UnityAdsImplementation::OnBannerError(const std::string& message) {
    Banner_OnAdFailedToLoad();
    Debug::Log("Banner Error: " + message);
}

void UnityAdsImplementation::Banner_OnAdFailedToLoad() {
    Debug::Log("LOG - Unity - Banner Failed Loading");
    // Cleared before the report, the reverse of OnUnityAdsDidError: the manager already sees this
    // banner as neither requested nor loaded when it handles the failure.
    bannerRequested = false;
    bannerLoaded = false;
    Report(&AdsManager::BannerLoadFailed);
}

void UnityAdsImplementation::ShowBanner() {
    Sdk::Banner::Show(bannerPlacementString);
}

void UnityAdsImplementation::HideBanner() {
    Sdk::Banner::Hide(false);
}

void UnityAdsImplementation::DestroyBanner() {
    // Makes the same SDK call as HideBanner and leaves the banner flags alone, so IsBannerLoaded
    // answers as it did before.
    Sdk::Banner::Hide(false);
}
