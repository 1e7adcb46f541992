/*
 * Replaces the global operator new and delete with malloc and free, and counts the blocks taken
 * between Start and Stop. The forms of new go through Take or TakeAligned, which call Count before
 * allocating. The total is shared by all threads, and Start zeroes it, so counted stretches cannot
 * be nested.
 */
#include "bench/AllocationCounter.h"

#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> counting{false};
std::atomic<uint64_t> counted{0};
bool trace = false;
thread_local bool inTrace = false;  // backtrace() may allocate on its first call

void Count() {
    if (!counting.load(std::memory_order_relaxed)) return;
    counted.fetch_add(1, std::memory_order_relaxed);
    // An allocation made while tracing is still counted, but not traced, or Count would call
    // itself without end.
    if (!trace || inTrace) return;
    inTrace = true;
    void* frames[24];
    const int n = backtrace(frames, 24);
    static const char kLine[] = "---- allocation in a counted stretch:\n";
    // Written straight to the descriptor, as stdio might allocate here; the -1 leaves out the
    // closing zero byte.
    [[maybe_unused]] const ssize_t w = write(STDERR_FILENO, kLine, sizeof kLine - 1);
    backtrace_symbols_fd(frames, n, STDERR_FILENO);
    inTrace = false;
}

void* Take(std::size_t size) {
    Count();
    // malloc(0) may return null, which would look like a failure, so an empty request takes one
    // byte.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

void* TakeAligned(std::size_t size, std::align_val_t align) {
    Count();
    // Rounds up: 100 bytes aligned to 64 become 128.
    const auto a = static_cast<std::size_t>(align);
    // aligned_alloc wants a size that is a multiple of the alignment.
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
    throw std::bad_alloc();
}

}  // namespace

void AllocationCounter::Start() {
    // The environment is read once, at the first Start; unset, empty or beginning with 0 means no
    // trace.
    static const bool wantTrace = [] {
        const char* v = std::getenv("VELMO_BENCH_ALLOC_TRACE");
        return v && *v && *v != '0';
    }();
    trace = wantTrace;
    counted.store(0, std::memory_order_relaxed);
    counting.store(true, std::memory_order_relaxed);
}

uint64_t AllocationCounter::Stop() {
    counting.store(false, std::memory_order_relaxed);
    return counted.load(std::memory_order_relaxed);
}

// The replaceable forms; the nothrow and array forms of the library call these.
void* operator new(std::size_t size) {
    return Take(size);
}
void* operator new[](std::size_t size) {
    return Take(size);
}
void* operator new(std::size_t size, std::align_val_t align) {
    return TakeAligned(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align) {
    return TakeAligned(size, align);
}
void operator delete(void* p) noexcept {
    // free takes blocks from both malloc and aligned_alloc, so every form of delete can use it.
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
