#pragma once
// Application services without a window: nothing is opened or quit for real;
// every request is recorded so tests can assert what the player would have seen.

#include <string>
#include <vector>

#include "platform/scene/Application.h"

class HeadlessPlatform final : public PlatformServices {
public:
    void Quit() override { ++quitCount; }
    void OpenURL(const std::string& url) override { openedUrls.push_back(url); }
    NetworkReachability Reachability() const override { return reachability; }

    NetworkReachability reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
    std::vector<std::string> openedUrls;
    int quitCount = 0;
};
