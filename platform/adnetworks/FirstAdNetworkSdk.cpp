/*
 * Carries out the first network's SDK calls on the AdNetworkSimulation of the current engine. Each
 * ad object creates one simulated advert in its constructor and keeps the id for its later calls.
 * The game attaches handlers, calls LoadAd and, for a full-screen advert, calls Show once
 * OnAdLoaded has been raised. Load and Play give the simulation callbacks that share the handler
 * lists instead of pointing at the ad object, so an answer can arrive after that object is gone.
 */
#include "platform/adnetworks/FirstAdNetworkSdk.h"

#include <algorithm>
#include <cmath>

#include "platform/adnetworks/AdNetworkSimulation.h"
#include "platform/scene/Engine.h"

namespace {

constexpr AdNetworkId kFirst = AdNetworkId::First;

AdNetworkSimulation& Sim() {
    return Engine::Current().Service<AdNetworkSimulation>();
}

AdAnchor AnchorOf(FirstAdNetworkSdk::AdPosition position) {
    using P = FirstAdNetworkSdk::AdPosition;
    switch (position) {
        case P::Top:
            return AdAnchor::TopCenter;
        case P::Bottom:
            return AdAnchor::BottomCenter;
        case P::TopLeft:
            return AdAnchor::TopLeft;
        case P::TopRight:
            return AdAnchor::TopRight;
        case P::BottomLeft:
            return AdAnchor::BottomLeft;
        case P::BottomRight:
            return AdAnchor::BottomRight;
        case P::Center:
            return AdAnchor::Center;
    }
    // Reached only by a value that matches no enumerator.
    return AdAnchor::BottomCenter;
}

// Text for the recorded call; a smart banner in portrait gives "fullx50", a standard one "320x50".
std::string SizeText(const FirstAdNetworkSdk::AdSize& size) {
    return (size.width == 0 ? std::string("full") : std::to_string(size.width)) + "x" +
           std::to_string(size.height);
}

const FirstAdNetworkSdk::LoadAdError kNoFill{3, "No fill."};

// Shows full-screen advert `id`; every show is answered by `opened` or `failedToShow`.
void Play(AdNetworkSimulation& sim, int id, const std::string& unit, const char* operation,
          std::function<void()> opened,
          std::function<void(const FirstAdNetworkSdk::AdError&)> failed,
          std::function<void()> onReward, std::function<void()> closed) {
    // The returned callback holds copies of `failed` and the error, because it runs after Play has
    // returned.
    auto refuse = [failed](FirstAdNetworkSdk::AdError error) {
        return [failed, error] { failed(error); };
    };
    const AdView* v = sim.FindView(id);
    const bool loaded = v && v->state == AdViewState::Ready;
    const FirstAdNetworkSdk::AdError notReady{1, "The ad has not loaded or was already shown."};
    const FirstAdNetworkSdk::AdError busy{2, "Another full-screen ad is showing."};
    const FirstAdNetworkSdk::AdError player{3, "The ad failed to play."};
    // An advert that is not ready is refused as such even while another one is on screen. The
    // failure roll below is made only for a show that passes both tests.
    if (!loaded || sim.FullScreen()) {
        sim.Record(kFirst, operation, unit, "failed");
        sim.Post(0, 0.0, refuse(loaded ? busy : notReady));
        return;
    }
    if (sim.RollShowFailure(kFirst, v->format)) {
        sim.Record(kFirst, operation, unit, "failed");
        sim.Post(0, 0.0, refuse(player));
        return;
    }
    sim.Record(kFirst, operation, unit);
    // The screen was free at the test above; the second busy callback covers a refusal that the
    // simulation makes later. The last wrapper drops the skipped flag, since OnAdClosed takes no
    // arguments.
    sim.PlayFullScreen(id, std::move(opened), refuse(busy), std::move(onReward),
                       [closed](bool) { closed(); });
}

// Loads advert `id` and raises the view's loaded or failed event with the answer.
template <typename Ad>
void Load(AdNetworkSimulation& sim, int id, Ad& ad) {
    // A raiser keeps the handler list alive, not `ad`, so the ad object may be destroyed before
    // the answer. A handler attached after LoadAd but before the answer is still called.
    auto loaded = ad.OnAdLoaded.Raiser();
    auto failed = ad.OnAdFailedToLoad.Raiser();
    sim.StartLoad(id, [loaded, failed](bool filled) {
        if (filled)
            loaded();
        else
            failed(kNoFill);
    });
}

}  // namespace

FirstAdNetworkSdk::AdSize FirstAdNetworkSdk::AdSize::SmartBanner() {
    const AdDeviceScreen& s = Sim().Screen();
    // The height follows the orientation at the time of this call and stays as it is in the
    // returned value.
    return {Kind::Smart, 0, s.landscape ? 32 : 50};
}

// Our own rule for the adaptive height: a share of the width, within the
// heights that a banner strip may take.
FirstAdNetworkSdk::AdSize FirstAdNetworkSdk::AdSize::AnchoredAdaptive(int width) {
    const bool landscape = Sim().Screen().landscape;
    const double share = landscape ? 0.10 : 0.15;
    // In portrait a width of 400 gives 60, 320 gives 48 and is raised to 50, and 700 gives 105 and
    // is cut to 90. In landscape 400 gives 40. A negative width takes the lowest height and is
    // stored as 0.
    const int height =
        std::clamp(static_cast<int>(std::lround(width * share)), landscape ? 32 : 50, 90);
    return {Kind::AnchoredAdaptive, std::max(0, width), height};
}

void FirstAdNetworkSdk::Initialize(std::function<void()> onComplete) {
    AdNetworkSimulation& sim = Sim();
    sim.Record(kFirst, "Initialize", "");
    // An empty function is not posted, because calling it would throw.
    if (onComplete) sim.Post(0, 0.0, std::move(onComplete));
}

void FirstAdNetworkSdk::SetRequestConfiguration(const RequestConfiguration& configuration) {
    // Only the number of test devices is recorded; the ids themselves are not kept.
    Sim().Record(kFirst, "SetRequestConfiguration", "",
                 "testDevices=" + std::to_string(configuration.testDeviceIds.size()));
}

float FirstAdNetworkSdk::ScreenScale() {
    return Sim().Screen().scale;
}

float FirstAdNetworkSdk::SafeAreaWidth() {
    return Sim().Screen().safeAreaWidth;
}

int FirstAdNetworkSdk::ScreenWidthPixels() {
    return Sim().Screen().widthPixels;
}

// ---------------------------------------------------------------- banner view

FirstAdNetworkSdk::BannerView::BannerView(std::string adUnitId, AdSize size, AdPosition position)
    : sim(Sim()), unit(std::move(adUnitId)) {
    // Only the medium rectangle counts as a rectangle; smart and adaptive sizes are banners to the
    // simulation.
    const AdFormat format =
        size.kind == AdSize::Kind::MediumRectangle ? AdFormat::Rectangle : AdFormat::Banner;
    // `id` is declared before `unit` and so would be initialised first; it is set here, where
    // `unit` already holds the text.
    id = sim.CreateView(kFirst, format, unit, true);
    if (AdView* v = sim.FindView(id)) {
        v->anchor = AnchorOf(position);
        v->width = size.width;
        v->height = size.height;
    }
    sim.Record(kFirst, "BannerView.Create", unit, SizeText(size));
}

FirstAdNetworkSdk::BannerView::~BannerView() {
    // Runs after Destroy as well, then with the id of an advert that has already been removed.
    sim.Release(id);
}

void FirstAdNetworkSdk::BannerView::LoadAd(const AdRequest&) {
    sim.Record(kFirst, "BannerView.LoadAd", unit);
    Load(sim, id, *this);
}

void FirstAdNetworkSdk::BannerView::Show() {
    sim.Record(kFirst, "BannerView.Show", unit);
    sim.SetHidden(id, false);
}

void FirstAdNetworkSdk::BannerView::Hide() {
    sim.Record(kFirst, "BannerView.Hide", unit);
    sim.SetHidden(id, true);
}

void FirstAdNetworkSdk::BannerView::Destroy() {
    sim.Record(kFirst, "BannerView.Destroy", unit);
    sim.Remove(id);
}

// ---------------------------------------------------------------- interstitial

FirstAdNetworkSdk::InterstitialAd::InterstitialAd(std::string adUnitId)
    : sim(Sim()), unit(std::move(adUnitId)) {
    id = sim.CreateView(kFirst, AdFormat::Interstitial, unit, false);
    sim.Record(kFirst, "InterstitialAd.Create", unit);
}

FirstAdNetworkSdk::InterstitialAd::~InterstitialAd() {
    sim.Release(id);
}

void FirstAdNetworkSdk::InterstitialAd::LoadAd(const AdRequest&) {
    sim.Record(kFirst, "InterstitialAd.LoadAd", unit);
    Load(sim, id, *this);
}

void FirstAdNetworkSdk::InterstitialAd::Show() {
    // An interstitial earns nothing, so the reward callback is left empty.
    Play(sim, id, unit, "InterstitialAd.Show", OnAdOpened.Raiser(), OnAdFailedToShow.Raiser(),
         nullptr, OnAdClosed.Raiser());
}

void FirstAdNetworkSdk::InterstitialAd::Destroy() {
    sim.Record(kFirst, "InterstitialAd.Destroy", unit);
    sim.Remove(id);
}

// ---------------------------------------------------------------- rewarded

FirstAdNetworkSdk::RewardedAd::RewardedAd(std::string adUnitId)
    : sim(Sim()), unit(std::move(adUnitId)) {
    id = sim.CreateView(kFirst, AdFormat::Rewarded, unit, false);
    sim.Record(kFirst, "RewardedAd.Create", unit);
}

FirstAdNetworkSdk::RewardedAd::~RewardedAd() {
    sim.Release(id);
}

void FirstAdNetworkSdk::RewardedAd::LoadAd(const AdRequest&) {
    sim.Record(kFirst, "RewardedAd.LoadAd", unit);
    Load(sim, id, *this);
}

void FirstAdNetworkSdk::RewardedAd::Show() {
    // Captured by value below, so the reward can still be raised after this object is dropped. Its
    // type and amount are the same for every ad unit.
    auto earned = OnUserEarnedReward.Raiser();
    Play(
        sim, id, unit, "RewardedAd.Show", OnAdOpened.Raiser(), OnAdFailedToShow.Raiser(),
        [earned] {
            earned(Reward{"Reward", 1.0});
        },
        OnAdClosed.Raiser());
}
