#pragma once
// The benchmark binary replaces the global operator new with one that can
// count: a benchmark switches counting on around the work it asks about and
// reads how many blocks were taken from the heap meanwhile. Off, the count
// costs one relaxed load per allocation, so the other benchmarks are not moved.
//
// With VELMO_BENCH_ALLOC_TRACE=1 in the environment, every counted allocation
// also prints its call stack to stderr: how a steady frame's allocations are
// found, call site by call site.

#include <cstdint>

namespace AllocationCounter {

// Starts counting from zero.
void Start();
// Stops counting; returns the number of allocations since Start().
uint64_t Stop();

}  // namespace AllocationCounter
