#pragma once
// Application services without a window: nothing is opened or quit for real;
// every request is recorded so tests can assert what the player would have seen.

#include <string>
#include <utility>
#include <vector>

#include "platform/scene/Application.h"

class HeadlessPlatform final : public PlatformServices {
public:
    void Quit() override { ++quitCount; }
    bool OpenURL(const std::string& url) override {
        openedUrls.push_back(url);
        return opensLinks;
    }
    int TakeLateLinkFailures() override { return std::exchange(lateLinkFailures, 0); }
    NetworkReachability Reachability() const override { return reachability; }
    std::vector<std::string> PreferredLanguages() const override { return languages; }

    NetworkReachability reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
    std::vector<std::string> openedUrls;
    bool opensLinks = true;    // false: every link fails to reach an opener
    int lateLinkFailures = 0;  // links an opener is to give up on, reported at the next ask
    int quitCount = 0;
    std::vector<std::string> languages;  // what the system asks for; none by default
};
