#pragma once
// Real time in the browser: the page's monotonic clock (performance.now()).
// A hidden tab gets no frames; the time it spent hidden is taken out, so the
// game's real-time countdowns do not jump when the player comes back.

#include <emscripten/emscripten.h>

#include "platform/core/Clock.h"

class WebClock final : public Clock {
public:
    WebClock() : start(emscripten_get_now()) {}
    double BeginFrame() override { return Now(); }
    double Now() const override { return (emscripten_get_now() - start) / 1000.0 - hidden; }
    void AddHidden(double seconds) { hidden += seconds; }

private:
    double start;
    double hidden = 0.0;
};
