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
// Every show of a full-screen advert is followed to its end: the adapter
// reports it on screen (then closed) or failed, and a show that has not
// appeared within `showAnswerTimeout` real seconds counts as failed, so the
// waterfall goes on and nobody waits for an advert that is not there. While
// one is awaited or on screen IsFullScreenAdShowing() is true: the level's
// clock stands still behind it.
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
    // Real seconds a show may take to appear before it counts as failed (authored).
    float showAnswerTimeout = 3.0f;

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
    // A full-screen advert has been shown and is awaited or on screen; false
    // once it closed or failed, or when the advert said on screen has gone.
    bool IsFullScreenAdShowing() const;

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
    // The adapter's full-screen advert is on screen / could not be shown.
    // A failed show also sends the format's failure report, which moves the
    // waterfall on; this one only ends the wait for it.
    void FullScreenShown(AdsImplement* implement);
    void FullScreenShowFailed(AdsImplement* implement);

    static void Reflect(TypeBuilder<AdsManager>& t);

private:
    using Waterfall = std::optional<std::vector<Ref<AdsImplement>>>;
    struct FormatQueries {
        bool (AdsImplement::*requested)();
        bool (AdsImplement::*loaded)();
        void (AdsImplement::*request)();
    };

    enum class FullScreenKind { Interstitial, Rewarded };
    // The last full-screen show, until it closes.
    struct FullScreenShow {
        FullScreenKind kind = FullScreenKind::Interstitial;
        Ref<AdsImplement> adapter;
        int number = 0;
        bool opened = false;  // on screen
        bool failed = false;  // failed or timed out before it was seen
    };

    bool IsGateOpen() const { return canAdsShowOnRemote && IsAdsDate(); }
    void BeginFullScreen(FullScreenKind kind, AdsImplement* implement);
    void EndFullScreen(FullScreenKind kind);
    void FullScreenFailed(bool timedOut);
    Routine AwaitShowAnswer(int number);
    void StartAdNetwork();
    void RequestBanner();
    void RequestInterstitial();
    void ShowInterstitialWorker();
    void RequestRewarded();
    Routine InitializeAdNetworks();
    Routine StartRequestingAds();

    static void RequestFromTop(Waterfall& waterfall, int& index, const FormatQueries& format);
    static void MoveOnAfterFailure(Waterfall& waterfall, int& index, const FormatQueries& format);
    std::optional<FullScreenShow> fullScreen;
    int showsStarted = 0;

    static void QueueLoaded(const Waterfall& waterfall, int index,
                            std::vector<Ref<AdsImplement>>& queue, AdsImplement* implement);
};
