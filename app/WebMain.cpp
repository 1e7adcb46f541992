// velmo in a browser page: waits for the stored progress to come in from
// IndexedDB, boots the engine on the packaged content, and hands the frames
// to the page. The page (platform/web/index.html) shows what went wrong when
// the game cannot start.

#include <emscripten/emscripten.h>

#include <cmath>
#include <memory>
#include <string>

#include "gameplay/Velmo_GameManager.h"
#include "platform/adnetworks/AdNetworkSimulation.h"
#include "platform/core/Debug.h"
#include "platform/core/PreferenceStore.h"
#include "platform/firstperson/FirstPersonUse.h"
#include "platform/firstperson/NavWaypoint.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/scene/Application.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Haptics.h"
#include "platform/scene/SceneObject.h"
#include "platform/web/WebApp.h"
#include "platform/web/WebClock.h"
#include "platform/web/WebPlatform.h"
#include "platform/web/WebProbe.h"
#include "platform/web/WebStorage.h"
#include "tasks/Velmo_LevelHandler.h"
#include "ui/Velmo_GuideArrow.h"

namespace {

struct Game {
    WebPlatform* platform = nullptr;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<WebApp> app;
};
std::unique_ptr<Game> game;

// JavaScript inside: not for clang-format.
// clang-format off
EM_JS(void, ShowFailure, (const char* text), {
    if (Module.velmoFail) Module.velmoFail(UTF8ToString(text));
});
// clang-format on

// Builds the game once the stored files are in; false (the page told) when it cannot start.
bool StartGame() {
    Debug::AddStderrSink(LogLevel::Info);  // the browser's console
    auto prefs = std::make_unique<PreferenceStore>();
    prefs->Open(std::string(WebStorage::kFolder) + "/prefs.json",
                [](const std::string& line) { Debug::LogWarning(line); });
    prefs->SetOnWritten([] { WebStorage::SyncOut(); });
    auto platform = std::make_unique<WebPlatform>();
    auto clock = std::make_unique<WebClock>();
    WebClock& clockRef = *clock;
    game = std::make_unique<Game>();
    game->platform = platform.get();
    Engine::Config config;
    config.clock = std::move(clock);
    config.services = std::move(platform);
    config.prefs = std::move(prefs);
    config.contentDir = "/content";
    game->engine = std::make_unique<Engine>(std::move(config));
    Engine& engine = *game->engine;
    engine.App().canQuit = false;  // the player leaves by closing the page
    engine.Service<Haptics>().SetDevice(game->platform);
    game->app = std::make_unique<WebApp>(engine, clockRef);
    std::string error;
    if (!game->app->Open(error)) {
        ShowFailure(("The game cannot start: " + error + ".").c_str());
        return false;
    }
    if (!engine.LoadSceneNow("MainMenu")) {
        ShowFailure("The game's content has errors (see the browser's console).");
        return false;
    }
    return true;
}

void Step() {
    if (!game) {
        if (!WebStorage::Ready()) return;
        if (!StartGame()) {
            game.reset();
            emscripten_cancel_main_loop();
        }
        return;
    }
    game->app->Frame();
    game->engine->Prefs().Flush();
    if (game->engine->App().quitRequested) emscripten_cancel_main_loop();
}

// Nothing solid between the two points (hitting `target` or a part of it counts as clear).
bool Clear(const SceneObject* body, Vector3 from, Vector3 to, const SceneObject* target) {
    const Vector3 d = to - from;
    const float len = d.Magnitude();
    if (len < 1e-3f) return true;
    const auto hit = Physics::Current().Raycast(from, d, len - 0.05f,
                                                Physics::kDefaultRaycastLayers, body, false);
    if (!hit) return true;
    for (const SceneObject* o = &hit->collider->Owner(); o; o = o->Parent())
        if (o == target) return true;
    return false;
}

// The body fits along the floor from `feet` for `metres` towards `to`: a line
// of sight at eye level passes over a sofa that a walker's knees and shoulders
// meet, so the walk is checked at knee and chest height, at the middle and
// both sides of the body.
bool Walkable(const SceneObject& body, Vector3 feet, Vector3 to, float metres) {
    Vector3 d(to.x - feet.x, 0, to.z - feet.z);
    const float flat = d.Magnitude();
    if (flat < 1e-3f || metres <= 0.0f) return true;
    d = d * (1.0f / flat);
    const Vector3 side(d.z, 0, -d.x);
    constexpr float kHalfWidth = 0.32f;  // the player's capsule, and a little room
    for (const float height : {0.3f, 1.0f})
        for (const float offset : {-kHalfWidth, 0.0f, kHalfWidth}) {
            const Vector3 from = feet + Vector3(0, height, 0) + side * offset;
            if (!Clear(&body, from, from + d * std::min(metres, flat), nullptr)) return false;
        }
    return true;
}

// The way to the current item as a player who knows the house walks it: from
// the nearest waypoint the body can walk to, along the house's waypoints, one
// after the other, and straight to the item once it is in sight, near and
// nothing stands in the way. Kept between probes, planned again for a new item
// or when the next waypoint cannot be walked to from where the body stands.
class WayFinder {
public:
    Vector3 NextStop(const SceneObject& body, Vector3 goal, SceneObject* item, float reach) {
        const Vector3 at = body.transform.Position();
        const float toGoal = std::hypot(goal.x - at.x, goal.z - at.z);
        if (toGoal < 4.0f && Clear(&body, at + Vector3(0, 1.0f, 0), goal, item) &&
            Walkable(body, at, goal, toGoal - reach * 0.6f)) {
            route.clear();
            return goal;
        }
        if (item != planned.Get()) Plan(body, goal, item);
        while (!route.empty() && std::hypot(route.front().x - at.x, route.front().z - at.z) < 0.5f)
            route.erase(route.begin());
        if (!route.empty() && !Walkable(body, at, route.front(), (route.front() - at).Magnitude()))
            Plan(body, goal, item);
        return route.empty() ? goal : route.front();
    }

private:
    void Plan(const SceneObject& body, Vector3 goal, SceneObject* item) {
        planned = item;
        route.clear();
        const Vector3 at = body.transform.Position();
        const std::vector<NavWaypoint*> waypoints = FindObjectsOfType<NavWaypoint>();
        NavWaypoint* start = nullptr;
        float nearest = 1e30f;
        for (NavWaypoint* w : waypoints) {
            const Vector3 p = w->GetTransform().Position();
            const float d = (p - at).Magnitude();
            if (d < nearest && Walkable(body, at, p, d)) {
                nearest = d;
                start = w;
            }
        }
        // Pressed against something with no waypoint in a clear line: start from the nearest.
        if (!start) start = NavWaypoint::Nearest(at, waypoints);
        for (NavWaypoint* w :
             NavWaypoint::Path(start, NavWaypoint::Nearest(goal, waypoints), waypoints))
            route.push_back(w->GetTransform().Position());
    }

    Ref<SceneObject> planned;
    std::vector<Vector3> route;
};

WayFinder& Way() {
    static WayFinder way;
    return way;
}

// The level being played, for the page's own tests: the current instruction,
// whether the level is won, and where the current task's item is from the
// camera (degrees right and up of the view's centre, metres) and whether the
// use action would reach it now.
nlohmann::json DescribeLevel() {
    nlohmann::json out = nlohmann::json::object();
    const Velmo_GameManager* manager = Velmo_GameManager::Instance.Get();
    const Velmo_LevelHandler* tasks = Velmo_LevelHandler::Instance.Get();
    if (!manager || !tasks) return out;
    out["levelComplete"] = manager->isLevelComplete;
    out["levelFailed"] = manager->IsLevelFailed();
    const int point = tasks->arrayIndex - 1;
    if (point >= 0 && point < static_cast<int>(tasks->instructionText.size()))
        out["instruction"] = tasks->instructionText[static_cast<size_t>(point)];
    SceneObject* item = tasks->CurrentItem();
    const Camera* camera = Camera::Main();
    if (!item || !camera) return out;
    const Transform& view = camera->GetTransform();
    const Vector3 eye = view.Position();
    out["camera"] = {{"x", eye.x}, {"y", eye.y}, {"z", eye.z}};
    const Vector3 local =
        view.Rotation().Inverse() * (Velmo_GuideArrow::AimPoint(*item) - view.Position());
    const float flat = std::sqrt(local.x * local.x + local.z * local.z);
    const FirstPersonUse* use = Engine::Current().FindObjectOfType<FirstPersonUse>();
    // The use reaches only the tagged object itself, not a part of it.
    const bool aimed = use && use->Aimed() == item && use->AimsAtUsable();
    out["target"] = {{"name", item->name},
                     {"right", std::atan2(local.x, local.z) * Mathf::Rad2Deg},
                     {"up", std::atan2(local.y, flat) * Mathf::Rad2Deg},
                     {"metres", local.Magnitude()},
                     {"reach", use ? use->reach : 0.0f},
                     {"aimed", aimed}};
    if (use) {
        // The way there, as a player who knows the house would walk it: degrees right of
        // the view and metres, on the floor.
        const Vector3 at = use->Owner().transform.Position();
        const Vector3 stop =
            Way().NextStop(use->Owner(), Velmo_GuideArrow::AimPoint(*item), item, use->reach);
        const Vector3 way = view.Rotation().Inverse() * (stop - view.Position());
        const float dx = stop.x - at.x, dz = stop.z - at.z;
        out["way"] = {{"right", std::atan2(way.x, way.z) * Mathf::Rad2Deg},
                      {"metres", std::sqrt(dx * dx + dz * dz)}};
    }
    return out;
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE const char* velmo_probe() {
    static std::string text;
    if (!game || !game->engine) {
        text = "{}";
        return text.c_str();
    }
    nlohmann::json level = DescribeLevel();
    level["advert"] = game->app->AdvertShown();
    // Every advert on screen, a banner too (none fills with no network).
    int adverts = 0;
    bool interstitialReady = false;
    if (const auto* sim = game->engine->FindService<AdNetworkSimulation>())
        for (const AdView& v : sim->Views()) {
            adverts += v.visible ? 1 : 0;
            interstitialReady = interstitialReady || (v.format == AdFormat::Interstitial &&
                                                      v.state == AdViewState::Ready);
        }
    level["advertsShown"] = adverts;
    level["interstitialReady"] = interstitialReady;
    // The safe area as the game was told it, in CSS pixels.
    const SafeAreaInsets& safe = game->engine->App().safeArea;
    const float r = game->app->PixelRatio();
    level["safeArea"] = {{"top", safe.top / r},
                         {"right", safe.right / r},
                         {"bottom", safe.bottom / r},
                         {"left", safe.left / r}};
    text = WebProbe::Describe(*game->engine, game->app->PixelRatio(), std::move(level));
    return text.c_str();
}

int main() {
    WebStorage::Mount();
    emscripten_set_main_loop(Step, 0, false);
    return 0;
}
