#include "platform/core/RoutineScheduler.h"

#include <exception>
#include <string>

#include "platform/core/Debug.h"

namespace {
// Virtual clocks add up fixed steps in floating point; a wait of exactly 1 s
// must not slip a frame because 60 steps of 1/60 sum to 0.99999999.
constexpr double kDueSlack = 1e-9;
thread_local RoutineScheduler* activeScheduler = nullptr;
}  // namespace

void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Debug::LogError(std::string("A routine ended with an exception: ") + e.what());
    } catch (...) {
        Debug::LogError("A routine ended with an unknown exception");
    }
}

void RoutineHandle::Stop() {
    if (state && state->scheduler) state->scheduler->Stop(state);
}

void RoutineWait::await_suspend(Routine::Handle h) const {
    RoutineState* state = h.promise().state;
    state->scheduler->Suspend(state, kind, seconds);
}

RoutineScheduler::~RoutineScheduler() {
    auto drain = [](std::vector<Entry>& v) {
        for (Entry& e : v)
            if (!e.state->finished && e.state->frame) e.state->frame.destroy();
        v.clear();
    };
    drain(nextFrame);
    drain(endOfFrame);
    for (Heap* h : {&gameHeap, &realHeap}) {
        while (!h->empty()) {
            const Entry& e = h->top();
            if (!e.state->finished && e.state->frame) e.state->frame.destroy();
            e.state->finished = true;
            h->pop();
        }
    }
}

RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine) {
    auto state = std::allocate_shared<RoutineState>(ScenePoolAllocator<RoutineState>());
    Routine::Handle h = routine.Release();
    h.promise().state = state.get();
    state->frame = h;
    state->owner = owner;
    state->scheduler = this;
    Resume(state);
    return RoutineHandle(state);
}

void RoutineScheduler::Stop(const std::shared_ptr<RoutineState>& state) {
    if (!state || state->finished) return;
    if (state->running) {
        // A routine cannot destroy its own frame while it runs; it ends at its next wait.
        state->stopRequested = true;
        return;
    }
    Finish(*state);
}

void RoutineScheduler::Finish(RoutineState& state) {
    if (state.finished) return;
    state.finished = true;
    if (state.frame) {
        state.frame.destroy();
        state.frame = {};
    }
}

void RoutineScheduler::Suspend(RoutineState* state, WaitKind kind, double seconds) {
    Entry e{0.0, seq++, frameNow, state->shared_from_this()};
    switch (kind) {
        case WaitKind::GameSeconds:
            e.due = gameNow + seconds;
            gameHeap.push(std::move(e));
            break;
        case WaitKind::RealSeconds:
            e.due = realNow + seconds;
            realHeap.push(std::move(e));
            break;
        case WaitKind::EndOfFrame:
            endOfFrame.push_back(std::move(e));
            break;
        case WaitKind::NextFrame:
            nextFrame.push_back(std::move(e));
            break;
    }
}

void RoutineScheduler::Resume(const std::shared_ptr<RoutineState>& state) {
    if (state->finished) return;
    RoutineScheduler* outer = activeScheduler;
    activeScheduler = this;
    state->running = true;
    state->frame.resume();
    state->running = false;
    activeScheduler = outer;
    if (state->frame.done() || state->stopRequested) Finish(*state);
}

void RoutineScheduler::ResumeHeap(Heap& heap, double now) {
    // An entry that suspended in this very frame waits for the next one, even
    // with a wait of 0 s; it is held back so that older entries behind it run.
    std::vector<Entry> heldBack;
    while (!heap.empty()) {
        const Entry& top = heap.top();
        if (top.state->finished) {
            heap.pop();
            continue;
        }
        if (top.due > now + kDueSlack) break;
        Entry e = top;
        heap.pop();
        if (e.frame >= frameNow) {
            heldBack.push_back(std::move(e));
            continue;
        }
        Resume(e.state);
    }
    for (Entry& e : heldBack) heap.push(std::move(e));
}

void RoutineScheduler::ResumeDue() {
    if (!nextFrame.empty()) {
        std::vector<Entry> due;
        due.swap(nextFrame);
        for (Entry& e : due) {
            if (e.frame >= frameNow) {
                nextFrame.push_back(std::move(e));
                continue;
            }
            Resume(e.state);
        }
    }
    ResumeHeap(gameHeap, gameNow);
    ResumeHeap(realHeap, realNow);
}

void RoutineScheduler::ResumeEndOfFrame() {
    // A routine that waits for the end of frame again from here waits for the next one.
    std::vector<Entry> due;
    due.swap(endOfFrame);
    for (Entry& e : due) Resume(e.state);
}

size_t RoutineScheduler::SuspendedCount() const {
    return gameHeap.size() + realHeap.size() + nextFrame.size() + endOfFrame.size();
}
