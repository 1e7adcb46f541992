#pragma once
// The no-connection screen. While it is up a running level is paused; Retry
// closes it once the network is back and otherwise keeps it up. Closing it
// over the pause or level-failed screen leaves the level paused: those
// screens say the game is stopped, and the countdown must not run under them.

#include "platform/scene/Component.h"
#include "ui/VelmoScreen.h"

template <typename T>
class TypeBuilder;

class VelmoScreen_InternetCheck : public VelmoScreen {
public:
    static constexpr const char* kNoConnectionLine = "Error. Check internet connection!";

    void OnEnable() override;
    void OnDisable() override;

    void Button_RetryClicked();

    static void Reflect(TypeBuilder<VelmoScreen_InternetCheck>& t);

private:
    // True when taking this screen away shows the pause or level-failed screen again.
    bool UncoversStoppedGame() const;
};
