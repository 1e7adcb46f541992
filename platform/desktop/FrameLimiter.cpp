#include "platform/desktop/FrameLimiter.h"

void FrameLimiter::SetTarget(int target) {
    if (target == fps) return;
    fps = target;
    next = -1.0;
}

double FrameLimiter::Wait() {
    if (fps <= 0) return 0.0;
    const double period = 1.0 / fps;
    const double start = now();
    if (next < 0.0 || start - next > period) {
        // First frame, or more than a frame behind: start the schedule from now.
        next = start + period;
        return 0.0;
    }
    // Sleep most of the way, then yield-spin the last millisecond: OS sleeps overshoot.
    for (double t = start; t < next; t = now()) {
        const double left = next - t;
        sleep(left > 0.002 ? left - 0.001 : 0.0);
    }
    next += period;
    return now() - start;
}
