#pragma once
// Holds the loop to a target frame rate. Keeps a schedule of frame deadlines
// rather than sleeping a fixed time after each frame, so the average rate is
// right even though sleeps overshoot; a frame that ran long resets the
// schedule instead of being followed by a burst of catch-up frames.

#include <cstdint>
#include <functional>

class FrameLimiter {
public:
    using NowFn = std::function<double()>;        // seconds
    using SleepFn = std::function<void(double)>;  // seconds

    FrameLimiter(NowFn nowFn, SleepFn sleepFn) : now(std::move(nowFn)), sleep(std::move(sleepFn)) {}

    // fps <= 0: no limit.
    void SetTarget(int fps);
    int Target() const { return fps; }
    // Call once per frame, after presenting; waits until the next deadline.
    // Returns the seconds waited.
    double Wait();

private:
    NowFn now;
    SleepFn sleep;
    int fps = 0;
    double next = -1.0;
};
