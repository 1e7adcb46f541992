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
    return AdAnchor::BottomCenter;
}

std::string SizeText(const FirstAdNetworkSdk::AdSize& size) {
    return (size.width == 0 ? std::string("full") : std::to_string(size.width)) + "x" +
           std::to_string(size.height);
}

const FirstAdNetworkSdk::LoadAdError kNoFill{3, "No fill."};

// Loads advert `id` and raises the view's loaded or failed event with the answer.
template <typename Ad>
void Load(AdNetworkSimulation& sim, int id, Ad& ad) {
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
    return {Kind::Smart, 0, s.landscape ? 32 : 50};
}

// Our own rule for the adaptive height: a share of the width, within the
// heights that a banner strip may take.
FirstAdNetworkSdk::AdSize FirstAdNetworkSdk::AdSize::AnchoredAdaptive(int width) {
    const bool landscape = Sim().Screen().landscape;
    const double share = landscape ? 0.10 : 0.15;
    const int height =
        std::clamp(static_cast<int>(std::lround(width * share)), landscape ? 32 : 50, 90);
    return {Kind::AnchoredAdaptive, std::max(0, width), height};
}

void FirstAdNetworkSdk::Initialize(std::function<void()> onComplete) {
    AdNetworkSimulation& sim = Sim();
    sim.Record(kFirst, "Initialize", "");
    if (onComplete) sim.Post(0, 0.0, std::move(onComplete));
}

void FirstAdNetworkSdk::SetRequestConfiguration(const RequestConfiguration& configuration) {
    Sim().Record(kFirst, "SetRequestConfiguration", "",
                 "testDevices=" + std::to_string(configuration.testDeviceIds.size()));
}

float FirstAdNetworkSdk::ScreenScale() {
    return Sim().Screen().scale;
}

// ---------------------------------------------------------------- banner view

FirstAdNetworkSdk::BannerView::BannerView(std::string adUnitId, AdSize size, AdPosition position)
    : sim(Sim()), unit(std::move(adUnitId)) {
    const AdFormat format =
        size.kind == AdSize::Kind::MediumRectangle ? AdFormat::Rectangle : AdFormat::Banner;
    id = sim.CreateView(kFirst, format, unit, true);
    if (AdView* v = sim.FindView(id)) {
        v->anchor = AnchorOf(position);
        v->width = size.width;
        v->height = size.height;
    }
    sim.Record(kFirst, "BannerView.Create", unit, SizeText(size));
}

FirstAdNetworkSdk::BannerView::~BannerView() {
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
    const AdView* v = sim.FindView(id);
    const bool ready = v && v->state == AdViewState::Ready && !sim.FullScreen();
    if (!ready || sim.RollShowFailure(kFirst, AdFormat::Interstitial)) {
        sim.Record(kFirst, "InterstitialAd.Show", unit, "failed");
        return;
    }
    sim.Record(kFirst, "InterstitialAd.Show", unit);
    auto closed = OnAdClosed.Raiser();
    sim.StartFullScreen(id, nullptr, [closed](bool) { closed(); });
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
    const AdView* v = sim.FindView(id);
    const bool ready = v && v->state == AdViewState::Ready && !sim.FullScreen();
    if (!ready || sim.RollShowFailure(kFirst, AdFormat::Rewarded)) {
        sim.Record(kFirst, "RewardedAd.Show", unit, "failed");
        return;
    }
    sim.Record(kFirst, "RewardedAd.Show", unit);
    auto earned = OnUserEarnedReward.Raiser();
    auto closed = OnAdClosed.Raiser();
    sim.StartFullScreen(
        id,
        [earned] {
            earned(Reward{"Reward", 1.0});
        },
        [closed](bool) { closed(); });
}
