#pragma once
// A headless world with the advert scene object built as the game authors it:
// AdsManager with both adapters on one object, a fixed calendar date, and the
// simulated networks set from an --ads settings. Moments of the start-up (real
// seconds): networks start at 0.5 s after the first frame, the first requests
// go out 1 s later, and with the default latency they load 1 s after that.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "TestWorld.h"
#include "ads/AdmobImplementation.h"
#include "ads/AdsManager.h"
#include "ads/UnityAdsImplementation.h"
#include "platform/adnetworks/AdNetworkSimulation.h"
#include "platform/scene/CalendarClock.h"

constexpr double kNetworksStarted = 0.6;
constexpr double kRequested = 1.6;
constexpr double kLoaded = 2.6;

struct AdsDate {
    int years = 2024, month = 1, days = 1;
};

class AdsRig {
public:
    explicit AdsRig(const std::string& settings = "", AdsDate start = {},
                    DateTime today = {2024, 6, 1, 12, 0, 0}) {
        Configure(settings);
        world.engine().Service<CalendarClock>().SetFixedNow(today);
        SceneObject* o = world.engine().CreateObject("AdsManager");
        manager = o->AddComponent<AdsManager>();
        manager->years = start.years;
        manager->month = start.month;
        manager->days = start.days;
        admob = o->AddComponent<AdmobImplementation>();
        unity = o->AddComponent<UnityAdsImplementation>();
        unity->ANDROIDID = "test-game";
    }

    // The same object read from a scene file, so that authored fields are set.
    AdsRig(const std::string& settings, const std::string& sceneJson,
           DateTime today = {2024, 6, 1, 12, 0, 0}) {
        Configure(settings);
        world.engine().Service<CalendarClock>().SetFixedNow(today);
        world.WriteScene("Ads", sceneJson);
        std::vector<ContentError> errors;
        EXPECT_TRUE(world.LoadScene("Ads", &errors))
            << (errors.empty() ? "" : errors.front().ToString());
        manager = world.engine().FindObjectOfType<AdsManager>();
        admob = world.engine().FindObjectOfType<AdmobImplementation>();
        unity = world.engine().FindObjectOfType<UnityAdsImplementation>();
    }

    // An advert scene object as authored; `admobFields` are extra fields of the first adapter.
    static std::string Scene(const std::string& admobFields = "",
                             const std::string& date = R"("days": 1, "month": 1, "years": 2024)") {
        return R"({"objects": [{"name": "AdsManager", "components": [
            {"type": "AdsManager", "fields": {)" +
               date + R"(}},
            {"type": "AdmobImplementation", "fields": {"bannerIdAndroid": "banner-unit",
                "rectangleIdAndroid": "rectangle-unit", "interstitialIdAndroid": "interstitial-unit",
                "rewardedIdAndroid": "video-unit", "bannerIdIos": "ios-banner-unit")" +
               (admobFields.empty() ? "" : ", " + admobFields) + R"(}},
            {"type": "UnityAdsImplementation", "fields": {"ANDROIDID": "test-game", "TEST_MODE": true}}
        ]}]})";
    }

    void Configure(const std::string& settings) {
        AdSimulationConfig c;
        std::string error;
        EXPECT_TRUE(AdSimulationConfig::Parse(settings, c, error)) << error;
        Sim().Configure(c);
    }

    AdNetworkSimulation& Sim() { return world.engine().Service<AdNetworkSimulation>(); }
    double Now() { return world.clock().Now(); }
    // Runs frames until real time reaches `t` seconds.
    void RunUntil(double t) {
        while (Now() < t - 1e-9) world.Frames(1);
    }
    void RunFor(double seconds) { RunUntil(Now() + seconds); }

    int LogCount(const std::string& line) const {
        const auto& log = world.Log();
        return static_cast<int>(std::count(log.begin(), log.end(), line));
    }
    // The log from line `from` on.
    std::vector<std::string> LogFrom(size_t from) const {
        const auto& log = world.Log();
        return {log.begin() + static_cast<std::ptrdiff_t>(std::min(from, log.size())), log.end()};
    }
    size_t LogSize() const { return world.Log().size(); }
    // Which networks are in a ready queue, front first: "first", "second".
    static std::vector<std::string> Networks(const std::vector<Ref<AdsImplement>>& queue) {
        std::vector<std::string> out;
        for (const auto& a : queue)
            out.push_back(dynamic_cast<AdmobImplementation*>(a.Get()) ? "first" : "second");
        return out;
    }
    const AdView* Latest(AdNetworkId n, AdFormat f) { return Sim().Latest(n, f); }
    // What fills the screen: "none", or network and format, "first rewarded".
    std::string OnScreen() {
        const AdView* v = Sim().FullScreen();
        return v ? std::string(AdNetworkName(v->network)) + " " + AdFormatName(v->format) : "none";
    }

    // Steps of 1/64 s add up exactly, so "15.0 s of game time" is 960 frames on the dot.
    TestWorld world{TestWorld::Options{false, 1.0 / 64}};
    AdsManager* manager = nullptr;
    AdmobImplementation* admob = nullptr;
    UnityAdsImplementation* unity = nullptr;
};
