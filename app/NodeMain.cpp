// velmo built for Node: the headless game (no window, no sound device) on the
// real file system, so CI can run the very code the browser runs through
// --headless --autoplay and compare it with the native build. It takes the
// desktop binary's options; those that need a window say so.

#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/ContentCheck.h"
#include "app/GameApp.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    LaunchOptions options;
    if (const std::optional<int> code = PrepareLaunch(args, false, options)) return *code;
    if (options.checkContent) return RunCheckContent(options);
    if (!options.headless || !options.screenshotPath.empty()) {
        std::fprintf(stderr, "velmo: this build runs only --headless, without --screenshot\n");
        return 1;
    }
    // Wasm exceptions that leave main reach Node as an opaque object: say what went wrong.
    try {
        return RunHeadless(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velmo: %s\n", e.what());
        return 1;
    }
}
