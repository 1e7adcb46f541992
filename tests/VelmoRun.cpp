/*
 * Runs the game through the shell and gathers its output until the pipe closes.
 */
#include "VelmoRun.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>

VelmoRun RunVelmo(const std::string& args, const std::string& env) {
    const std::string command =
        (env.empty() ? "" : env + " ") + std::string(VELMO_BINARY) + " " + args + " 2>&1";
    VelmoRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 512> buffer{};
    while (fgets(buffer.data(), buffer.size(), pipe)) run.out += buffer.data();
    const int raw = pclose(pipe);
    // A wait status needs unpacking: exit code 2 gives 2, an end by signal gives -1.
    run.status = raw != -1 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}
