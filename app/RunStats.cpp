/*
 * Measures the process for one summary line: the constructor notes the time and Line takes the
 * difference, so the object has to be made when the run starts.
 */
#include "app/RunStats.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

static double WallSeconds() {
    // A steady clock is unaffected by changes to the system time; only differences between its
    // readings mean anything.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

RunStats::RunStats() : startWall(WallSeconds()) {}

double RunStats::PeakMemoryMB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) != 0) continue;
        std::istringstream in(line.substr(6));
        // The kernel reports kB: 3789 becomes 3.7 MB.
        double kb = 0;
        in >> kb;
        return kb / 1024.0;
    }
    return 0.0;
}

std::string RunStats::Line(uint64_t frames, double simulatedSeconds) const {
    char buf[160];
    std::snprintf(buf, sizeof buf,
                  "velmo: %llu frames, %.3f s simulated, %.3f s wall, peak memory %.1f MB",
                  static_cast<unsigned long long>(frames), simulatedSeconds,
                  WallSeconds() - startWall, PeakMemoryMB());
    return buf;
}
