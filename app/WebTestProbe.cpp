#include "app/WebTestProbe.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "gameplay/Velmo_GameManager.h"
#include "platform/adnetworks/AdNetworkSimulation.h"
#include "platform/firstperson/FirstPersonUse.h"
#include "platform/render/Camera.h"
#include "platform/scene/Application.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/web/WebApp.h"
#include "platform/web/WebProbe.h"
#include "tasks/Velmo_LevelHandler.h"

std::string WebTestProbe::Describe(Engine& engine, const WebApp& app) {
    nlohmann::json out = nlohmann::json::object();
    out["advert"] = app.AdvertShown();
    // Every advert on screen, a banner too (none fills with no network).
    int adverts = 0;
    bool interstitialReady = false;
    if (const auto* sim = engine.FindService<AdNetworkSimulation>())
        for (const AdView& v : sim->Views()) {
            adverts += v.visible ? 1 : 0;
            interstitialReady = interstitialReady || (v.format == AdFormat::Interstitial &&
                                                      v.state == AdViewState::Ready);
        }
    out["advertsShown"] = adverts;
    out["interstitialReady"] = interstitialReady;
    // The safe area as the game was told it, in CSS pixels.
    const SafeAreaInsets& safe = engine.App().safeArea;
    const float r = app.PixelRatio();
    out["safeArea"] = {{"top", safe.top / r},
                       {"right", safe.right / r},
                       {"bottom", safe.bottom / r},
                       {"left", safe.left / r}};
    const Velmo_GameManager* manager = Velmo_GameManager::Instance.Get();
    const Velmo_LevelHandler* tasks = Velmo_LevelHandler::Instance.Get();
    SceneObject* item = tasks ? tasks->CurrentItem() : nullptr;
    const Camera* camera = Camera::Main();
    if (manager && tasks) {
        out["levelComplete"] = manager->isLevelComplete;
        out["levelFailed"] = manager->IsLevelFailed();
        const int point = tasks->arrayIndex - 1;
        if (point >= 0 && point < static_cast<int>(tasks->instructionText.size()))
            out["instruction"] = tasks->instructionText[static_cast<size_t>(point)];
    }
    if (manager && item && camera) {
        // Where the current item is: degrees right and up of the view's centre, metres,
        // and whether the use action would reach it now.
        const Transform& view = camera->GetTransform();
        const Vector3 eye = view.Position();
        out["camera"] = {{"x", eye.x}, {"y", eye.y}, {"z", eye.z}};
        const Vector3 aim = NavRoute::AimPoint(*item);
        const Vector3 local = view.Rotation().Inverse() * (aim - view.Position());
        const float flat = std::sqrt(local.x * local.x + local.z * local.z);
        const FirstPersonUse* use = engine.FindObjectOfType<FirstPersonUse>();
        // The use reaches only the tagged object itself, not a part of it.
        const bool aimed = use && use->Aimed() == item && use->AimsAtUsable();
        out["target"] = {{"name", item->name},
                         {"right", std::atan2(local.x, local.z) * Mathf::Rad2Deg},
                         {"up", std::atan2(local.y, flat) * Mathf::Rad2Deg},
                         {"metres", local.Magnitude()},
                         {"reach", use ? use->reach : 0.0f},
                         {"aimed", aimed}};
        if (use) {
            // The next stop of the way there: degrees right of the view and metres, on the
            // floor.
            const SceneObject& body = use->Owner();
            const Vector3 at = body.transform.Position();
            const Vector3 stop = way.NextStop(body, view.Position(), *item, aim);
            const Vector3 ahead = view.Rotation().Inverse() * (stop - view.Position());
            const float dx = stop.x - at.x, dz = stop.z - at.z;
            out["way"] = {{"right", std::atan2(ahead.x, ahead.z) * Mathf::Rad2Deg},
                          {"metres", std::sqrt(dx * dx + dz * dz)}};
        }
    }
    return WebProbe::Describe(engine, app.PixelRatio(), std::move(out));
}
