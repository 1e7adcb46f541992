// The command line of `velmo`: every option documented, bad input rejected
// with one line and status 2, and the headless run of a scene.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "WasmSkip.h"
#include "app/CommandLine.h"

namespace {

struct ProcessResult {
    int status;
    std::string out;
};

// Runs the built binary with `args` (fixed test strings, no user input) and captures stdout+stderr.
ProcessResult RunVelmo(const std::string& args) {
    const std::string cmd = std::string(VELMO_BINARY) + " " + args + " 2>&1";
    ProcessResult r{-1, ""};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 512> buf{};
    while (fgets(buf.data(), buf.size(), p)) r.out += buf.data();
    const int raw = pclose(p);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
}

TEST(CommandLine, HelpListsEveryOption) {
    const std::string help = HelpText();
    for (const char* option :
         {"--help",          "--headless",   "--scene",    "--frames", "--step",
          "--check-content", "--prefs",      "--content",  "--quiet",  "--stats",
          "--ads",           "--screenshot", "--autoplay", "--level",  "--pace",
          "--trial",         "--version",    "--inputs",   "--size",   "--uncapped"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
    VELMO_SKIP_IN_WASM(kWasmNoProcesses);
    const ProcessResult r = RunVelmo("--help");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, help);
    const ProcessResult version = RunVelmo("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "velmo 0.1\n");
}

TEST(CommandLine, BadInputIsOneLineAndStatus2) {
    VELMO_SKIP_IN_WASM(kWasmNoProcesses);
    struct Case {
        const char* args;
        const char* text;
    } cases[] = {
        {"--bogus", "unknown option '--bogus'"},
        {"--frames", "needs a value"},
        {"--frames -3", "bad value '-3' for --frames"},
        {"--frames 12x", "bad value '12x'"},
        {"--step 0", "bad value '0' for --step"},
        {"--scene ../etc", "expected a scene name"},
        {"--headless=yes", "takes no value"},
        {"--prefs=", "expected a file path"},
        {"--level 0", "expected a level number"},
        {"--pace slow",
         "bad value 'slow' for --pace: expected regular, human, newcomer, both or all"},
        {"--trial lazy", "bad value 'lazy' for --trial: expected time-out or wrong-items"},
        {"--headless --autoplay --quiet --pace both --prefs /tmp/velmo-cli-pace.json",
         "--pace both plays each pace on a fresh store"},
        {"--headless --screenshot shot.png", "cannot be used with --headless"},
        {"--screenshot /no/such/folder/shot.png", "/no/such/folder is not a folder"},
        {"--headless --autoplay --quiet --level 31",
         "bad value '31' for --level: this content has 30 levels (expected 1 to 30)"},
        {"--headless --autoplay --quiet --level 999", "bad value '999' for --level"},
    };
    for (const Case& c : cases) {
        const ProcessResult r = RunVelmo(c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_NE(r.out.find(c.text), std::string::npos) << c.args << " -> " << r.out;
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << c.args << " -> " << r.out;
    }
}

TEST(CommandLine, ParsesValuesInBothSpellings) {
    const ParseResult a =
        ParseCommandLine({"--headless", "--scene", "GamePlay", "--frames=120", "--step", "0.05"});
    ASSERT_TRUE(a.error.empty()) << a.error;
    EXPECT_TRUE(a.options.headless);
    EXPECT_EQ(a.options.scene, "GamePlay");
    EXPECT_EQ(a.options.frames, 120);
    EXPECT_DOUBLE_EQ(a.options.step, 0.05);
    EXPECT_EQ(a.options.pace, AutoplayPace::Regular);
    EXPECT_EQ(ParseCommandLine({"--pace", "human"}).options.pace, AutoplayPace::Human);
    EXPECT_EQ(ParseCommandLine({"--pace=both"}).options.pace, AutoplayPace::Both);
    EXPECT_EQ(ParseCommandLine({"--pace", "newcomer"}).options.pace, AutoplayPace::Newcomer);
    EXPECT_EQ(ParseCommandLine({"--pace", "all"}).options.pace, AutoplayPace::All);
    EXPECT_EQ(a.options.trial, AutoplayTrial::None);
    EXPECT_EQ(ParseCommandLine({"--trial", "time-out"}).options.trial, AutoplayTrial::TimeOut);
    EXPECT_EQ(ParseCommandLine({"--trial=wrong-items"}).options.trial, AutoplayTrial::WrongItems);
}

TEST(CommandLine, HeadlessRunOfAScene) {
    VELMO_SKIP_IN_WASM(kWasmNoProcesses);
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "velmo-cli-test";
    const std::string prefs = (dir / "prefs.json").string();
    ProcessResult r =
        RunVelmo("--headless --scene Empty --frames 30 --quiet --stats --prefs " + prefs);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("velmo: 30 frames, 0.500 s simulated"), std::string::npos) << r.out;
    r = RunVelmo("--headless --scene NoSuchScene --frames 1 --quiet --prefs " + prefs);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("NoSuchScene.json: cannot read the file"), std::string::npos) << r.out;
    std::filesystem::remove_all(dir);
}

}  // namespace
