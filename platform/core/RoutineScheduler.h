#pragma once
// Keeps the suspended routines and resumes them when they are due. Waits on
// time sit in two min-heaps ordered by due time, so a frame in which nothing
// is due costs a comparison with each heap's top, whatever the number of
// suspended routines.

#include <cstdint>
#include <functional>
#include <memory>
#include <queue>
#include <vector>

#include "platform/core/Routine.h"

class RoutineScheduler {
public:
    RoutineScheduler() = default;
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    RoutineHandle Start(Component* owner, Routine routine);
    void Stop(const std::shared_ptr<RoutineState>& state);

    // Called by the waits of a suspending routine.
    void Suspend(RoutineState* state, WaitKind kind, double seconds);

    // The frame's clock readings, set by the engine before it resumes anything.
    void SetNow(double gameTime, double realTime, uint64_t frame) {
        gameNow = gameTime;
        realNow = realTime;
        frameNow = frame;
    }
    // Resumes routines whose one-frame or timed wait is over.
    void ResumeDue();
    void ResumeEndOfFrame();

    size_t SuspendedCount() const;

private:
    struct Entry {
        double due;
        uint64_t seq;
        uint64_t frame;  // the frame it suspended in; never resumed in that same frame
        std::shared_ptr<RoutineState> state;
    };
    struct Later {
        bool operator()(const Entry& a, const Entry& b) const {
            return a.due != b.due ? a.due > b.due : a.seq > b.seq;
        }
    };
    using Heap = std::priority_queue<Entry, std::vector<Entry>, Later>;

    void Resume(const std::shared_ptr<RoutineState>& state);
    void Finish(RoutineState& state);
    void ResumeHeap(Heap& heap, double now);

    Heap gameHeap;
    Heap realHeap;
    std::vector<Entry> nextFrame;
    std::vector<Entry> endOfFrame;
    uint64_t seq = 0;
    double gameNow = 0.0;
    double realNow = 0.0;
    uint64_t frameNow = 0;
};
