/*
 * Passes the button presses of a debug panel on to the shared AdsManager and writes what that
 * manager holds into a text on each update. Reflect publishes the text field and the button
 * operations under the names that scene data binds to. Each handler looks the manager up at the
 * moment of the press, so a press does nothing while there is none.
 */
#include "ads/TestAds.h"

#include "ads/AdsManager.h"
#include "platform/scene/TypeBuilder.h"
#include "platform/ui/UIText.h"

VELMO_REGISTER_COMPONENT(TestAds);

void TestAds::Reflect(TypeBuilder<TestAds>& t) {
    t.Field("statusText", &TestAds::statusText)
        .Op("Button_ShowBanner", &TestAds::Button_ShowBanner)
        .Op("Button_HideBanner", &TestAds::Button_HideBanner)
        .Op("Button_ShowRectangle", &TestAds::Button_ShowRectangle)
        .Op("Button_HideRectangel", &TestAds::Button_HideRectangel)
        .Op("Button_ShowInterstitial", &TestAds::Button_ShowInterstitial)
        .Op("Button_ShowUnityInterstitial", &TestAds::Button_ShowUnityInterstitial)
        .Op("Button_ShowRewarded", &TestAds::Button_ShowRewarded);
}

std::string TestAds::Describe(const AdsManager& m) {
    // The gate test repeats the private AdsManager::IsGateOpen, so the two have to change
    // together.
    return "Interstitials ready: " + std::to_string(m.interstitialQueue.size()) +
           " | Rewarded ready: " + std::to_string(m.rewardedQueue.size()) +
           " | Banner: " + (m.bannerReadyImplement ? "loaded" : "none") +
           " | Gate: " + (m.canAdsShowOnRemote && m.IsAdsDate() ? "open" : "closed");
}

void TestAds::Update() {
    // The text is optional: without it the buttons still work.
    if (!statusText) return;
    const AdsManager* manager = AdsManager::Instance.Get();
    statusText->SetText(manager ? Describe(*manager) : "No ad manager");
}

void TestAds::Button_ShowBanner() {
    if (AdsManager* m = AdsManager::Instance.Get()) m->ShowBanner();
}

void TestAds::Button_HideBanner() {
    if (AdsManager* m = AdsManager::Instance.Get()) m->HideBanner();
}

void TestAds::Button_ShowRectangle() {
    if (AdsManager* m = AdsManager::Instance.Get()) m->ShowRectangle();
}

void TestAds::Button_HideRectangel() {
    if (AdsManager* m = AdsManager::Instance.Get()) m->HideRectangle();
}

void TestAds::Button_ShowInterstitial() {
    if (AdsManager* m = AdsManager::Instance.Get()) m->ShowInterstitial();
}

// Both interstitial buttons go through the mediation: which network serves is its choice.
void TestAds::Button_ShowUnityInterstitial() {
    if (AdsManager* m = AdsManager::Instance.Get()) m->ShowInterstitial();
}

void TestAds::Button_ShowRewarded() {
    // The empty lambda means a finished video grants nothing here. nullptr becomes an empty
    // std::function, which has to be tested before it is called.
    if (AdsManager* m = AdsManager::Instance.Get()) m->ShowRewarded([] {}, nullptr);
}
