// The log file: capped, with one previous copy, and never a reason to hang.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "WasmSkip.h"
#include "platform/core/Debug.h"
#include "platform/core/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Checks Debug's file sinks against real files, with each test working in a TempDir of its own. A
// sink is added by path, lines are logged, and the sink is removed before the files are read back
// whole as bytes. Paths that must be refused are expected to give -1 instead of a sink number.
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(DebugLogFile, IsRotatedAtItsCapKeepingOnePreviousCopy) {
    TempDir dir("velmo-log");
    const fs::path log = dir / "velmo.log";
    const fs::path previous = dir / "velmo.log.1";
    std::ofstream(log) << std::string(150, 'x') << "\n";  // already past the cap at the start
    const int sink = Debug::AddFileSink(log.string(), 100);
    ASSERT_GE(sink, 0);
    EXPECT_EQ(ReadAll(previous), std::string(150, 'x') + "\n");
    // At 18 or 19 bytes a line this is at least 560 bytes, more than two files of 100 can hold, so
    // the 151-byte original must be pushed out.
    for (int i = 0; i < 30; ++i) Debug::Log("line " + std::to_string(i) + " of the run");
    Debug::RemoveSink(sink);
    EXPECT_LE(fs::file_size(log), 100u);
    EXPECT_LE(fs::file_size(previous), 100u);
    EXPECT_NE(ReadAll(log).find("line 29 of the run\n"), std::string::npos) << ReadAll(log);
    EXPECT_EQ(ReadAll(previous).find("xxx"), std::string::npos);  // the oldest copy went
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 2);
}

TEST(DebugLogFile, AFifoOrADeviceAtItsNameIsNotOpened) {
    VELMO_SKIP_IN_WASM(kWasmNoFifos);
    TempDir dir("velmo-log");
    const fs::path fifo = dir / "fifo.log";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(Debug::AddFileSink(fifo.string()), -1);  // at once, not waiting for a reader
    // Opening this for writing would not block, so -1 here shows a refusal by kind of file.
    EXPECT_EQ(Debug::AddFileSink("/dev/null"), -1);
}

TEST(DebugLogFile, ALinkAtItsNameIsNotFollowed) {
    TempDir dir("velmo-log");
    const fs::path victim = dir / "victim.txt";
    std::ofstream(victim) << "precious";
    fs::create_symlink(victim, dir / "velmo.log");
    const int sink = Debug::AddFileSink((dir / "velmo.log").string());
    // Logs only if the link was accepted, so that a followed link would show up as changed text in
    // the victim.
    if (sink >= 0) {
        Debug::Log("a line for the log");
        Debug::RemoveSink(sink);
    }
    EXPECT_EQ(sink, -1);
    EXPECT_EQ(ReadAll(victim), "precious");
}

}  // namespace
