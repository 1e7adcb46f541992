#pragma once
// Timed routines as C++20 coroutines. A routine is a member function of a
// component returning `Routine`; `Component::StartRoutine` runs it at once up
// to its first wait and returns a handle that can stop it. Waits:
//   co_await WaitForSeconds(s);          // scaled game time; stands still at time scale 0
//   co_await WaitForSecondsRealtime(s);  // real time, whatever the time scale
//   co_await WaitForEndOfFrame();        // after everything else of this frame
//   co_await NextFrame();                // the next frame, after its per-frame steps
// All of a component's routines end when it or its object is destroyed or
// deactivated.

#include <coroutine>
#include <cstddef>
#include <memory>

#include "platform/core/ScenePool.h"

class Component;
class RoutineScheduler;

struct RoutineState : std::enable_shared_from_this<RoutineState> {
    std::coroutine_handle<> frame;
    Component* owner = nullptr;
    RoutineScheduler* scheduler = nullptr;
    bool running = false;
    bool finished = false;
    bool stopRequested = false;
};

class Routine {
public:
    struct promise_type {
        // Frames from the pool: routines start all the time (a timer restarts
        // itself every second), and a frame is a block of a few hundred bytes.
        static void* operator new(std::size_t size) { return ScenePool::Allocate(size); }
        static void operator delete(void* frame, std::size_t size) noexcept {
            ScenePool::Free(frame, size);
        }
        RoutineState* state = nullptr;
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& other) noexcept : frame(other.frame) { other.frame = {}; }
    Routine& operator=(Routine&&) = delete;
    ~Routine() {
        if (frame) frame.destroy();
    }

    // Hands the coroutine frame over to the scheduler.
    Handle Release() {
        Handle h = frame;
        frame = {};
        return h;
    }

private:
    explicit Routine(Handle h) : frame(h) {}
    Handle frame;
};

// A handle to a started routine; it outlives the routine and then reads as not running.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::shared_ptr<RoutineState> s) : state(std::move(s)) {}
    bool IsRunning() const { return state && !state->finished && !state->stopRequested; }
    void Stop();
    explicit operator bool() const { return IsRunning(); }

private:
    friend class RoutineScheduler;
    friend class Component;
    std::shared_ptr<RoutineState> state;
};

enum class WaitKind { GameSeconds, RealSeconds, EndOfFrame, NextFrame };

struct RoutineWait {
    WaitKind kind;
    double seconds = 0.0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

inline RoutineWait WaitForSeconds(double seconds) {
    return {WaitKind::GameSeconds, seconds};
}
inline RoutineWait WaitForSecondsRealtime(double seconds) {
    return {WaitKind::RealSeconds, seconds};
}
inline RoutineWait WaitForEndOfFrame() {
    return {WaitKind::EndOfFrame, 0.0};
}
inline RoutineWait NextFrame() {
    return {WaitKind::NextFrame, 0.0};
}
