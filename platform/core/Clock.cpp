/*
 * Real time is the steady clock's reading less the one kept at construction, so system clock
 * changes never move it.
 */
#include "platform/core/Clock.h"

#include <chrono>

static long long SteadyNanos() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

RealClock::RealClock() : startNanos(SteadyNanos()) {}

double RealClock::Now() const {
    return static_cast<double>(SteadyNanos() - startNanos) * 1e-9;
}
