#pragma once
// Real-time readings for components that must run while the game's time scale
// is 0 (tweens on the pause and result screens).

#include "platform/scene/Component.h"

class RealTime : public Component {
public:
    // Seconds since the app started, whatever the time scale.
    static float time();
    // The real duration of the last frame, in seconds.
    static float deltaTime();
};
