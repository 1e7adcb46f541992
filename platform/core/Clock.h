#pragma once
// Where the engine reads real time from: the real clock on the desktop, a
// virtual clock (fixed step per frame, advanced by tests) when headless.

class Clock {
public:
    virtual ~Clock() = default;
    // Called once at the start of each frame; returns real seconds since the
    // clock was made.
    virtual double BeginFrame() = 0;
    // Real seconds since the clock was made, read at any moment.
    virtual double Now() const = 0;
};

class RealClock final : public Clock {
public:
    RealClock();
    double BeginFrame() override { return Now(); }
    double Now() const override;

private:
    long long startNanos;
};
