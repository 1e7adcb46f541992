/*
 * Mediates between the game and the ad adapters: it requests loads in waterfall order, queues
 * adapters that have an advert ready and follows each full-screen show until it is answered. Awake
 * claims the shared Instance; Start sets the date gate and begins a chain of routines that
 * initialises the networks and then makes the first requests. A request begins at the top of a
 * format's list, and the adapters' reports either queue the adapter or move on to the next. A show
 * takes an adapter from its queue and opens a record, which an opened or failed report or a
 * timeout answers and a close removes.
 */
#include "ads/AdsManager.h"

#include <cstdio>
#include <typeinfo>

#include "ads/AdmobImplementation.h"
#include "ads/UnityAdsImplementation.h"
#include "platform/core/Debug.h"
#include "platform/scene/Application.h"
#include "platform/scene/CalendarClock.h"
#include "platform/scene/Engine.h"
#include "platform/scene/TypeBuilder.h"

Ref<AdsManager> AdsManager::Instance;

VELMO_REGISTER_COMPONENT(AdsManager);

namespace {

// Least game time in seconds from the start of one interstitial to the next.
constexpr float kInterstitialInterval = 15.0f;

// Adapters are told apart by their network, not by which component they are.
bool SameNetwork(const AdsImplement* a, const AdsImplement* b) {
    // On a dereferenced polymorphic pointer typeid gives the class of the actual object, so two
    // components of one adapter class count as the same network. A null pointer matches nothing,
    // not even another null.
    return a && b && typeid(*a) == typeid(*b);
}

// Returns null for an unset list, an index outside it or an adapter that is gone, so callers need
// one test. The index does run past the end: after both of two adapters have failed it is 2.
AdsImplement* At(const std::optional<std::vector<Ref<AdsImplement>>>& waterfall, int index) {
    if (!waterfall || index < 0 || index >= static_cast<int>(waterfall->size())) return nullptr;
    return (*waterfall)[static_cast<size_t>(index)].Get();
}

}  // namespace

// Validate writes the names days, month, years and showAnswerTimeout into its error paths, so a
// renamed field has to be changed there as well.
void AdsManager::Reflect(TypeBuilder<AdsManager>& t) {
    t.Field("days", &AdsManager::days)
        .Field("month", &AdsManager::month)
        .Field("years", &AdsManager::years)
        .Field("showAnswerTimeout", &AdsManager::showAnswerTimeout)
        .Op("ShowBanner", &AdsManager::ShowBanner)
        .Op("HideBanner", &AdsManager::HideBanner)
        .Op("DestroyBanner", &AdsManager::DestroyBanner)
        .Op("ShowRectangle", &AdsManager::ShowRectangle)
        .Op("HideRectangle", &AdsManager::HideRectangle)
        .Op("DestroyRectangle", &AdsManager::DestroyRectangle)
        .Op("ShowInterstitial", &AdsManager::ShowInterstitial)
        .Op("InterstitialCompleted", &AdsManager::InterstitialCompleted);
}

void AdsManager::Validate(LoadContext& ctx, const std::string& jsonPath) const {
    // Written as a negated range so that NaN, for which each comparison is false, is refused too.
    if (!(showAnswerTimeout > 0.0f && showAnswerTimeout <= 60.0f))
        ctx.Error(jsonPath + "/fields/showAnswerTimeout",
                  "expected the real seconds a shown advert may take to appear, above 0 and at "
                  "most 60, got " +
                      std::to_string(showAnswerTimeout));
    if (DateTime::IsValidDate(years, month, days)) return;
    const std::string date =
        std::to_string(years) + "-" + std::to_string(month) + "-" + std::to_string(days);
    // The day is the culprit left over when year and month are in range: day 30 of month 2 is
    // reported under days. With both year and month wrong, only the year is named.
    std::string field = "days";
    std::string why = "day " + std::to_string(days) + " is not in the month";
    if (years < 1 || years > 9999) {
        field = "years";
        why = "the year must be from 1 to 9999";
    } else if (month < 1 || month > 12) {
        field = "month";
        why = "the month must be from 1 to 12";
    }
    ctx.Error(jsonPath + "/fields/" + field,
              "the ad start date (years-month-days) " + date + " is not a calendar date: " + why);
}

// ---------------------------------------------------------------- start-up

void AdsManager::Awake() {
    // The first manager stays the shared one. A later one destroys its whole scene object,
    // adapters included, so that two managers do not run side by side.
    if (!Instance)
        Instance = this;
    else if (Instance.Get() != this)
        ::Destroy(&Owner());
    // Keeps the adapters and the queues with their loaded adverts across scene changes.
    DontDestroyOnLoad(Owner());
}

void AdsManager::Start() {
    isSingleId = true;
    canAdsShowOnRemote = true;
    // The clock is read once here, and the date gate compares with this stored value rather than
    // with the running time.
    currentDateTime = Engine::Current().Service<CalendarClock>().Now();
    if (DateTime::IsValidDate(years, month, days)) {
        menualDate = DateTime::Midnight(years, month, days);
    } else {
        // Content checks refuse such a date; one set from code must not stop
        // the start-up: the networks still start (rewarded videos work) and
        // the date gate stays closed.
        menualDate.reset();
        Debug::LogWarning(
            "AdsManager: the ad start date " + std::to_string(years) + "-" + std::to_string(month) +
            "-" + std::to_string(days) +
            " is not a calendar date; banners, rectangles and interstitials stay off");
    }
    StartRoutine(InitializeAdNetworks());
}

bool AdsManager::IsAdsDate() const {
    // Without a valid date the gate is closed. The comparison includes the start itself: for a
    // start on the 10th, 23:59 on the 9th is too early and midnight on the 10th is enough.
    return menualDate && *menualDate <= currentDateTime;
}

// The waits use real time, so a slowed or paused game does not delay them. With the further second
// in StartRequestingAds, the first request goes out about 1.5 seconds after Start.
Routine AdsManager::InitializeAdNetworks() {
    co_await WaitForSecondsRealtime(0.5);
    StartAdNetwork();
    co_await NextFrame();
}

void AdsManager::StartAdNetwork() {
    AdsImplement* first = GetComponent<AdmobImplementation>();
    AdsImplement* second = GetComponent<UnityAdsImplementation>();
    // A network missing from the scene object is left out rather than kept as
    // an empty place in the waterfall.
    auto build = [&](std::initializer_list<AdsImplement*> adapters) {
        std::vector<Ref<AdsImplement>> list;
        for (AdsImplement* a : adapters)
            if (a) list.emplace_back(a);
        return list;
    };
    // A list that is already set is kept, even an empty one. The order within a list is the
    // priority: the first adapter is asked first and the second only after it fails.
    if (!bannerImplements) bannerImplements = build({first});
    if (!rectangleImplement) rectangleImplement = first;
    if (!interstitialImplements) interstitialImplements = build({first, second});
    if (!rewardedImplements) rewardedImplements = build({first, second});

    // Each network is to be initialised once, however many formats use it. With both adapters
    // present the default lists and the rectangle name the first four times and the second twice,
    // yet only two calls are made.
    std::vector<AdsImplement*> networks;
    auto collect = [&networks](AdsImplement* a) {
        if (!a) return;
        for (AdsImplement* n : networks)
            if (SameNetwork(n, a)) return;
        networks.push_back(a);
    };
    // The three optionals have been filled by now, so they can be dereferenced without a test.
    for (const auto& a : *bannerImplements) collect(a.Get());
    collect(rectangleImplement.Get());
    for (const auto& a : *interstitialImplements) collect(a.Get());
    for (const auto& a : *rewardedImplements) collect(a.Get());
    for (AdsImplement* n : networks) n->InitializeAdNetwork();

    // Requests start only after each network has had its initialise call.
    StartRoutine(StartRequestingAds());
}

Routine AdsManager::StartRequestingAds() {
    co_await WaitForSecondsRealtime(1.0);
    // The gate holds back rectangle, banner and interstitial; rewarded videos are requested
    // whether or not it is open.
    if (IsGateOpen()) {
        if (rectangleImplement) rectangleImplement->RequestRectangle();
        RequestBanner();
        RequestInterstitial();
    }
    RequestRewarded();
}

// ---------------------------------------------------------------- waterfalls

void AdsManager::RequestFromTop(Waterfall& waterfall, int& index, const FormatQueries& format) {
    // FormatQueries carries the requested, loaded and request methods of one format, which lets
    // banner, interstitial and rewarded share this walk.
    if (!waterfall || waterfall->empty()) return;
    // The index names the network whose answer is awaited. It returns to the top even if the top
    // adapter is busy, as the answer to its running load is then the one that counts.
    index = 0;
    AdsImplement* top = At(waterfall, 0);
    if (top && !(top->*format.requested)() && !(top->*format.loaded)()) (top->*format.request)();
}

void AdsManager::MoveOnAfterFailure(Waterfall& waterfall, int& index, const FormatQueries& format) {
    // With two adapters, a failure at index 0 makes it 1 and the second is asked; a failure there
    // makes it 2, the loop finds nothing, and the format rests until a request starts from the top
    // again.
    ++index;
    if (!waterfall) return;
    // The index stays one past the failed network even when the walk skips
    // adapters that are busy or loaded.
    for (int i = index; i < static_cast<int>(waterfall->size()); ++i) {
        AdsImplement* a = At(waterfall, i);
        if (!a || (a->*format.requested)() || (a->*format.loaded)()) continue;
        (a->*format.request)();
        return;
    }
}

void AdsManager::QueueLoaded(const Waterfall& waterfall, int index,
                             std::vector<Ref<AdsImplement>>& queue, AdsImplement* implement) {
    // Only the network whose load is awaited may queue; a late answer of
    // another is dropped.
    if (!SameNetwork(At(waterfall, index), implement)) return;
    // The top network goes to the front so that it is shown first: a queue holding the second
    // becomes first, second when the first loads.
    if (SameNetwork(At(waterfall, 0), implement))
        queue.insert(queue.begin(), implement);
    else
        queue.emplace_back(implement);
}

// The gate is tested here as well, because ShowBanner also falls through to this call when the
// gate is closed.
void AdsManager::RequestBanner() {
    if (!IsGateOpen()) return;
    RequestFromTop(bannerImplements, bannerIndex,
                   {&AdsImplement::IsBannerRequested, &AdsImplement::IsBannerLoaded,
                    &AdsImplement::RequestBanner});
}

void AdsManager::RequestInterstitial() {
    RequestFromTop(interstitialImplements, interstitialIndex,
                   {&AdsImplement::IsInterstitialRequested, &AdsImplement::IsInterstitialLoaded,
                    &AdsImplement::RequestInterstitial});
}

void AdsManager::RequestRewarded() {
    RequestFromTop(rewardedImplements, rewardedIndex,
                   {&AdsImplement::IsRewardedRequested, &AdsImplement::IsRewardedLoaded,
                    &AdsImplement::RequestRewarded});
}

// ---------------------------------------------------------------- reports

void AdsManager::BannerLoaded(AdsImplement* implement) {
    // Banners are not queued: the adapter that loaded last is the one that show, hide and destroy
    // act on.
    bannerReadyImplement = implement;
}

void AdsManager::BannerLoadFailed(AdsImplement*) {
    MoveOnAfterFailure(bannerImplements, bannerIndex,
                       {&AdsImplement::IsBannerRequested, &AdsImplement::IsBannerLoaded,
                        &AdsImplement::RequestBanner});
}

void AdsManager::InterstitialLoaded(AdsImplement* implement) {
    QueueLoaded(interstitialImplements, interstitialIndex, interstitialQueue, implement);
}

void AdsManager::InterstitialLoadFailed(AdsImplement*) {
    MoveOnAfterFailure(interstitialImplements, interstitialIndex,
                       {&AdsImplement::IsInterstitialRequested, &AdsImplement::IsInterstitialLoaded,
                        &AdsImplement::RequestInterstitial});
}

void AdsManager::InterstitialCompleted() {
    EndFullScreen(FullScreenKind::Interstitial);
    RequestInterstitial();
}

void AdsManager::RewardedLoaded(AdsImplement* implement) {
    QueueLoaded(rewardedImplements, rewardedIndex, rewardedQueue, implement);
}

void AdsManager::RewardedFailed(AdsImplement*) {
    MoveOnAfterFailure(rewardedImplements, rewardedIndex,
                       {&AdsImplement::IsRewardedRequested, &AdsImplement::IsRewardedLoaded,
                        &AdsImplement::RequestRewarded});
}

void AdsManager::RewardedCompleted(AdsImplement*) {
    // The next load starts while the video is still open. The show itself is not ended here; that
    // is left to RewardedClosed.
    RequestRewarded();
    if (onRewardedCompleted) {
        // Taken out before the call, so that a reward which asks for the next
        // video keeps the callback it hands over.
        AdsAction reward = std::move(onRewardedCompleted);
        // Moving need not leave the source empty, and a leftover callback could grant the reward
        // again on a second report.
        onRewardedCompleted = nullptr;
        reward();
    }
}

void AdsManager::RewardedClosed(AdsImplement*) {
    EndFullScreen(FullScreenKind::Rewarded);
    // After a reward the top adapter is normally already loading and this does nothing; for a
    // video closed without one, it starts the next load.
    RequestRewarded();
}

// ---------------------------------------------------------------- full-screen shows

void AdsManager::BeginFullScreen(FullScreenKind kind, AdsImplement* implement) {
    FullScreenShow show;
    show.kind = kind;
    show.adapter = implement;
    // The number lets the timeout routine tell its own show from a later one.
    show.number = ++showsStarted;
    fullScreen = show;
    StartRoutine(AwaitShowAnswer(show.number));
}

Routine AdsManager::AwaitShowAnswer(int number) {
    co_await WaitForSecondsRealtime(showAnswerTimeout);
    // If show 1 has closed and show 2 is open when the wait for 1 ends, the numbers differ and the
    // routine leaves show 2 alone. A show that was opened or has failed is already answered.
    if (!fullScreen || fullScreen->number != number || fullScreen->opened || fullScreen->failed)
        co_return;
    char seconds[32];
    // The %g format prints a timeout of 5 as 5, where std::to_string would give 5.000000.
    std::snprintf(seconds, sizeof seconds, "%g", static_cast<double>(showAnswerTimeout));
    Debug::Log(std::string("AdsManager: the ") +
               (fullScreen->kind == FullScreenKind::Rewarded ? "rewarded video" : "interstitial") +
               " shown was neither on screen nor failed after " + seconds +
               " s; counted as failed");
    FullScreenFailed(true);
}

// A record must be open; both callers check that first. It is marked and not removed, so an advert
// that appears late can still be noted as opened.
void AdsManager::FullScreenFailed(bool timedOut) {
    // Set before anything else, so that a second failure report or the timeout returns early and
    // the not-available callback runs once for this show.
    fullScreen->failed = true;
    const FullScreenKind kind = fullScreen->kind;
    AdsImplement* adapter = fullScreen->adapter.Get();
    // An adapter that failed to show sends its format's failure itself; one
    // that said nothing is failed here, so that the waterfall goes on.
    if (timedOut) {
        if (kind == FullScreenKind::Interstitial)
            InterstitialLoadFailed(adapter);
        else
            RewardedFailed(adapter);
    }
    if (kind == FullScreenKind::Rewarded && onRewardedNotAvailable) onRewardedNotAvailable();
}

// Once the record is removed, a timeout routine still waiting finds nothing to fail.
void AdsManager::EndFullScreen(FullScreenKind kind) {
    // A close of the other format (a report twice, a stray one) ends nothing.
    if (fullScreen && fullScreen->kind == kind) fullScreen.reset();
}

void AdsManager::FullScreenShown(AdsImplement* implement) {
    // The comparison is by object, so another adapter's report cannot answer this show.
    if (!fullScreen || fullScreen->adapter.Get() != implement) return;
    // Even after its time was up: it is on screen now, and closes as usual.
    fullScreen->opened = true;
}

void AdsManager::FullScreenShowFailed(AdsImplement* implement) {
    if (!fullScreen || fullScreen->adapter.Get() != implement) return;
    // The first answer counts: a failure after the advert opened, or a second failure, changes
    // nothing.
    if (fullScreen->opened || fullScreen->failed) return;
    FullScreenFailed(false);
}

bool AdsManager::IsFullScreenAdShowing() const {
    // Awaited: shown and not yet answered.
    if (fullScreen && !fullScreen->opened && !fullScreen->failed) return true;
    // On screen as far as the platform can see, whoever showed it. An advert
    // said on screen that the platform no longer shows holds nothing.
    return Engine::Current().App().coveredByAdvert;
}

// ---------------------------------------------------------------- shows

void AdsManager::ShowBanner() {
    // Banner and rectangle exclude each other, so each show hides the other first.
    HideRectangle();
    // Without a ready banner this only starts a request. BannerLoaded merely records the adapter,
    // so the game has to call again to see the banner.
    if (bannerReadyImplement && IsGateOpen())
        bannerReadyImplement->ShowBanner();
    else
        RequestBanner();
}

void AdsManager::HideBanner() {
    // The gate is not asked: a banner can be hidden even when showing it is no longer allowed.
    if (bannerReadyImplement) bannerReadyImplement->HideBanner();
}

void AdsManager::DestroyBanner() {
    if (bannerReadyImplement) bannerReadyImplement->DestroyBanner();
}

void AdsManager::ShowRectangle() {
    HideBanner();
    if (rectangleImplement && IsGateOpen()) rectangleImplement->ShowRectangle();
}

void AdsManager::HideRectangle() {
    if (rectangleImplement) rectangleImplement->HideRectangle();
}

void AdsManager::DestroyRectangle() {
    if (rectangleImplement) rectangleImplement->DestroyRectangle();
}

void AdsManager::ShowInterstitial() {
    // An adapter destroyed since it was queued cannot show anything.
    std::erase_if(interstitialQueue, [](const Ref<AdsImplement>& a) { return !a; });
    // With nothing queued the call only starts a load; the advert is not shown when it arrives,
    // and the game has to ask again.
    if (interstitialQueue.empty()) {
        RequestInterstitial();
        return;
    }
    const float now = static_cast<float>(Time::GameTime());
    // A negative time skips the interval test. After a show at 100, a call at 114 is refused and
    // one at 115 goes through; a refused advert stays queued.
    if (timeInterstitialShown >= 0.0f && now - timeInterstitialShown < kInterstitialInterval)
        return;
    ShowInterstitialWorker();
}

void AdsManager::ShowInterstitialWorker() {
    // Tested before the queue is touched, so a closed gate does not use up a loaded advert.
    if (!IsGateOpen()) return;
    // Copied out because the erase below removes the element. The caller has made sure that the
    // queue is not empty.
    Ref<AdsImplement> next = interstitialQueue.front();
    interstitialQueue.erase(interstitialQueue.begin());
    if (next) {
        // The record has to be open before the adapter is called: one with nothing to show reports
        // its failure inside that call, and without a record the report would be ignored.
        BeginFullScreen(FullScreenKind::Interstitial, next.Get());
        next->ShowInterstitial();
    }
    timeInterstitialShown = static_cast<float>(Time::GameTime());
}

void AdsManager::ShowRewarded(AdsAction rewardedCompleted, AdsAction rewardedNotAvailable) {
    // Each call replaces the callbacks of the one before, even if no video can be shown.
    onRewardedCompleted = std::move(rewardedCompleted);
    onRewardedNotAvailable = std::move(rewardedNotAvailable);
    std::erase_if(rewardedQueue, [](const Ref<AdsImplement>& a) { return !a; });
    // Neither the gate nor the interstitial interval is asked here; a queued adapter is enough.
    if (!rewardedQueue.empty()) {
        Ref<AdsImplement> next = rewardedQueue.front();
        rewardedQueue.erase(rewardedQueue.begin());
        if (next) {
            BeginFullScreen(FullScreenKind::Rewarded, next.Get());
            next->ShowRewarded();
        }
        return;
    }
    // The load is for a later attempt; the game is told at once that there is no video now.
    RequestRewarded();
    if (onRewardedNotAvailable) onRewardedNotAvailable();
}

bool AdsManager::IsRewardedAvailable() const {
    // A load under way does not count: an adapter enters the queue when its load is reported and
    // leaves when a show takes it.
    return !rewardedQueue.empty();
}
