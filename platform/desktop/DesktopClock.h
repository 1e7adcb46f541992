#pragma once
// Real time for the windowed game, less the time the loop spent idle while
// the window was in the background: the game did not run then, so its real
// clock (countdowns, real-time waits) must not jump when the player returns.

#include <chrono>

#include "platform/core/Clock.h"

class DesktopClock final : public Clock {
public:
    DesktopClock() : start(std::chrono::steady_clock::now()) {}
    double BeginFrame() override { return Now(); }
    double Now() const override { return Wall() - idle; }
    // Seconds since the clock was made, idle time included.
    double Wall() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    void AddIdle(double seconds) { idle += seconds; }

private:
    std::chrono::steady_clock::time_point start;
    double idle = 0.0;
};
