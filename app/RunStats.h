#pragma once
// What `--stats` prints when a run ends: frames, simulated and wall seconds,
// and the peak resident memory of the process, so whole-process benchmarks
// need no outside tools.

#include <cstdint>
#include <string>

class RunStats {
public:
    RunStats();
    // "velmo: 600 frames, 10.000 s simulated, 0.052 s wall, peak memory 3.7 MB"
    std::string Line(uint64_t frames, double simulatedSeconds) const;
    // VmHWM of /proc/self/status in MB; 0 where it cannot be read.
    static double PeakMemoryMB();

private:
    double startWall;
};
