#pragma once
// The options of `velmo`, parsed into one plain record. Parsing never exits:
// a bad command line comes back as a one-line error for main() to print.

#include <optional>
#include <string>
#include <vector>

#include "app/autoplay/AutoplayPace.h"

struct LaunchOptions {
    bool help = false;
    bool version = false;
    bool headless = false;
    bool checkContent = false;
    std::string scene = "MainMenu";
    long long frames = -1;  // headless: run this many frames; -1 until the game quits
    double step = 1.0 / 60.0;
    std::string prefsPath;   // empty: $VELMO_PREFS, then the XDG data directory
    std::string contentDir;  // empty: $VELMO_CONTENT, then the built-in content folder
    bool quiet = false;
    bool stats = false;          // one line at exit: frames, wall time, peak memory
    std::string adsSettings;     // empty: $VELMO_ADS, then the default ad simulation
    std::string screenshotPath;  // window: write frame `frames` (default 60) to this PNG and exit
    std::string inputScript;     // window: timed inputs (see platform/input/InputScript.h)
    int windowWidth = 1280;
    int windowHeight = 720;
    bool uncapped = false;  // window: no vsync, no frame limiter
    bool autoplay = false;  // headless: the autopilot plays every level (or --level)
    int level = 0;          // 1-based: play this level only; 0: all
    AutoplayPace pace = AutoplayPace::Regular;
    AutoplayTrial trial = AutoplayTrial::None;
};

struct ParseResult {
    LaunchOptions options;
    std::string error;  // empty when the command line is good
};

// `hasWindow`: this build has the desktop front end, so a run without --headless opens a window.
ParseResult ParseCommandLine(const std::vector<std::string>& args, bool hasWindow = true);
std::string HelpText();
std::string VersionText();  // "velmo 0.1" and a newline
// What every build of the game answers without starting it: a usage error
// (exit 2), --help and --version (exit 0). Empty when the game should start.
std::optional<int> AnswerWithoutStarting(const ParseResult& parsed);
