/*
 * Static access to application-wide settings and requests. Each call looks up the current engine,
 * then reads or writes its App() record or forwards to its Platform() layer. Nothing is kept here,
 * so a setting belongs to whichever engine is current at the call.
 */
#include "platform/Application.h"

#include "platform/Engine.h"

void Application::Quit() {
    Engine& e = Engine::Current();
    // Set before the platform is told, so code that runs during its Quit() already sees
    // IsQuitRequested() return true.
    e.App().quitRequested = true;
    e.Platform().Quit();
}

bool Application::IsQuitRequested() {
    return Engine::Current().App().quitRequested;
}

void Application::OpenURL(std::string_view url) {
    Engine::Current().Platform().OpenURL(std::string(url));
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
