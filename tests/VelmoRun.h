#pragma once
// Runs the built game (VELMO_BINARY) as a child process, for the tests of what
// a player or a script sees of it: its exit status and everything it printed.
// Wasm under Node has no child processes: such a test skips there first
// (VELMO_SKIP_IN_WASM(kWasmNoProcesses), WasmSkip.h).

#include <string>

struct VelmoRun {
    int status = -1;  // the exit status; -1 when it could not start or did not exit
    std::string out;  // stdout and stderr as they came
};

// `args`, and `env` (assignments before the command, "VELMO_ADS=bogus"), are the
// tests' own fixed strings: the shell reads them as they are.
VelmoRun RunVelmo(const std::string& args, const std::string& env = "");
