/*
 * Carries out the game's requests on the current engine: settings are read from and written to its
 * ApplicationState, effects go to its platform services. Window focus and advert cover are stored
 * apart but count as one focus. The two Report methods compare it before and after their change,
 * and only a real difference is sent to the scene's objects.
 */
#include "platform/scene/Application.h"

#include <algorithm>
#include <vector>

#include "platform/core/Reflection.h"
#include "platform/scene/Engine.h"

void Application::Quit() {
    Engine& e = Engine::Current();
    // Set before the back end is asked, so the request is already visible while its Quit runs.
    e.App().quitRequested = true;
    e.Platform().Quit();
}

bool Application::IsQuitRequested() {
    return Engine::Current().App().quitRequested;
}

bool Application::CanQuit() {
    return Engine::Current().App().canQuit;
}

bool Application::OpenURL(std::string_view url) {
    Engine& e = Engine::Current();
    const bool handed = e.Platform().OpenURL(std::string(url));
    if (!handed) ++e.App().failedLinks;
    return handed;
}

int Application::FailedLinks() {
    Engine& e = Engine::Current();
    // The back end gives the failures since the last call, so each is added once; a negative
    // answer counts as 0.
    e.App().failedLinks += std::max(0, e.Platform().TakeLateLinkFailures());
    return e.App().failedLinks;
}

void Application::SetTargetFrameRate(int fps) {
    Engine::Current().App().targetFrameRate = fps;
}

int Application::TargetFrameRate() {
    return Engine::Current().App().targetFrameRate;
}

void Application::SetRunInBackground(bool value) {
    Engine::Current().App().runInBackground = value;
}

bool Application::RunInBackground() {
    return Engine::Current().App().runInBackground;
}

RuntimePlatform Application::Platform() {
    return Engine::Current().App().platform;
}

const std::string& Application::BundleIdentifier() {
    return Engine::Current().App().bundleIdentifier;
}

NetworkReachability Application::InternetReachability() {
    return Engine::Current().Platform().Reachability();
}

const SafeAreaInsets& Application::SafeArea() {
    return Engine::Current().App().safeArea;
}

bool Application::IsFocused() {
    const ApplicationState& a = Engine::Current().App();
    return a.windowFocused && !a.coveredByAdvert;
}

namespace {
void SendFocusChange(bool wasFocused) {
    const bool focused = Application::IsFocused();
    // An advert over a focused window sends one change; the window then losing focus sends
    // nothing, as the whole was already false.
    if (focused == wasFocused) return;
    std::vector<SceneObject*> objects;
    Engine::Current().ForEachObject([&](SceneObject& o) {
        if (o.ActiveInHierarchy()) objects.push_back(&o);
    });
    // Collected first: a handler may change the hierarchy.
    std::vector<Ref<SceneObject>> alive(objects.begin(), objects.end());
    // References are tested before each send, since an earlier handler may have destroyed the
    // object.
    for (const Ref<SceneObject>& o : alive)
        if (o) o->SendMessage("OnApplicationFocus", Value(focused));
    // A second pass, so every focus message goes out before the first pause message; objects
    // switched off by then are passed over.
    for (const Ref<SceneObject>& o : alive)
        if (o && o->ActiveInHierarchy()) o->SendMessage("OnApplicationPause", Value(!focused));
}
}  // namespace

void Application::ReportWindowFocus(bool focused) {
    // Has to be read before the flag is written, or no change would be seen.
    const bool was = IsFocused();
    Engine::Current().App().windowFocused = focused;
    SendFocusChange(was);
}

void Application::ReportAdvertCover(bool covered) {
    // Same order as for the window: the old focus first, then the new flag.
    const bool was = IsFocused();
    Engine::Current().App().coveredByAdvert = covered;
    SendFocusChange(was);
}
