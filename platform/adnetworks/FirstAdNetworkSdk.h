#pragma once
// Our stand-in for the first ad network's SDK: the operations, size values and
// events that its adapter uses, backed by AdNetworkSimulation. Events are
// raised from the engine's main loop (see AdNetworkSimulation.h).
//
// A banner view shows itself as soon as it has loaded unless the game hides it.
// A full-screen advert answers every Show: opened once it is on screen, or
// failed to show (not loaded, another advert on screen, the player failed).
// Dropping an ad object without Destroy() leaves an advert that is on screen
// where it is (it still closes and raises its events); any other is abandoned.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/adnetworks/AdSdkEvent.h"

class AdNetworkSimulation;

class FirstAdNetworkSdk {
public:
    enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

    struct AdSize {
        enum class Kind { Standard, Smart, MediumRectangle, AnchoredAdaptive };
        Kind kind = Kind::Standard;
        int width = 320;  // dp; 0: the full width of the screen
        int height = 50;

        static AdSize Banner() { return {Kind::Standard, 320, 50}; }
        static AdSize SmartBanner();
        static AdSize MediumRectangle() { return {Kind::MediumRectangle, 300, 250}; }
        // The anchored adaptive banner for the current orientation and `width` dp.
        static AdSize AnchoredAdaptive(int width);
    };

    struct AdRequest {};  // no targeting options
    struct RequestConfiguration {
        std::vector<std::string> testDeviceIds;
    };
    struct LoadAdError {
        int code = 0;
        std::string message;
    };
    struct AdError {
        int code = 0;
        std::string message;
    };
    struct Reward {
        std::string type;
        double amount = 0.0;
    };

    static void Initialize(std::function<void()> onComplete);
    static void SetRequestConfiguration(const RequestConfiguration& configuration);
    static float ScreenScale();
    // The device's screen as the SDK reads it: the safe area's width in
    // pixels (0 when the platform reports none) and the whole width.
    static float SafeAreaWidth();
    static int ScreenWidthPixels();

    class BannerView {
    public:
        BannerView(std::string adUnitId, AdSize size, AdPosition position);
        ~BannerView();
        BannerView(const BannerView&) = delete;
        BannerView& operator=(const BannerView&) = delete;

        void LoadAd(const AdRequest& request);
        void Show();
        void Hide();
        void Destroy();
        // The simulated advert behind this view (AdNetworkSimulation::FindView).
        int AdvertId() const { return id; }

        AdSdkEvent<> OnAdLoaded;
        AdSdkEvent<const LoadAdError&> OnAdFailedToLoad;

    private:
        AdNetworkSimulation& sim;
        int id;
        std::string unit;
    };

    class InterstitialAd {
    public:
        explicit InterstitialAd(std::string adUnitId);
        ~InterstitialAd();
        InterstitialAd(const InterstitialAd&) = delete;
        InterstitialAd& operator=(const InterstitialAd&) = delete;

        void LoadAd(const AdRequest& request);
        // Plays a loaded advert: OnAdOpened once it is on screen, else OnAdFailedToShow.
        void Show();
        void Destroy();
        int AdvertId() const { return id; }

        AdSdkEvent<> OnAdLoaded;
        AdSdkEvent<const LoadAdError&> OnAdFailedToLoad;
        AdSdkEvent<> OnAdOpened;
        AdSdkEvent<const AdError&> OnAdFailedToShow;
        AdSdkEvent<> OnAdClosed;

    private:
        AdNetworkSimulation& sim;
        int id;
        std::string unit;
    };

    class RewardedAd {
    public:
        explicit RewardedAd(std::string adUnitId);
        ~RewardedAd();
        RewardedAd(const RewardedAd&) = delete;
        RewardedAd& operator=(const RewardedAd&) = delete;

        void LoadAd(const AdRequest& request);
        // As InterstitialAd::Show; the reward is raised when the video has played to its end.
        void Show();
        int AdvertId() const { return id; }

        AdSdkEvent<> OnAdLoaded;
        AdSdkEvent<const LoadAdError&> OnAdFailedToLoad;
        AdSdkEvent<> OnAdOpened;
        AdSdkEvent<const AdError&> OnAdFailedToShow;
        AdSdkEvent<const Reward&> OnUserEarnedReward;
        AdSdkEvent<> OnAdClosed;

    private:
        AdNetworkSimulation& sim;
        int id;
        std::string unit;
    };
};
