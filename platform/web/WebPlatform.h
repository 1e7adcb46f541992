#pragma once
// Application services in the browser: links open in a new tab (never in
// place of the game), reachability is the browser's online flag, haptics are
// short vibrations where the phone's browser has them, and quitting is not
// offered (a page is left by the player, not by the game).

#include <string>
#include <vector>

#include "platform/scene/Application.h"
#include "platform/scene/Haptics.h"

class WebPlatform final : public PlatformServices, public Haptics::Device {
public:
    void Quit() override {}
    // Only http(s) links are opened, with no access back to the game's page.
    bool OpenURL(const std::string& url) override;
    NetworkReachability Reachability() const override;
    // navigator.languages, best first.
    std::vector<std::string> PreferredLanguages() const override;
    void Play(HapticType type) override;
};
