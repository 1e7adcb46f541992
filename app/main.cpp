// velmo: the game. Without options it opens a window; see --help.

#include <cstdio>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/GameApp.h"
#ifdef VELMO_HAS_DESKTOP
#include "app/DesktopRun.h"
#endif

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    const ParseResult parsed = ParseCommandLine(args);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "velmo: %s\n", parsed.error.c_str());
        return 2;
    }
    const LaunchOptions& options = parsed.options;
    if (options.help) {
        std::fputs(HelpText().c_str(), stdout);
        return 0;
    }
    if (options.checkContent) return RunCheckContent(options);
#ifdef VELMO_HAS_DESKTOP
    if (!options.headless) return RunDesktop(options);
#else
    if (!options.headless && !options.screenshotPath.empty()) {
        std::fprintf(stderr,
                     "velmo: --screenshot needs the desktop front end, which this build lacks\n");
        return 1;
    }
#endif
    return RunHeadless(options);
}
