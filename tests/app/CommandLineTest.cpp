// The command line of `velmo`: every option documented, bad input rejected
// with one line and status 2, and the headless run of a scene.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "VelmoRun.h"
#include "WasmSkip.h"
#include "app/CommandLine.h"

namespace {

// Checks the help text in this process first, then that the binary prints exactly that text.
TEST(CommandLine, HelpListsEveryOption) {
    const std::string help = HelpText();
    // The list is kept by hand: an option added to the program is not checked here until its name
    // is added too.
    for (const char* option :
         {"--help",          "--headless",   "--scene",    "--frames", "--step",
          "--check-content", "--prefs",      "--content",  "--quiet",  "--stats",
          "--ads",           "--screenshot", "--autoplay", "--level",  "--pace",
          "--trial",         "--version",    "--inputs",   "--size",   "--uncapped"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
    // Placed after the in-process checks, so those still run under wasm.
    VELMO_SKIP_IN_WASM(kWasmNoProcesses);
    const VelmoRun r = RunVelmo("--help");
    EXPECT_EQ(r.status, 0);
    // Equality, not a search: with stderr merged in, a single extra line from the child would fail
    // it.
    EXPECT_EQ(r.out, help);
    const VelmoRun version = RunVelmo("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "velmo 0.1\n");
}

// Each case gives a command line that must be refused and a part of the message that tells why.
// The cases go from unknown options and malformed values, through limits that depend on the
// content, to options that clash with the chosen mode. Some lines break two rules, and the text
// then fixes which one is reported: `--level 0` lacks --autoplay as well, yet the message is about
// the value.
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
        // This binary is the headless one: a frame is drawn only by the window's build.
        {"--screenshot /tmp/shot.png", "--screenshot needs the window, which this build"},
        {"--headless --autoplay --quiet --level 31",
         "bad value '31' for --level: this content has 30 levels (expected 1 to 30)"},
        {"--headless --autoplay --quiet --level 999", "bad value '999' for --level"},
        // Options that could not act in the mode given: each would have been ignored.
        {"--headless --frames 5 --inputs '30 clack 1 2'",
         "--inputs needs the window; it cannot be used with --headless"},
        {"--headless --size 800x600", "--size needs the window"},
        {"--headless --uncapped", "--uncapped needs the window"},
        {"--inputs '30 click 1 2'",
         "--inputs needs the window, which this build of the game lacks"},
        {"--headless --level 2", "--level works only with --autoplay"},
        {"--headless --pace human", "--pace works only with --autoplay"},
        {"--headless --trial time-out", "--trial works only with --autoplay"},
        {"--headless --autoplay --pace all --prefs /tmp/velmo-cli-pace.json",
         "--pace all plays each pace on a fresh store; it cannot be used with --prefs"},
        {"--headless --autoplay --scene GamePlay", "--scene cannot be used with --autoplay"},
        {"--headless --autoplay --frames 10", "--frames cannot be used with --headless --autoplay"},
        {"--check-content --prefs /tmp/velmo-cli-check.json",
         "--prefs cannot be used with --check-content"},
        {"--check-content --autoplay", "--autoplay cannot be used with --check-content"},
        {"--check-content --frames 3", "--frames cannot be used with --check-content"},
    };
    for (const Case& c : cases) {
        // The arguments pass through the shell, so the single quotes in a case such as '30 click 1
        // 2' keep the four words together as one value.
        const VelmoRun r = RunVelmo(c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_NE(r.out.find(c.text), std::string::npos) << c.args << " -> " << r.out;
        // Exactly one newline means the message stands alone, with no usage text or log lines
        // around it.
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << c.args << " -> " << r.out;
    }
}

// Calls the parser directly, so it needs no child process and runs under wasm too. The first line
// mixes the two spellings, `--scene GamePlay` and `--frames=120`, to show that they can stand side
// by side.
TEST(CommandLine, ParsesValuesInBothSpellings) {
    const ParseResult a =
        ParseCommandLine({"--headless", "--scene", "GamePlay", "--frames=120", "--step", "0.05"});
    // Stops here on a refused line, since the option values below mean something only after a
    // successful parse.
    ASSERT_TRUE(a.error.empty()) << a.error;
    EXPECT_TRUE(a.options.headless);
    EXPECT_EQ(a.options.scene, "GamePlay");
    EXPECT_EQ(a.options.frames, 120);
    EXPECT_DOUBLE_EQ(a.options.step, 0.05);
    // No --pace was given, so this is the default; the check for AutoplayTrial::None further down
    // does the same for --trial.
    EXPECT_EQ(a.options.pace, AutoplayPace::Regular);
    EXPECT_EQ(ParseCommandLine({"--autoplay", "--pace", "human"}).options.pace,
              AutoplayPace::Human);
    EXPECT_EQ(ParseCommandLine({"--autoplay", "--pace=both"}).options.pace, AutoplayPace::Both);
    EXPECT_EQ(ParseCommandLine({"--autoplay", "--pace", "newcomer"}).options.pace,
              AutoplayPace::Newcomer);
    EXPECT_EQ(ParseCommandLine({"--autoplay", "--pace", "all"}).options.pace, AutoplayPace::All);
    EXPECT_EQ(a.options.trial, AutoplayTrial::None);
    EXPECT_EQ(ParseCommandLine({"--autoplay", "--trial", "time-out"}).options.trial,
              AutoplayTrial::TimeOut);
    EXPECT_EQ(ParseCommandLine({"--autoplay", "--trial=wrong-items"}).options.trial,
              AutoplayTrial::WrongItems);
}

// Which options the window's modes take: the real clock has no step, a saved frame is
// never paced, and the window's autopilot stops at --frames.
TEST(CommandLine, WindowOptionsActOnlyWhereTheyCan) {
    // A case holds separate arguments, not one string, because no shell splits them here: "30
    // click 1 2" is already a single element.
    struct Case {
        std::vector<std::string> args;
        const char* error;  // empty: accepted
    } cases[] = {
        {{"--step", "0.1"}, "--step sets the virtual clock's step"},
        {{"--step", "0.1", "--screenshot", "a.png"}, ""},
        {{"--step", "0.1", "--autoplay"}, ""},
        {{"--uncapped", "--screenshot", "a.png"}, "--uncapped cannot be used with --screenshot"},
        {{"--uncapped", "--frames", "600", "--stats"}, ""},
        {{"--autoplay", "--level", "1", "--frames", "560", "--screenshot", "won.png"}, ""},
        {{"--inputs", "30 click 1 2", "--size", "800x600", "--frames", "40"}, ""},
        // The window's autopilot plays one pace, trials included.
        {{"--autoplay", "--pace", "newcomer", "--trial", "time-out"}, ""},
        {{"--autoplay", "--pace", "all"}, "--pace all plays the paces in turn without a window"},
        {{"--autoplay", "--pace", "both"}, "it needs --headless"},
        {{"--headless", "--autoplay", "--pace", "all", "--trial", "wrong-items"}, ""},
        {{"--check-content", "--content", "somewhere", "--quiet"}, ""},
        // Help and version are answered whatever else is given.
        {{"--help", "--headless", "--inputs", "x"}, ""},
        {{"--version", "--check-content", "--autoplay"}, ""},
    };
    for (const Case& c : cases) {
        // With `true`, window options such as --inputs and --screenshot are accepted, which the
        // headless binary in the test above refuses for want of a window. That lets the window's
        // rules be tested without one.
        const ParseResult r = ParseCommandLine(c.args, true);
        // Joined only to name the failing case in the messages below.
        std::string joined;
        for (const std::string& a : c.args) joined += a + " ";
        // Accepted lines need their own branch: searching for an empty text succeeds in any
        // string, so the find below would pass even if the parser had returned an error.
        if (*c.error == '\0')
            EXPECT_EQ(r.error, "") << joined;
        else
            EXPECT_NE(r.error.find(c.error), std::string::npos) << joined << "-> " << r.error;
    }
}

// Runs the binary twice, once on a scene that exists and once on one that does not, to tell a good
// run from a failure after the command line was accepted.
TEST(CommandLine, HeadlessRunOfAScene) {
    VELMO_SKIP_IN_WASM(kWasmNoProcesses);
    // Both runs keep their preferences in this folder, so it is removed only after the second has
    // ended.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "velmo-cli-test";
    const std::string prefs = (dir / "prefs.json").string();
    VelmoRun r = RunVelmo("--headless --scene Empty --frames 30 --quiet --stats --prefs " + prefs);
    EXPECT_EQ(r.status, 0) << r.out;
    // No --step is given, so the figure also pins the default step: 30 frames of 1/60 s make 0.500
    // s.
    EXPECT_NE(r.out.find("velmo: 30 frames, 0.500 s simulated"), std::string::npos) << r.out;
    r = RunVelmo("--headless --scene NoSuchScene --frames 1 --quiet --prefs " + prefs);
    // A well-formed name without a file gives 1, while a malformed one such as ../etc is refused
    // earlier with 2.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("NoSuchScene.json: cannot read the file"), std::string::npos) << r.out;
    std::filesystem::remove_all(dir);
}

}  // namespace
