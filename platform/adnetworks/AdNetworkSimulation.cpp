/*
 * Plays the part of the advert networks inside the game: it keeps a list of adverts, moves them
 * through loading, showing and closing, and answers callers through queued callbacks. A caller
 * creates a view, starts its load and, for a full-screen format, plays it once it is Ready. Tick
 * runs every frame in the input phase: it advances the adverts on screen, then runs the callbacks
 * that are due, then reports whether an advert covers the game. Chances come from one seeded
 * generator, so the same calls in the same order give the same run.
 */
#include "platform/adnetworks/AdNetworkSimulation.h"

#include <algorithm>

#include "platform/scene/Application.h"

// Sizes are clamped to one pixel, so a zero-sized window still gives a usable screen. The scale
// follows the shorter side and never drops below 1: 1920x1080 gives 1080 / 480 = 2.25, while
// 320x480 gives 1. A square window counts as landscape.
AdDeviceScreen AdDeviceScreen::ForWindow(int width, int height) {
    AdDeviceScreen s;
    s.widthPixels = std::max(1, width);
    s.heightPixels = std::max(1, height);
    s.safeAreaWidth = static_cast<float>(s.widthPixels);
    s.scale = std::max(1.0f, static_cast<float>(std::min(s.widthPixels, s.heightPixels)) / 480.0f);
    s.landscape = s.widthPixels >= s.heightPixels;
    return s;
}

namespace {
// Real time read in whole frames can land a hair before a due time that is a
// whole number of frames away; the advert should not wait a frame longer for it.
constexpr double kDueSlack = 1e-9;

bool IsFullScreen(AdFormat format) {
    return format == AdFormat::Interstitial || format == AdFormat::Rewarded;
}
}  // namespace

const char* AdViewStateName(AdViewState state) {
    switch (state) {
        case AdViewState::Created:
            return "Created";
        case AdViewState::Loading:
            return "Loading";
        case AdViewState::Ready:
            return "Ready";
        case AdViewState::Failed:
            return "Failed";
        case AdViewState::Showing:
            return "Showing";
        case AdViewState::Finished:
            return "Finished";
        case AdViewState::Closed:
            return "Closed";
    }
    return "?";
}

// The generator is seeded from config, so config has to be declared before random in the class:
// members are initialised in declaration order, not in the order written here.
AdNetworkSimulation::AdNetworkSimulation(Engine& owner) : engine(owner), random(config.seed) {
    hook = engine.AddFrameHook(FramePhase::Input, [this] { Tick(); });
}

AdNetworkSimulation::~AdNetworkSimulation() {
    // The hook's lambda holds this, so it must not outlive the object.
    engine.RemoveFrameHook(hook);
}

// Restarts the random sequence as well. Events already queued keep their due times, but running
// shows read the video length and the viewer's settings afresh in every Tick.
void AdNetworkSimulation::Configure(const AdSimulationConfig& newConfig) {
    config = newConfig;
    random.seed(config.seed);
}

double AdNetworkSimulation::Now() const {
    // Unscaled time, so adverts and their callbacks go on while the game's time scale is zero.
    return engine.Time().unscaledTime;
}

const AdView* AdNetworkSimulation::FindView(int id) const {
    for (const AdView& v : views)
        if (v.id == id) return &v;
    return nullptr;
}

// The pointer is for immediate use: adding or removing a view can move the others, so code that
// runs later keeps the id and looks it up again.
AdView* AdNetworkSimulation::FindView(int id) {
    for (AdView& v : views)
        if (v.id == id) return &v;
    return nullptr;
}

AdNetworkSimulation::Extra* AdNetworkSimulation::FindExtra(int id) {
    for (Extra& e : extras)
        if (e.id == id) return &e;
    return nullptr;
}

const AdView* AdNetworkSimulation::Latest(AdNetworkId network, AdFormat format) const {
    // CreateView appends, so walking backwards meets the newest match first.
    for (auto it = views.rbegin(); it != views.rend(); ++it)
        if (it->network == network && it->format == format) return &*it;
    return nullptr;
}

// A rewarded video that has finished but is not yet closed still counts, because UpdateVisibility
// keeps it visible.
const AdView* AdNetworkSimulation::FullScreen() const {
    for (const AdView& v : views)
        if (IsFullScreen(v.format) && v.visible) return &v;
    return nullptr;
}

std::vector<const AdView*> AdNetworkSimulation::Visible() const {
    std::vector<const AdView*> out;
    for (const AdView& v : views)
        if (v.visible) out.push_back(&v);
    return out;
}

int AdNetworkSimulation::CountCalls(AdNetworkId network, std::string_view operation) const {
    return static_cast<int>(std::count_if(calls.begin(), calls.end(), [&](const AdSdkCall& c) {
        return c.network == network && c.operation == operation;
    }));
}

int AdNetworkSimulation::CreateView(AdNetworkId network, AdFormat format, std::string unit,
                                    bool showWhenLoaded) {
    AdView v;
    v.id = nextId++;
    v.network = network;
    v.format = format;
    v.unit = std::move(unit);
    v.hidden = !showWhenLoaded;
    views.push_back(std::move(v));
    // One extra per view, at the same index. Whatever erases a view must erase the extra at that
    // index too.
    extras.push_back({views.back().id, showWhenLoaded});
    return views.back().id;
}

void AdNetworkSimulation::Record(AdNetworkId network, std::string operation, std::string unit,
                                 std::string detail) {
    calls.push_back({network, std::move(operation), std::move(unit), std::move(detail)});
}

bool AdNetworkSimulation::Roll(double probability) {
    // One draw per decision whatever the probability, so a seed replays the same run.
    const double u = static_cast<double>(random()) / 4294967296.0;
    return u < probability;
}

bool AdNetworkSimulation::RollShowFailure(AdNetworkId network, AdFormat format) {
    return Roll(config.Of(network).Of(format).showFailure);
}

bool AdNetworkSimulation::RollInitFailure(AdNetworkId network) {
    return Roll(config.Of(network).initFailure);
}

// Visibility is derived, so this has to follow each change of state or hidden. The hidden flag
// affects only formats that are not full screen.
void AdNetworkSimulation::UpdateVisibility(AdView& v) const {
    if (IsFullScreen(v.format))
        v.visible = v.state == AdViewState::Showing || v.state == AdViewState::Finished;
    else
        v.visible = v.state == AdViewState::Ready && !v.hidden;
}

void AdNetworkSimulation::SetHidden(int id, bool hidden) {
    if (AdView* v = FindView(id)) {
        v->hidden = hidden;
        UpdateVisibility(*v);
    }
}

void AdNetworkSimulation::StartLoad(int id, std::function<void(bool)> answer,
                                    std::function<bool()> canFill) {
    AdView* v = FindView(id);
    if (!v) return;
    v->state = AdViewState::Loading;
    UpdateVisibility(*v);
    // The chance is drawn when the request is made, so the order of draws does not depend on which
    // answer arrives first. Reachability and canFill are asked only when the latency is over.
    const bool rolled = Roll(config.Of(v->network).Of(v->format).fill);
    Post(id, config.Of(v->network).Of(v->format).latency, [this, id, rolled, answer, canFill] {
        // With no network a request cannot reach the network's servers: no fill.
        const bool online = engine.Platform().Reachability() != NetworkReachability::NotReachable;
        const bool filled = rolled && online && (!canFill || canFill());
        if (AdView* loaded = FindView(id)) {
            // The state is set before the answer is given, so the callback can play the advert
            // straight away.
            loaded->state = filled ? AdViewState::Ready : AdViewState::Failed;
            UpdateVisibility(*loaded);
        }
        if (answer) answer(filled);
    });
}

// Does not check that the advert is loaded or the screen free; PlayFullScreen asks CanPlay before
// coming here.
void AdNetworkSimulation::StartFullScreen(int id, std::function<void()> onReward,
                                          std::function<void(bool)> onClosed) {
    AdView* v = FindView(id);
    if (!v) return;
    v->state = AdViewState::Showing;
    v->rewardEarned = false;
    v->secondsLeft = v->format == AdFormat::Rewarded ? config.Of(v->network).videoSeconds : 0.0;
    UpdateVisibility(*v);
    shows.push_back({id, Now(), -1.0, false, std::move(onReward), std::move(onClosed)});
}

bool AdNetworkSimulation::CanPlay(int id) const {
    const AdView* v = FindView(id);
    return v && IsFullScreen(v->format) && v->state == AdViewState::Ready && !FullScreen();
}

void AdNetworkSimulation::PlayFullScreen(int id, std::function<void()> opened,
                                         std::function<void()> failed,
                                         std::function<void()> onReward,
                                         std::function<void(bool)> onClosed) {
    const AdView* v = FindView(id);
    const double latency = v ? config.Of(v->network).Of(v->format).showLatency : 0.0;
    auto play = [this, id, opened, failed, onReward, onClosed] {
        // Checked after the latency, not before it, since another advert may have taken the screen
        // meanwhile.
        if (!CanPlay(id)) {
            // Posted under 0 instead of the advert's id, so that removing the advert does not drop
            // the failure with it.
            if (failed) Post(0, 0.0, failed);
            return;
        }
        StartFullScreen(id, onReward, onClosed);
        if (opened) Post(id, 0.0, opened);
    };
    // Without latency the advert is on screen before this call returns, yet opened and failed
    // still arrive through the queue, never from inside the call.
    if (latency <= 0.0)
        play();
    else
        Post(id, latency, play);
}

// Nothing runs here; Tick runs the event once it is due. The sequence number keeps events with
// equal due times in posting order, and the id lets Remove cancel them.
void AdNetworkSimulation::Post(int id, double delay, std::function<void()> event) {
    events.push_back({Now() + std::max(0.0, delay), nextSeq++, id, std::move(event)});
}

void AdNetworkSimulation::Release(int id) {
    const AdView* v = FindView(id);
    if (!v) return;
    if (v->visible) {
        // A full-screen advert still on screen is only marked, so the show can play out; CloseShow
        // drops the view afterwards.
        if (Extra* e = FindExtra(id)) e->released = true;
        return;
    }
    Remove(id);
}

// Also cancels the view's show and its queued events, so callbacks still waiting under this id are
// never run.
void AdNetworkSimulation::Remove(int id) {
    for (size_t i = 0; i < views.size(); ++i) {
        if (views[i].id != id) continue;
        views.erase(views.begin() + static_cast<std::ptrdiff_t>(i));
        extras.erase(extras.begin() + static_cast<std::ptrdiff_t>(i));
        break;
    }
    std::erase_if(shows, [id](const Show& s) { return s.id == id; });
    std::erase_if(events, [id](const Event& e) { return e.id == id; });
}

bool AdNetworkSimulation::Close(int id) {
    for (size_t i = 0; i < shows.size(); ++i) {
        if (shows[i].id != id) continue;
        const AdView* v = FindView(id);
        // Skipped means closed before the video ran out. Once the state is Finished the reward is
        // earned, and an interstitial has nothing to skip.
        const bool skipped =
            v && v->format == AdFormat::Rewarded && v->state == AdViewState::Showing;
        CloseShow(i, skipped);
        return true;
    }
    return false;
}

bool AdNetworkSimulation::Back() {
    const AdView* v = FullScreen();
    return v && Close(v->id);
}

void AdNetworkSimulation::CloseShow(size_t index, bool skipped) {
    // Taken out of the list before the erase, because the id and the closing callback are still
    // needed below.
    Show show = std::move(shows[index]);
    shows.erase(shows.begin() + static_cast<std::ptrdiff_t>(index));
    if (AdView* v = FindView(show.id)) {
        v->state = AdViewState::Closed;
        v->secondsLeft = 0.0;
        UpdateVisibility(*v);
    }
    if (show.onClosed)
        Post(show.id, 0.0, [onClosed = show.onClosed, skipped] { onClosed(skipped); });
    // An advert whose SDK object is gone was kept only while on screen; its
    // closing is still delivered, as the network would.
    const Extra* e = FindExtra(show.id);
    // The view is erased by hand because Remove would also cancel the closing event just posted.
    if (e && e->released) {
        for (size_t i = 0; i < views.size(); ++i) {
            if (views[i].id != show.id) continue;
            views.erase(views.begin() + static_cast<std::ptrdiff_t>(i));
            extras.erase(extras.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
}

void AdNetworkSimulation::Tick() {
    const double now = Now();

    // Full-screen adverts: the video's countdown, then what the viewer does.
    for (size_t i = 0; i < shows.size();) {
        Show& s = shows[i];
        AdView* v = FindView(s.id);
        if (!v) {
            shows.erase(shows.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (v->format == AdFormat::Rewarded && v->state == AdViewState::Showing) {
            const double length = config.Of(v->network).videoSeconds;
            // Measured from the start rather than counted down by frame, so uneven frames add no
            // drift: a 30 second video started at 100 has 17.5 left at 112.5.
            v->secondsLeft = std::max(0.0, length - (now - s.startedAt));
            if (v->secondsLeft <= kDueSlack) {
                v->secondsLeft = 0.0;
                v->state = AdViewState::Finished;
                v->rewardEarned = true;
                s.finishedAt = now;
                // Posted before any closing of the same show, so the reward is delivered ahead of
                // onClosed.
                if (s.onReward) Post(s.id, 0.0, s.onReward);
            }
        }
        bool close = false;
        bool skipped = false;
        // With no simulated viewer, a show stays up until Close or Back ends it.
        if (config.viewer.enabled) {
            const double wait = config.viewer.closeAfter - kDueSlack;
            if (v->format == AdFormat::Interstitial) {
                close = now - s.startedAt >= wait;
            } else if (v->state == AdViewState::Finished) {
                close = now - s.finishedAt >= wait;
            } else if (config.viewer.skipRewarded) {
                // The countdown above comes first, so a wait as long as the video or longer never
                // skips it. With a 30 second video and a wait of 5, it closes at 5 seconds without
                // a reward.
                close = skipped = now - s.startedAt >= wait;
            }
        }
        if (close) {
            CloseShow(i, skipped);
            continue;
        }
        ++i;
    }

    // Callbacks that are due, one at a time, oldest first. Those posted by a
    // callback wait for the next frame, so a chain of instant answers cannot
    // hold the frame up.
    const uint64_t limit = nextSeq;
    while (true) {
        auto next = events.end();
        for (auto it = events.begin(); it != events.end(); ++it) {
            if (it->seq >= limit || it->due > now + kDueSlack) continue;
            // Earliest due time first, then posting order: an event due at 4.9 runs before one due
            // at 5.0 even if it was posted later.
            if (next == events.end() || it->due < next->due ||
                (it->due == next->due && it->seq < next->seq))
                next = it;
        }
        if (next == events.end()) break;
        // Moved out and erased before it runs, because the callback may post or remove events and
        // so invalidate the iterator. For the same reason the search starts again after each one.
        std::function<void()> run = std::move(next->run);
        events.erase(next);
        if (run) run();
    }
    // Once a frame, before the game's updates: a full-screen advert shown or
    // closed since the last frame takes the game to or from the background.
    Application::ReportAdvertCover(FullScreen() != nullptr);
}
