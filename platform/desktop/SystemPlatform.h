#pragma once
// Application services of a real desktop run (with or without a window):
// links open in the system's opener, reachability is a default route out
// through a running link (NetworkRoutes.h), quit ends the main loop.

#include <vector>

#include "platform/scene/Application.h"

class SystemPlatform final : public PlatformServices {
public:
    void Quit() override { quit = true; }
    // Spawns `xdg-open URL` directly (argument vector, no shell), so nothing in
    // the URL can run as a command.
    bool OpenURL(const std::string& url) override;
    // Openers that exited with a failure (no browser, no handler for the scheme).
    int TakeLateLinkFailures() override;
    NetworkReachability Reachability() const override;
    // From LANGUAGE, LC_ALL, LC_MESSAGES and LANG, as gettext reads them.
    std::vector<std::string> PreferredLanguages() const override;
    ~SystemPlatform() override;
    bool quit = false;

private:
    void Reap(bool block);
    std::vector<int> openers;  // spawned openers not yet reaped
    int lateFailures = 0;
};
