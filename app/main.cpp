// velmo: the game. Without options it opens a window; see --help.

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/ContentCheck.h"
#include "app/GameApp.h"
#ifdef VELMO_HAS_DESKTOP
#include "app/DesktopRun.h"
#endif

namespace {
// Every level start frees and remakes a few thousand scene objects: memory the
// allocator keeps between loads is reused without fresh page faults, and
// mid-sized blocks (sound clips, file buffers) come from the heap instead of
// a new mapping each time. Untouched pages are not counted as resident.
void KeepFreedMemoryForReuse() {
    mallopt(M_MMAP_THRESHOLD, 32 << 20);  // the largest the allocator accepts
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_TOP_PAD, 64 << 20);
}
}  // namespace

int main(int argc, char** argv) {
    KeepFreedMemoryForReuse();
    std::vector<std::string> args(argv + 1, argv + argc);
#ifdef VELMO_HAS_DESKTOP
    constexpr bool kHasWindow = true;
#else
    constexpr bool kHasWindow = false;
#endif
    LaunchOptions options;
    if (const std::optional<int> code = PrepareLaunch(args, kHasWindow, options)) return *code;
    // Found now rather than after a minute of play: the PNG is written at the end.
    if (!options.screenshotPath.empty()) {
        const std::filesystem::path folder =
            std::filesystem::absolute(options.screenshotPath).parent_path();
        std::error_code ec;
        if (!std::filesystem::is_directory(folder, ec) || ::access(folder.c_str(), W_OK) != 0) {
            std::fprintf(stderr,
                         "velmo: bad value '%s' for --screenshot: %s is not a folder that "
                         "can be written\n",
                         options.screenshotPath.c_str(), folder.string().c_str());
            return 2;
        }
    }
    if (options.checkContent) return RunCheckContent(options);
#ifdef VELMO_HAS_DESKTOP
    if (!options.headless) return RunDesktop(options);
#endif
    return RunHeadless(options);
}
