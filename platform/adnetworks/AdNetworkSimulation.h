#pragma once
// The simulated ad networks behind the two SDK stand-ins (FirstAdNetworkSdk,
// SecondAdNetworkSdk): what each advert is doing and what the player sees of
// it, the loads and shows decided by a seeded generator (AdSimulationConfig)
// and by the platform's network reachability (no network, no fill),
// the headless viewer, and a record of every SDK call for tests.
//
// Every SDK callback is delivered from the engine's main loop, in the Input
// phase of a frame, one at a time and in the order the network raised them.
// Nothing here runs on another thread, so the game's ad code needs no lock.
//
// For the desktop front end (drawing the adverts):
//   const auto& sim = Engine::Current().Service<AdNetworkSimulation>();
//   for (const AdView& v : sim.Views()) if (v.visible) draw(v);
//   - Banner, Rectangle: a strip / box of `width` x `height` density-independent
//     pixels (times `Screen().scale` for screen pixels) at `anchor` of the
//     safe area. `width` is 0 for a full-width banner. Drawn only while
//     `visible` (loaded and not hidden by the game).
//   - Interstitial: full screen over the game, with a close button, while
//     `visible` (state Showing) until the player closes it.
//   - Rewarded: full screen while `visible`; a video plays for `secondsLeft`
//     more seconds (show a countdown); state Finished with `rewardEarned` once
//     it has played to its end. The close button skips the video while it
//     plays (no reward) and closes it after the end.
//   The close button calls Close(v.id). Set `Configure(...)` with
//   `viewer.enabled = false` so that the simulated viewer leaves closing to
//   the player, and keep `Screen()` up to date with the window's size.

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/adnetworks/AdSimulationConfig.h"
#include "platform/scene/Engine.h"

enum class AdAnchor { TopLeft, TopCenter, TopRight, Center, BottomLeft, BottomCenter, BottomRight };

enum class AdViewState {
    Created,   // made, no load asked yet
    Loading,   // a load is under way
    Ready,     // loaded: a banner can be shown, a full-screen advert played
    Failed,    // the load failed (no fill, not initialised)
    Showing,   // full screen: on screen, the video playing
    Finished,  // rewarded: the video has played to its end, still on screen
    Closed,    // full screen: closed
};

const char* AdViewStateName(AdViewState state);

// One advert as the player would see it.
struct AdView {
    int id = 0;
    AdNetworkId network = AdNetworkId::First;
    AdFormat format = AdFormat::Banner;
    std::string unit;  // the ad unit id (first network) or the placement (second network)
    AdViewState state = AdViewState::Created;
    bool visible = false;  // draw it now
    bool hidden = false;   // banner, rectangle: hidden by the game
    AdAnchor anchor = AdAnchor::BottomCenter;
    int width = 0;  // banner, rectangle, dp; 0: the full width of the screen
    int height = 0;
    double secondsLeft = 0.0;  // rewarded: the video's countdown
    bool rewardEarned = false;
};

// The screen that the adverts are laid out on.
struct AdDeviceScreen {
    int widthPixels = 1080;
    int heightPixels = 2340;
    float safeAreaWidth = 1080.0f;  // 0 when the platform reports no safe area
    float scale = 2.75f;            // screen pixels per density-independent pixel
    bool landscape = false;

    // A window of this many pixels seen as a phone's screen: a dp is a 480th
    // of the shorter side (at least a pixel), the same in either orientation,
    // as a device's density is.
    static AdDeviceScreen ForWindow(int width, int height);
};

struct AdSdkCall {
    AdNetworkId network = AdNetworkId::First;
    std::string operation;  // "InterstitialAd.LoadAd", "Show"...
    std::string unit;
    std::string detail;
};

class AdNetworkSimulation final : public EngineService {
public:
    explicit AdNetworkSimulation(Engine& engine);
    ~AdNetworkSimulation() override;
    AdNetworkSimulation(const AdNetworkSimulation&) = delete;
    AdNetworkSimulation& operator=(const AdNetworkSimulation&) = delete;

    // Replaces the behaviour and restarts the generator from its seed.
    void Configure(const AdSimulationConfig& config);
    const AdSimulationConfig& Config() const { return config; }
    AdDeviceScreen& Screen() { return screen; }
    const AdDeviceScreen& Screen() const { return screen; }

    // ---- what the player sees ----
    // Every advert the SDKs hold, oldest first.
    const std::vector<AdView>& Views() const { return views; }
    const AdView* FindView(int id) const;
    // The newest advert of a network and format, if any.
    const AdView* Latest(AdNetworkId network, AdFormat format) const;
    // The interstitial or rewarded video on screen, if any.
    const AdView* FullScreen() const;
    std::vector<const AdView*> Visible() const;

    // ---- the player ----
    // The close button of the full-screen advert `id`; false when it is not on screen.
    bool Close(int id);
    // A phone's Back (Esc on the desktop): closes the full-screen advert on
    // screen, as its close button would; false when there is none.
    bool Back();

    // ---- recorder ----
    const std::vector<AdSdkCall>& Calls() const { return calls; }
    int CountCalls(AdNetworkId network, std::string_view operation) const;
    void ClearCalls() { calls.clear(); }

    // ---- for the SDK stand-ins ----
    // A new advert; `showWhenLoaded`: a banner appears on its own once loaded.
    int CreateView(AdNetworkId network, AdFormat format, std::string unit, bool showWhenLoaded);
    AdView* FindView(int id);
    // Banner, rectangle: hidden by the game, or not.
    void SetHidden(int id, bool hidden);
    void Record(AdNetworkId network, std::string operation, std::string unit,
                std::string detail = "");
    // Decides a load now, answers after the format's latency: marks the advert
    // Ready or Failed and then calls `answer(filled)` from the main loop. A
    // load answered while the platform reports no network fails.
    // `canFill`, asked when the answer is due, may turn a fill into a failure
    // (an SDK that was not initialised by then).
    void StartLoad(int id, std::function<void(bool filled)> answer,
                   std::function<bool()> canFill = nullptr);
    bool RollShowFailure(AdNetworkId network, AdFormat format);
    bool RollInitFailure(AdNetworkId network);
    // Puts full-screen advert `id` (Ready) on screen. `onReward` is raised when
    // a rewarded video has played to its end; `onClosed(skipped)` when it closes.
    void StartFullScreen(int id, std::function<void()> onReward,
                         std::function<void(bool skipped)> onClosed);
    // A show as the networks answer it: after the format's show latency the
    // advert goes on screen (StartFullScreen) and `opened` is raised, or, when
    // it can no longer play then (gone, not ready, another advert holds the
    // screen), `failed`. With no latency it is on screen before this returns;
    // the answer always comes from the main loop.
    void PlayFullScreen(int id, std::function<void()> opened, std::function<void()> failed,
                        std::function<void()> onReward, std::function<void(bool skipped)> onClosed);
    // Whether full-screen advert `id` could be shown now.
    bool CanPlay(int id) const;
    // Delivers `event` from the main loop `delay` real seconds from now. With an
    // advert id it is dropped if that advert is destroyed before then.
    void Post(int id, double delay, std::function<void()> event);
    // The SDK object that held advert `id` is gone: an advert still on screen
    // stays (and closes as usual); any other is forgotten.
    void Release(int id);
    // Destroyed: off screen, forgotten, its pending events dropped.
    void Remove(int id);

    double Now() const;

private:
    struct Event {
        double due;
        uint64_t seq;
        int id;
        std::function<void()> run;
    };
    struct Show {
        int id;
        double startedAt;
        double finishedAt = -1.0;
        bool released = false;
        std::function<void()> onReward;
        std::function<void(bool)> onClosed;
    };
    struct Extra {
        int id;
        bool showWhenLoaded;
        bool released = false;
    };

    void Tick();
    void UpdateVisibility(AdView& view) const;
    void CloseShow(size_t index, bool skipped);
    bool Roll(double probability);
    Extra* FindExtra(int id);

    Engine& engine;
    int hook = -1;
    AdSimulationConfig config;
    AdDeviceScreen screen;
    std::mt19937 random;
    std::vector<AdView> views;
    std::vector<Extra> extras;  // parallel to views
    std::vector<Show> shows;
    std::vector<Event> events;
    std::vector<AdSdkCall> calls;
    uint64_t nextSeq = 1;
    int nextId = 1;
};
