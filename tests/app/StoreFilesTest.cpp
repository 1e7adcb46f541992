// What a run of the game writes beside its preference store: the log only where the store
// itself writes, never through a link, and a file size limit that fails saves with one line
// instead of killing the game.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "WasmSkip.h"
#include "platform/core/TempDir.h"

namespace {

namespace fs = std::filesystem;

struct GameRun {
    int status = -1;  // the exit code, or 128 + the signal that ended it
    std::string out;  // stdout and stderr
};

// Runs the built game with `args` and, when `fileSizeLimit` is set, the limit `ulimit -f`
// gives (SIGXFSZ at its default, as a shell leaves it).
GameRun RunGame(const std::vector<std::string>& args, rlim_t fileSizeLimit = RLIM_INFINITY) {
    int out[2];
    if (::pipe(out) != 0) return {};
    const pid_t pid = ::fork();
    if (pid < 0) return {};
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(out[1], STDERR_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        ::signal(SIGXFSZ, SIG_DFL);
        const rlimit limit{fileSizeLimit, fileSizeLimit};
        if (fileSizeLimit != RLIM_INFINITY) ::setrlimit(RLIMIT_FSIZE, &limit);
        std::vector<char*> argv{const_cast<char*>(VELMO_BINARY)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(VELMO_BINARY, argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    GameRun run;
    char buffer[4096];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        run.out.append(buffer, static_cast<size_t>(n));
    }
    ::close(out[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// `--prefs /dev/null` once made /dev/velmo.log and `--prefs /` made /velmo.log: a FIFO and a
// folder in a temp folder stand for them here.
TEST(StoreFiles, NoLogIsWrittenBesideAPathTheStoreRefuses) {
    VELMO_SKIP_IN_WASM(kWasmNoProcesses);
    TempDir dir("velmo-store-files");
    ASSERT_EQ(::mkfifo((dir / "fifo.json").c_str(), 0600), 0);
    fs::create_directory(dir / "folder.json");
    for (const char* name : {"fifo.json", "folder.json"}) {
        const GameRun run = RunGame(
            {"--headless", "--scene", "Empty", "--frames", "1", "--prefs", (dir / name).string()});
        EXPECT_EQ(run.status, 0) << name << ": " << run.out;
        EXPECT_NE(run.out.find("keeping preferences in memory only"), std::string::npos) << run.out;
        EXPECT_FALSE(fs::exists(dir / "velmo.log")) << name;
        EXPECT_FALSE(fs::exists(dir / "folder.json" / "velmo.log")) << name;
    }
}

// A damaged store is told about at the start, which the log file gets too; a link at the
// log's name is not followed.
TEST(StoreFiles, TheLogFollowsNoLinkAtItsName) {
    VELMO_SKIP_IN_WASM(kWasmNoProcesses);
    TempDir dir("velmo-store-files");
    const std::vector<std::string> args = {"--headless",
                                           "--scene",
                                           "Empty",
                                           "--frames",
                                           "1",
                                           "--prefs",
                                           (dir / "prefs.json").string()};
    std::ofstream(dir / "victim.txt") << "precious";
    fs::create_symlink(dir / "victim.txt", dir / "velmo.log");
    std::ofstream(dir / "prefs.json") << "{";
    const GameRun linked = RunGame(args);
    EXPECT_EQ(linked.status, 0) << linked.out;
    EXPECT_NE(linked.out.find("could not parse"), std::string::npos) << linked.out;
    EXPECT_EQ(ReadAll(dir / "victim.txt"), "precious");

    fs::remove(dir / "velmo.log");
    std::ofstream(dir / "prefs.json") << "{";
    const GameRun plain = RunGame(args);
    EXPECT_EQ(plain.status, 0) << plain.out;
    EXPECT_NE(ReadAll(dir / "velmo.log").find("could not parse"), std::string::npos)
        << ReadAll(dir / "velmo.log");
}

// `( ulimit -f 1; velmo --headless --autoplay ... )` was killed by SIGXFSZ at its first save
// past the limit, its progress lost and a temp file left.
TEST(StoreFiles, AFileSizeLimitFailsSavesWithOneLineAndTheGamePlaysOn) {
    VELMO_SKIP_IN_WASM(kWasmNoProcesses);
    TempDir dir("velmo-store-files");
    const fs::path prefs = dir / "prefs.json";
    const GameRun run =
        RunGame({"--headless", "--autoplay", "--quiet", "--prefs", prefs.string()}, 512);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("levels won"), std::string::npos) << run.out;
    // The store outgrows the limit during the run; that is told once, with the reason.
    EXPECT_EQ(Count(run.out, "could not save"), 1u) << run.out;
    EXPECT_NE(run.out.find("(write: File too large)"), std::string::npos) << run.out;
    // The last save that fitted is there whole, and no temp file is left.
    EXPECT_TRUE(nlohmann::json::parse(ReadAll(prefs)).is_object());
    for (const fs::directory_entry& entry : fs::directory_iterator(dir.path)) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "prefs.json" || name == "velmo.log") << name;
    }
}

}  // namespace
