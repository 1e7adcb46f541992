#pragma once
// The game's one point of contact for adverts: banner, medium rectangle,
// interstitials and rewarded videos from two networks, each behind an adapter
// (AdsImplement) on this same scene object. Per format a waterfall of adapters
// is asked in order until one loads; loaded interstitials and rewarded videos
// wait in ready queues. Banners, rectangles and interstitials are shown only
// while the display gate is open (master switch and ad start date);
// interstitials at least 15 s of game time apart. Rewarded videos are always
// allowed.
//
// The adapters report from the SDKs' callbacks, which the simulated networks
// deliver on the main loop one at a time; nothing here takes a lock.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ads/AdsImplement.h"
#include "platform/core/DateTime.h"
#include "platform/core/Routine.h"

template <typename T>
class TypeBuilder;

class AdsManager : public Component {
public:
    using AdsAction = std::function<void()>;

    static Ref<AdsManager> Instance;

    // The ad start date, authored.
    int days = 0;
    int month = 0;
    int years = 0;
    bool isSingleId = false;
    // Waterfalls, most preferred first; absent until the networks start.
    std::optional<std::vector<Ref<AdsImplement>>> interstitialImplements;
    int interstitialIndex = 0;
    std::vector<Ref<AdsImplement>> interstitialQueue;
    std::optional<std::vector<Ref<AdsImplement>>> rewardedImplements;
    int rewardedIndex = 0;
    std::vector<Ref<AdsImplement>> rewardedQueue;
    std::optional<std::vector<Ref<AdsImplement>>> bannerImplements;
    int bannerIndex = 0;
    Ref<AdsImplement> bannerReadyImplement;
    Ref<AdsImplement> rectangleImplement;
    AdsAction onRewardedCompleted;
    AdsAction onRewardedNotAvailable;
    bool canAdsShowOnRemote = true;
    DateTime currentDateTime;
    // Midnight of the start date; empty when the authored date is not a
    // calendar date, which keeps the gate closed.
    std::optional<DateTime> menualDate;
    float timeInterstitialShown = -1.0f;

    void Awake() override;
    void Start() override;
    void Validate(LoadContext& ctx, const std::string& jsonPath) const override;

    bool IsAdsDate() const;

    void ShowBanner();
    void HideBanner();
    void DestroyBanner();
    void ShowRectangle();
    void HideRectangle();
    void DestroyRectangle();
    void ShowInterstitial();
    void ShowRewarded(AdsAction rewardedCompleted, AdsAction rewardedNotAvailable);
    bool IsRewardedAvailable() const;

    // Reports of the adapters.
    void BannerLoaded(AdsImplement* implement);
    void BannerLoadFailed(AdsImplement* implement);
    void InterstitialLoaded(AdsImplement* implement);
    void InterstitialLoadFailed(AdsImplement* implement);
    void InterstitialCompleted();
    void RewardedLoaded(AdsImplement* implement);
    void RewardedFailed(AdsImplement* implement);
    void RewardedCompleted(AdsImplement* implement);
    void RewardedClosed(AdsImplement* implement);

    static void Reflect(TypeBuilder<AdsManager>& t);

private:
    using Waterfall = std::optional<std::vector<Ref<AdsImplement>>>;
    struct FormatQueries {
        bool (AdsImplement::*requested)();
        bool (AdsImplement::*loaded)();
        void (AdsImplement::*request)();
    };

    bool IsGateOpen() const { return canAdsShowOnRemote && IsAdsDate(); }
    void StartAdNetwork();
    void RequestBanner();
    void RequestInterstitial();
    void ShowInterstitialWorker();
    void RequestRewarded();
    Routine InitializeAdNetworks();
    Routine StartRequestingAds();

    static void RequestFromTop(Waterfall& waterfall, int& index, const FormatQueries& format);
    static void MoveOnAfterFailure(Waterfall& waterfall, int& index, const FormatQueries& format);
    static void QueueLoaded(const Waterfall& waterfall, int index,
                            std::vector<Ref<AdsImplement>>& queue, AdsImplement* implement);
};
