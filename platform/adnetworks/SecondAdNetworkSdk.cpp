/*
 * Answers the second network's static SDK calls from two services of the current engine:
 * AdNetworkSimulation, which runs the adverts, and SecondSdkState, which holds the initialisation
 * state, the advert of each placement and the current banner. Load gives a placement its advert,
 * and ShowPlacement plays it once initialisation is done and the advert is ready. Results reach
 * listeners through later callbacks, which hold the listener in a Guarded so that a destroyed
 * component is not called. Banners take a separate path, with one current banner, callbacks in
 * place of a listener and a position that is read at load time.
 */
#include "platform/adnetworks/SecondAdNetworkSdk.h"

#include <map>

#include "platform/adnetworks/AdNetworkSimulation.h"
#include "platform/core/Object.h"
#include "platform/scene/Engine.h"

namespace {

constexpr AdNetworkId kSecond = AdNetworkId::Second;
using Sdk = SecondAdNetworkSdk;

// Initialize moves NotStarted or Failed to Initializing, and its posted callback then sets Done or
// Failed. ShowPlacement accepts a show only in Done.
enum class InitState { NotStarted, Initializing, Done, Failed };

// The SDK's state for one run of the engine.
struct SecondSdkState final : EngineService {
    InitState init = InitState::NotStarted;
    Sdk::BannerPosition bannerPosition = Sdk::BannerPosition::BottomCenter;
    std::map<std::string, int> placements;  // placement -> its advert
    int banner = 0;                         // the banner's advert
};

AdNetworkSimulation& Sim() {
    return Engine::Current().Service<AdNetworkSimulation>();
}
SecondSdkState& State() {
    return Engine::Current().Service<SecondSdkState>();
}

bool StartsWith(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}

// The format is read from the start of the name, in these two spellings only: "rewardedVideo" is
// rewarded and "Banner_1" a banner, while "Main" and "REWARDED" both count as interstitials.
AdFormat FormatOf(const std::string& placement) {
    if (StartsWith(placement, "Rewarded") || StartsWith(placement, "rewarded"))
        return AdFormat::Rewarded;
    if (StartsWith(placement, "Banner") || StartsWith(placement, "banner")) return AdFormat::Banner;
    return AdFormat::Interstitial;
}

AdAnchor AnchorOf(Sdk::BannerPosition position) {
    using P = Sdk::BannerPosition;
    switch (position) {
        case P::TopLeft:
            return AdAnchor::TopLeft;
        case P::TopCenter:
            return AdAnchor::TopCenter;
        case P::TopRight:
            return AdAnchor::TopRight;
        case P::BottomLeft:
            return AdAnchor::BottomLeft;
        case P::BottomCenter:
            return AdAnchor::BottomCenter;
        case P::BottomRight:
            return AdAnchor::BottomRight;
        case P::Center:
            return AdAnchor::Center;
    }
    return AdAnchor::BottomCenter;
}

// A listener pointer that reads as null once the component behind it is destroyed.
template <typename L>
struct Guarded {
    L* listener = nullptr;
    Ref<Object> life;
    // Tells a listener that never was an Object from one whose Object is gone, since `life` is
    // empty in both cases.
    bool isObject = false;

    explicit Guarded(L* l) : listener(l) {
        // The listener type need not derive from Object; the cast finds out at run time, and null
        // stays null. A listener that is no Object cannot be watched, so it has to outlive its
        // last callback.
        if (auto* o = dynamic_cast<Object*>(l)) {
            life = Ref<Object>(o);
            isObject = true;
        }
    }
    L* Get() const { return isObject && !life ? nullptr : listener; }
};

// The advert of a placement, made at its first load.
int AdvertOf(const std::string& placement) {
    SecondSdkState& state = State();
    AdNetworkSimulation& sim = Sim();
    auto it = state.placements.find(placement);
    // The stored id is reused only while the simulation still knows the advert; otherwise a new
    // advert takes over the entry.
    if (it != state.placements.end() && sim.FindView(it->second)) return it->second;
    const int id = sim.CreateView(kSecond, FormatOf(placement), placement, false);
    state.placements[placement] = id;
    return id;
}

void ShowPlacement(const std::string& placement, Sdk::ShowListener* listener) {
    AdNetworkSimulation& sim = Sim();
    SecondSdkState& state = State();
    Guarded<Sdk::ShowListener> guard(listener);
    // Holds locals by reference, so it may only be called within this function; the posted
    // callback copies what it needs. Without a listener the failure is still recorded.
    auto fail = [&](Sdk::ShowError error, std::string message) {
        sim.Record(kSecond, "Show", placement, std::string("failed: ") + Sdk::Name(error));
        if (!listener) return;
        sim.Post(0, 0.0, [guard, placement, error, message] {
            if (auto* l = guard.Get()) l->OnUnityAdsShowFailure(placement, error, message);
        });
    };
    // The order of the tests decides which error is told: an unknown placement gives
    // NotInitialized until initialisation is done, and NotReady afterwards. The failure roll comes
    // last, so only a show that could go ahead takes one.
    if (state.init != InitState::Done)
        return fail(Sdk::ShowError::NotInitialized, "The SDK is not initialized");
    auto it = state.placements.find(placement);
    const AdView* v = it == state.placements.end() ? nullptr : sim.FindView(it->second);
    if (!v || v->state != AdViewState::Ready)
        return fail(Sdk::ShowError::NotReady, "Placement " + placement + " is not ready");
    if (sim.FullScreen()) return fail(Sdk::ShowError::AlreadyShowing, "An ad is already showing");
    if (sim.RollShowFailure(kSecond, v->format))
        return fail(Sdk::ShowError::VideoPlayerError, "The video player failed");
    sim.Record(kSecond, "Show", placement);
    const bool hasListener = listener != nullptr;
    // The screen was free at the test above; the second callback reports AlreadyShowing if the
    // simulation refuses later. The reward callback is null because the listener learns from
    // Completed or Skipped whether the advert ran to its end.
    sim.PlayFullScreen(
        v->id,
        [guard, placement, hasListener] {
            if (!hasListener) return;
            if (auto* l = guard.Get()) l->OnUnityAdsShowStart(placement);
        },
        [guard, placement, hasListener] {
            if (!hasListener) return;
            if (auto* l = guard.Get())
                l->OnUnityAdsShowFailure(placement, Sdk::ShowError::AlreadyShowing,
                                         "An ad is already showing");
        },
        nullptr,
        [guard, placement, hasListener](bool skipped) {
            if (!hasListener) return;
            if (auto* l = guard.Get())
                l->OnUnityAdsShowComplete(placement, skipped ? Sdk::ShowCompletionState::Skipped
                                                             : Sdk::ShowCompletionState::Completed);
        });
}

}  // namespace

const char* SecondAdNetworkSdk::Name(InitializationError error) {
    switch (error) {
        case InitializationError::Unknown:
            return "Unknown";
        case InitializationError::InternalError:
            return "InternalError";
        case InitializationError::InvalidArgument:
            return "InvalidArgument";
    }
    // Reached only by a value that matches no enumerator, so the caller still gets printable text.
    return "?";
}

const char* SecondAdNetworkSdk::Name(LoadError error) {
    switch (error) {
        case LoadError::Unknown:
            return "Unknown";
        case LoadError::NotInitialized:
            return "NotInitialized";
        case LoadError::InternalError:
            return "InternalError";
        case LoadError::InvalidArgument:
            return "InvalidArgument";
        case LoadError::NoFill:
            return "NoFill";
        case LoadError::Timeout:
            return "Timeout";
    }
    return "?";
}

const char* SecondAdNetworkSdk::Name(ShowError error) {
    switch (error) {
        case ShowError::Unknown:
            return "Unknown";
        case ShowError::NotInitialized:
            return "NotInitialized";
        case ShowError::NotReady:
            return "NotReady";
        case ShowError::VideoPlayerError:
            return "VideoPlayerError";
        case ShowError::InvalidArgument:
            return "InvalidArgument";
        case ShowError::NoConnection:
            return "NoConnection";
        case ShowError::AlreadyShowing:
            return "AlreadyShowing";
        case ShowError::InternalError:
            return "InternalError";
    }
    return "?";
}

const char* SecondAdNetworkSdk::Name(ShowCompletionState state) {
    switch (state) {
        case ShowCompletionState::Completed:
            return "Completed";
        case ShowCompletionState::Skipped:
            return "Skipped";
        case ShowCompletionState::Undetermined:
            return "Undetermined";
    }
    return "?";
}

void SecondAdNetworkSdk::Initialize(const std::string& gameId, bool testMode,
                                    InitializationListener* listener) {
    AdNetworkSimulation& sim = Sim();
    SecondSdkState& state = State();
    sim.Record(kSecond, "Initialize", gameId, testMode ? "test" : "");
    // A repeated call during or after a successful initialisation ends here, with only the record
    // made. After a failure it goes on, so initialising can be tried again.
    if (state.init == InitState::Initializing || state.init == InitState::Done) return;
    state.init = InitState::Initializing;
    const bool emptyId = gameId.empty();
    // The outcome is drawn now but takes effect in the posted callback; until then IsInitialized
    // stays false. The roll is made for an empty game id too.
    const bool failed = sim.RollInitFailure(kSecond);
    Guarded<InitializationListener> guard(listener);
    sim.Post(0, 0.0, [guard, emptyId, failed] {
        SecondSdkState& s = State();
        // Set before the listener is told, so that it already finds IsInitialized true inside
        // OnInitializationComplete. The state also changes when the listener is gone or null.
        s.init = emptyId || failed ? InitState::Failed : InitState::Done;
        InitializationListener* l = guard.Get();
        if (!l) return;
        if (emptyId)
            l->OnInitializationFailed(InitializationError::InvalidArgument, "The game id is empty");
        else if (failed)
            l->OnInitializationFailed(InitializationError::InternalError, "Initialization failed");
        else
            l->OnInitializationComplete();
    });
}

bool SecondAdNetworkSdk::IsInitialized() {
    return State().init == InitState::Done;
}

void SecondAdNetworkSdk::Load(const std::string& placementId, LoadListener* listener) {
    AdNetworkSimulation& sim = Sim();
    sim.Record(kSecond, "Load", placementId);
    const int id = AdvertOf(placementId);
    Guarded<LoadListener> guard(listener);
    sim.StartLoad(
        id,
        [guard, placementId](bool filled) {
            // The state counts when the answer comes, not when Load is called, so a load begun
            // during initialisation is not refused for that alone. If the SDK is not ready and
            // nothing filled, the listener gets NotInitialized rather than NoFill.
            const bool initialised = IsInitialized();
            LoadListener* l = guard.Get();
            if (!l) return;
            if (!initialised)
                l->OnUnityAdsFailedToLoad(placementId, LoadError::NotInitialized,
                                          "The SDK is not initialized");
            else if (!filled)
                l->OnUnityAdsFailedToLoad(placementId, LoadError::NoFill,
                                          "No fill for placement " + placementId);
            else
                l->OnUnityAdsAdLoaded(placementId);
        },
        IsInitialized);
}

void SecondAdNetworkSdk::Show(const std::string& placementId) {
    // The advert plays as it would with a listener, but the caller is told neither of a failure
    // nor of the end.
    ShowPlacement(placementId, nullptr);
}

void SecondAdNetworkSdk::Show(const std::string& placementId, ShowListener* listener) {
    ShowPlacement(placementId, listener);
}

void SecondAdNetworkSdk::Banner::SetPosition(BannerPosition position) {
    Sim().Record(kSecond, "Banner.SetPosition", "", std::to_string(static_cast<int>(position)));
    // Takes effect at the next Banner::Load; a banner that is already loaded keeps its anchor.
    State().bannerPosition = position;
}

void SecondAdNetworkSdk::Banner::Load(const std::string& placementId,
                                      const BannerLoadOptions& options) {
    AdNetworkSimulation& sim = Sim();
    SecondSdkState& state = State();
    sim.Record(kSecond, "Banner.Load", placementId);
    // There is one banner at a time, so the old one goes first, even when the same placement is
    // loaded again.
    if (state.banner) sim.Remove(state.banner);
    state.banner = sim.CreateView(kSecond, AdFormat::Banner, placementId, false);
    if (AdView* v = sim.FindView(state.banner)) {
        v->anchor = AnchorOf(state.bannerPosition);
        v->width = 320;
        v->height = 50;
    }
    // The callback owns a copy of the options, because the answer may come after the caller's are
    // gone. Either callback in them may be unset, hence the tests before the calls.
    sim.StartLoad(
        state.banner,
        [options, placementId](bool filled) {
            const bool initialised = IsInitialized();
            if (!filled) {
                if (options.errorCallback)
                    options.errorCallback(initialised ? "No fill for banner " + placementId
                                                      : "The SDK is not initialized");
                return;
            }
            if (options.loadCallback) options.loadCallback();
        },
        IsInitialized);
}

void SecondAdNetworkSdk::Banner::Show(const std::string& placementId) {
    AdNetworkSimulation& sim = Sim();
    sim.Record(kSecond, "Banner.Show", placementId);
    const int id = State().banner;
    const AdView* v = sim.FindView(id);
    // The name has to match the banner loaded last; a call for another placement is recorded and
    // changes nothing.
    if (v && v->unit == placementId) sim.SetHidden(id, false);
}

void SecondAdNetworkSdk::Banner::Hide(bool destroy) {
    AdNetworkSimulation& sim = Sim();
    SecondSdkState& state = State();
    sim.Record(kSecond, "Banner.Hide", "", destroy ? "destroy" : "");
    if (!state.banner) return;
    if (destroy) {
        sim.Remove(state.banner);
        // 0 stands for no banner: a second Hide then stops at the test above, and the next Load
        // does not remove the old id again.
        state.banner = 0;
    } else {
        // The advert is kept, so Banner::Show can bring it back without another load.
        sim.SetHidden(state.banner, true);
    }
}
