#pragma once
// Headless time: every frame moves real time on by a fixed step (1/60 s by
// default); a test may also move it on by hand between frames.

#include "platform/core/Clock.h"

class VirtualClock final : public Clock {
public:
    explicit VirtualClock(double stepSeconds = 1.0 / 60.0) : step(stepSeconds) {}

    double BeginFrame() override {
        // Counted in whole steps, so that 60 frames of 1/60 s read exactly 1 s.
        ++frames;
        return Now();
    }
    double Now() const override { return static_cast<double>(frames) * step + extra; }

    void SetStep(double stepSeconds) {
        extra = Now();
        frames = 0;
        step = stepSeconds;
    }
    double Step() const { return step; }
    // Real time that passes outside any frame (the next frame sees it as a long one).
    void Advance(double seconds) { extra += seconds; }

private:
    double step;
    long long frames = 0;
    double extra = 0.0;
};
