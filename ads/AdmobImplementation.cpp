/*
 * Puts the SDK objects of four advert formats behind the AdsImplement calls. Start copies the
 * authored ids and positions into the working fields, so it has to run before a request builds an
 * SDK object from them. A request creates the object, subscribes its events and starts the load;
 * the answers come back through the handlers. For banner, interstitial and rewarded video the load
 * handlers update the requested and loaded flags first and report second, because the AdsManager
 * reads those flags while it picks an adapter. The rectangle keeps no flags and reports nothing.
 */
#include "ads/AdmobImplementation.h"

#include <span>

#include "ads/AdsManager.h"
#include "platform/core/Debug.h"
#include "platform/scene/Engine.h"
#include "platform/scene/TypeBuilder.h"

using Sdk = FirstAdNetworkSdk;

// The argument only selects the overload by its type; its value is not read. The table is static
// because a span does not own its elements, and a local array would be gone on return.
static std::span<const EnumName> EnumNames(Sdk::AdPosition) {
    static const EnumName names[] = {{"Top", 0},      {"Bottom", 1},     {"TopLeft", 2},
                                     {"TopRight", 3}, {"BottomLeft", 4}, {"BottomRight", 5},
                                     {"Center", 6}};
    return names;
}

// The numbers repeat those of BannerType in the header, so a new kind has to be entered in both
// places.
static std::span<const EnumName> EnumNames(AdmobImplementation::BannerType) {
    static const EnumName names[] = {{"Normal", 0}, {"Smart", 1}, {"Adaptive", 2}};
    return names;
}

VELMO_REGISTER_COMPONENT(AdmobImplementation);

// Both platform sets are exposed, but the working copies and the flags are not: they are run-time
// state filled in by Start and the handlers.
void AdmobImplementation::Reflect(TypeBuilder<AdmobImplementation>& t) {
    using A = AdmobImplementation;
    t.Field("appIdAndroid", &A::appIdAndroid)
        .Field("bannerIdAndroid", &A::bannerIdAndroid)
        .Field("bannerPositionAndroid", &A::bannerPositionAndroid)
        .Field("bannerTypeAndroid", &A::bannerTypeAndroid)
        .Field("rectangleIdAndroid", &A::rectangleIdAndroid)
        .Field("rectanglePositionAndroid", &A::rectanglePositionAndroid)
        .Field("interstitialIdAndroid", &A::interstitialIdAndroid)
        .Field("rewardedIdAndroid", &A::rewardedIdAndroid)
        .Field("appIdIos", &A::appIdIos)
        .Field("bannerIdIos", &A::bannerIdIos)
        .Field("bannerPositionIos", &A::bannerPositionIos)
        .Field("bannerTypeIos", &A::bannerTypeIos)
        .Field("rectangleIdIos", &A::rectangleIdIos)
        .Field("rectanglePositionIos", &A::rectanglePositionIos)
        .Field("interstitialIdIos", &A::interstitialIdIos)
        .Field("rewardedIdIos", &A::rewardedIdIos);
}

// Requests read only the copies made here, so a change to an authored field after this point does
// not reach them.
void AdmobImplementation::Start() {
    bannerId = bannerIdAndroid;
    bannerPosition = bannerPositionAndroid;
    bannerType = bannerTypeAndroid;
    rectangleId = rectangleIdAndroid;
    rectanglePosition = rectanglePositionAndroid;
    interstitialId = interstitialIdAndroid;
    rewardedId = rewardedIdAndroid;
    // The callback is empty: no step in this class waits for the SDK to finish initialising.
    Sdk::Initialize([] {});
}

// Taking a member pointer lets the handlers share one lookup and one null check. The adapter
// passes itself along because the manager compares it with the one whose load or show it is
// waiting for.
void AdmobImplementation::Report(void (AdsManager::*report)(AdsImplement*)) {
    if (AdsManager* manager = GetComponent<AdsManager>()) (manager->*report)(this);
}

// The loads of all four formats get their request here, so a setting added to it would apply to
// each of them.
Sdk::AdRequest AdmobImplementation::CreateAdRequest() {
    Sdk::AdRequest request;
    Sdk::SetRequestConfiguration(Sdk::RequestConfiguration{});
    return request;
}

// ---------------------------------------------------------------- banner

void AdmobImplementation::RequestBanner() {
    Debug::Log("LOG - Admob - RequestBanner");
    // This is the size for Normal, and also for a value that is neither Smart nor Adaptive.
    Sdk::AdSize size = Sdk::AdSize::Banner();
    if (bannerType == BannerType::Smart) {
        size = Sdk::AdSize::SmartBanner();
    } else if (bannerType == BannerType::Adaptive) {
        // The safe area width is preferred; a width of 0 falls back to the full screen width.
        const float safeArea = Sdk::SafeAreaWidth();
        const float pixels =
            safeArea > 0.0f ? safeArea : static_cast<float>(Sdk::ScreenWidthPixels());
        // A platform that reports no scale must not turn the width into a division by zero.
        const float scale = Sdk::ScreenScale() > 0.0f ? Sdk::ScreenScale() : 1.0f;
        // The pixel width is divided by the scale and cut to a whole number: 1080 pixels at a
        // scale of 2.625 give 411.4, so 411 is passed.
        size = Sdk::AdSize::AnchoredAdaptive(static_cast<int>(pixels / scale));
    }
    banner = std::make_unique<Sdk::BannerView>(bannerId, size, bannerPosition);
    // The handlers hold a Ref instead of a bare pointer: it tests false once the component is
    // destroyed, so an event that arrives later is dropped.
    Ref<AdmobImplementation> self(this);
    banner->OnAdLoaded += [self] {
        if (self) self->Banner_OnAdLoaded();
    };
    banner->OnAdFailedToLoad += [self](const Sdk::LoadAdError&) {
        if (self) self->Banner_OnAdFailedToLoad();
    };
    // The load starts only after the handlers are attached, so that its answer cannot be missed.
    banner->LoadAd(CreateAdRequest());
    bannerRequested = true;
    bannerLoaded = false;
    Debug::Log("LOG Admob - Banner Requested");
}

void AdmobImplementation::Banner_OnAdLoaded() {
    // A fresh banner stays out of sight until the game asks for it.
    if (banner) banner->Hide();
    Debug::Log("LOG - Admob - Banner Loaded");
    bannerRequested = false;
    bannerLoaded = true;
    Report(&AdsManager::BannerLoaded);
}

// Both flags are down before the report, since the manager looks for the next adapter during that
// call and skips one that still says it is requested or loaded.
void AdmobImplementation::Banner_OnAdFailedToLoad() {
    Debug::Log("LOG - Admob - Banner Failed Loading");
    bannerRequested = false;
    bannerLoaded = false;
    Report(&AdsManager::BannerLoadFailed);
}

void AdmobImplementation::ShowBanner() {
    if (banner) banner->Show();
}

void AdmobImplementation::HideBanner() {
    if (banner) banner->Hide();
}

// The SDK object is told to destroy its view before the pointer to it is dropped. A second call
// finds no banner and returns.
void AdmobImplementation::DestroyBanner() {
    if (!banner) return;
    banner->Hide();
    banner->Destroy();
    banner.reset();
}

// ---------------------------------------------------------------- rectangle

void AdmobImplementation::RequestRectangle() {
    Debug::Log("LOG - Admob - Request Rectangle");
    // The size is fixed here, unlike the banner's, and no flag is set because the manager keeps
    // the rectangle outside its waterfalls.
    rectangle = std::make_unique<Sdk::BannerView>(rectangleId, Sdk::AdSize::MediumRectangle(),
                                                  rectanglePosition);
    Ref<AdmobImplementation> self(this);
    rectangle->OnAdLoaded += [self] {
        if (self) self->Rectangle_OnAdLoaded();
    };
    rectangle->OnAdFailedToLoad += [self](const Sdk::LoadAdError&) {
        if (self) self->Rectangle_OnAdFailedToLoad();
    };
    rectangle->LoadAd(CreateAdRequest());
    Debug::Log("LOG Admob - Rectangle Requested");
}

void AdmobImplementation::Rectangle_OnAdLoaded() {
    Debug::Log("LOG - Admob - Rectangle Loaded");
    // Like the banner, it stays hidden until ShowRectangle is called.
    if (rectangle) rectangle->Hide();
}

// A failure ends here: the manager holds a single rectangle adapter, so there is no next network
// to move on to.
void AdmobImplementation::Rectangle_OnAdFailedToLoad() {
    Debug::Log("LOG - Admob - Rectangle Failed Loading");
}

void AdmobImplementation::ShowRectangle() {
    if (rectangle) rectangle->Show();
}

void AdmobImplementation::HideRectangle() {
    if (rectangle) rectangle->Hide();
}

void AdmobImplementation::DestroyRectangle() {
    if (!rectangle) return;
    rectangle->Hide();
    rectangle->Destroy();
    rectangle.reset();
}

// ---------------------------------------------------------------- interstitial

void AdmobImplementation::RequestInterstitial() {
    Debug::Log("LOG Admob - RequestInterstitial");
    // A load already under way is left to finish, and its answer serves this call too.
    if (interstitialRequested) return;
    if (interstitial) {
        // One still on screen is let go, not destroyed: destroying it would take
        // it away unclosed, with the game waiting behind it for its close.
        if (!interstitialOnScreen) interstitial->Destroy();
        interstitial.reset();
    }
    interstitialOnScreen = false;
    // Each object gets its own number, which its handlers capture. If object 1 is on screen when
    // object 2 is created, the close of 1 arrives with ad 1 while interstitialAd is 2, so the
    // flags of 2 stay as they are.
    const int ad = ++interstitialAd;
    interstitial = std::make_unique<Sdk::InterstitialAd>(interstitialId);
    Ref<AdmobImplementation> self(this);
    // Load answers of a replaced object are ignored entirely. Its opened, closed and
    // failed-to-show events below are still passed on, because the manager may be following that
    // show.
    interstitial->OnAdLoaded += [self, ad] {
        if (self && self->interstitialAd == ad) self->OnInterstitialLoaded();
    };
    interstitial->OnAdClosed += [self, ad] {
        if (self) self->OnInterstitialCompleted(ad);
    };
    interstitial->OnAdFailedToLoad += [self, ad](const Sdk::LoadAdError&) {
        if (self && self->interstitialAd == ad) self->OnInterstitialFailedLoading();
    };
    interstitial->OnAdOpened += [self, ad] {
        if (self) self->OnInterstitialOpened(ad);
    };
    interstitial->OnAdFailedToShow += [self, ad](const Sdk::AdError&) {
        if (self) self->OnInterstitialFailedToShow(ad);
    };
    interstitial->LoadAd(CreateAdRequest());
    interstitialRequested = true;
    interstitialLoaded = false;
    Debug::Log("LOG Admob - Interstitial Requested");
}

void AdmobImplementation::OnInterstitialLoaded() {
    Debug::Log("LOG Admob - OnInterstitialLoaded");
    interstitialRequested = false;
    interstitialLoaded = true;
    Report(&AdsManager::InterstitialLoaded);
}

void AdmobImplementation::OnInterstitialFailedLoading() {
    Debug::Log("LOG Admob - OnInterstitialFailedLoading");
    // With the object gone, a later ShowInterstitial takes its other branch and reports the
    // failure at once.
    if (interstitial) {
        interstitial->Destroy();
        interstitial.reset();
    }
    interstitialRequested = false;
    interstitialLoaded = false;
    Report(&AdsManager::InterstitialLoadFailed);
}

void AdmobImplementation::ShowInterstitial() {
    Debug::Log("LOG Admob - ShowInterstitialAd");
    if (interstitial) {
        interstitial->Show();
    } else if (AdsManager* manager = GetComponent<AdsManager>()) {
        // Nothing to show: said at once rather than left to the manager's wait.
        manager->FullScreenShowFailed(this);
    }
    // A shown advert is used up. With both flags down the manager sees this adapter as idle and
    // can request the next one.
    interstitialRequested = false;
    interstitialLoaded = false;
}

void AdmobImplementation::OnInterstitialOpened(int ad) {
    Debug::Log("LOG Admob - OnInterstitialOpened");
    // RequestInterstitial reads this to choose between destroying the old object and letting it
    // go.
    if (ad == interstitialAd) interstitialOnScreen = true;
    Report(&AdsManager::FullScreenShown);
}

void AdmobImplementation::OnInterstitialFailedToShow(int ad) {
    Debug::Log("LOG Admob - OnInterstitialFailedToShow");
    if (ad == interstitialAd) {
        interstitialRequested = false;
        interstitialLoaded = false;
    }
    // Like a failed load: the waterfall goes on to the next network.
    Report(&AdsManager::InterstitialLoadFailed);
    // The report above moves the waterfall but does not touch the pending show; this one marks
    // that show as failed, so it no longer counts as awaited.
    Report(&AdsManager::FullScreenShowFailed);
}

void AdmobImplementation::OnInterstitialCompleted(int ad) {
    Debug::Log("LOG Admob - OnInterstitialCompleted");
    // The flags are cleared before the manager is told, because InterstitialCompleted requests the
    // next advert within the call. With interstitialOnScreen false, that request can destroy the
    // closed object.
    if (ad == interstitialAd) {
        interstitialRequested = false;
        interstitialLoaded = false;
        interstitialOnScreen = false;
    }
    // InterstitialCompleted takes no adapter, so it does not fit the signature Report expects.
    if (AdsManager* manager = GetComponent<AdsManager>()) manager->InterstitialCompleted();
}

// ---------------------------------------------------------------- rewarded

void AdmobImplementation::RequestRewarded() {
    Debug::Log("LOG Admob - RequestVideoAd");
    if (rewardedRequested) return;
    // The earlier video may still be on screen; it closes and reports as usual.
    rewarded = std::make_unique<Sdk::RewardedAd>(rewardedId);
    Ref<AdmobImplementation> self(this);
    rewarded->OnAdLoaded += [self] {
        if (self) self->OnRewardedVideoLoaded();
    };
    rewarded->OnAdFailedToLoad += [self](const Sdk::LoadAdError&) {
        if (self) self->OnRewardedVideoAdFailedToLoad();
    };
    // Earning the reward and closing the video are separate events: this one leads to the game's
    // reward callback, the close ends the manager's full-screen show.
    rewarded->OnUserEarnedReward += [self](const Sdk::Reward&) {
        if (self) self->OnRewardedVideoAdCompleted();
    };
    rewarded->OnAdClosed += [self] {
        if (self) self->OnRewardedAdClosed();
    };
    rewarded->OnAdOpened += [self] {
        if (self) self->OnRewardedVideoOpened();
    };
    rewarded->OnAdFailedToShow += [self](const Sdk::AdError&) {
        if (self) self->OnRewardedVideoFailedToShow();
    };
    rewarded->LoadAd(CreateAdRequest());
    rewardedRequested = true;
    rewardedLoaded = false;
    Debug::Log("LOG Admob - VideoAdRequested");
}

void AdmobImplementation::OnRewardedVideoLoaded() {
    Debug::Log("LOG Admob - OnRewardedVideoLoaded");
    rewardedRequested = false;
    rewardedLoaded = true;
    Report(&AdsManager::RewardedLoaded);
}

void AdmobImplementation::OnRewardedVideoAdFailedToLoad() {
    Debug::Log("LOG Admob - OnRewardedVideoAdFailedToLoad");
    rewardedRequested = false;
    rewardedLoaded = false;
    Report(&AdsManager::RewardedFailed);
}

void AdmobImplementation::ShowRewarded() {
    Debug::Log("LOG Admob - ShowVideoAd");
    if (rewarded)
        rewarded->Show();
    else if (AdsManager* manager = GetComponent<AdsManager>())
        manager->FullScreenShowFailed(this);
    // Lowered at the show, so that the manager can request the next video as soon as the reward is
    // earned, while this one is still open.
    rewardedRequested = false;
    rewardedLoaded = false;
}

void AdmobImplementation::OnRewardedVideoOpened() {
    Debug::Log("LOG Admob - OnRewardedVideoOpened");
    // Without this report the manager would count the video as failed once its waiting time is up.
    Report(&AdsManager::FullScreenShown);
}

void AdmobImplementation::OnRewardedVideoFailedToShow() {
    Debug::Log("LOG Admob - OnRewardedVideoFailedToShow");
    // Like a failed load: the waterfall goes on, and the game hears that no video came.
    Report(&AdsManager::RewardedFailed);
    // The game's not-available callback is run from this second report; the first one only moves
    // the waterfall.
    Report(&AdsManager::FullScreenShowFailed);
}

void AdmobImplementation::OnRewardedVideoAdCompleted() {
    Debug::Log("LOG Admob - OnRewardedVideoAdCompleted");
    Report(&AdsManager::RewardedCompleted);
}

// No flag is touched here: the reward may already have started the next load, and the flags then
// describe that video.
void AdmobImplementation::OnRewardedAdClosed() {
    Debug::Log("LOG Admob - OnRewardedVideoAdClosed");
    Report(&AdsManager::RewardedClosed);
}
