/*
 * Turns the argument list into a LaunchOptions record with the help of one table, whose rows hold
 * both an option's help line and the function that checks and stores its value. ParseCommandLine
 * works in two passes: it applies the arguments from left to right, then tests each given name
 * against the finished record, so the order in which options are typed does not decide whether
 * they fit together. The first error ends the parse and travels back in the result.
 * AnswerWithoutStarting turns that result into output and an exit code, or into nothing when the
 * game should start.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/adnetworks/AdSimulationConfig.h"

namespace {

// Accepts a plain decimal number and nothing around it: from_chars skips no spaces and takes no
// plus sign, and the test against `end` refuses a rest, so "12x" fails. In that case `out` already
// holds 12, so callers must not use it after a false return.
bool ParseInt(const std::string& s, long long& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end;
}

// stod throws both when there is no number and when it is out of range, and the catch turns either
// into false. `used` catches trailing text: "0.5s" converts 3 of its 4 characters and is refused.
// stod also accepts "inf" and "nan", hence the isfinite test.
bool ParseSeconds(const std::string& s, double& out) {
    try {
        size_t used = 0;
        out = std::stod(s, &used);
        return used == s.size() && std::isfinite(out);
    } catch (...) {
        return false;
    }
}

// One row per option: its name, the value it takes (null for a switch), its help line, and
// the step that applies it. A step returns why the value is bad, or nothing.
struct Option {
    const char* name;
    // Null or not decides whether the parser takes a value for the option; the text itself only
    // appears in the help and in the error for a missing value.
    const char* value;
    const char* help;
    // A step may already have changed the record when it refuses a value, as the one for --frames
    // does, so the options of a result with an error are not to be used.
    std::string (*apply)(LaunchOptions& o, const std::string& value);
};

// The rows print in this order in the help. An option given twice is applied twice, so the later
// value stands. A new option that acts only in some modes also needs a rule in ModeError.
const Option kOptions[] = {
    {"--help", nullptr, "show this help and exit",
     [](LaunchOptions& o, const std::string&) {
         o.help = true;
         return std::string();
     }},
    {"--version", nullptr, "show the version and exit",
     [](LaunchOptions& o, const std::string&) {
         o.version = true;
         return std::string();
     }},
    {"--headless", nullptr,
     "run without a window, on a virtual clock and a fresh store unless --prefs",
     [](LaunchOptions& o, const std::string&) {
         o.headless = true;
         return std::string();
     }},
    {"--scene", "NAME", "the scene to start in (default: MainMenu)",
     [](LaunchOptions& o, const std::string& v) {
         // Keeps the value a bare name: "MainMenu.json" and "../MainMenu" are both refused.
         // Whether such a scene exists is not tested here.
         if (v.empty() || v.find_first_of("/\\.") != std::string::npos)
             return std::string("expected a scene name such as MainMenu");
         o.scene = v;
         return std::string();
     }},
    {"--frames", "N", "run N frames, then exit",
     [](LaunchOptions& o, const std::string& v) {
         // Zero is allowed, but the default of -1, which means no limit, cannot be typed:
         // "--frames -1" parses and then fails the range test.
         if (!ParseInt(v, o.frames) || o.frames < 0)
             return std::string("expected a whole number of frames, 0 or more");
         return std::string();
     }},
    {"--step", "SECONDS", "headless: real time per frame (default: 0.016666)",
     [](LaunchOptions& o, const std::string& v) {
         if (!ParseSeconds(v, o.step) || o.step <= 0.0 || o.step > 1.0)
             return std::string("expected seconds per frame, above 0 and at most 1");
         return std::string();
     }},
    {"--check-content", nullptr, "load and validate every scene file, then exit",
     [](LaunchOptions& o, const std::string&) {
         o.checkContent = true;
         return std::string();
     }},
    {"--prefs", "PATH",
     "the preference file (default for play: $VELMO_PREFS, then "
     "$XDG_DATA_HOME/velmo/prefs.json; the other runs use a fresh one)",
     [](LaunchOptions& o, const std::string& v) {
         if (v.empty()) return std::string("expected a file path");
         o.prefsPath = v;
         return std::string();
     }},
    {"--content", "DIR",
     "the content folder (default: $VELMO_CONTENT, then the game's own: share/velmo)",
     [](LaunchOptions& o, const std::string& v) {
         if (v.empty()) return std::string("expected a folder");
         o.contentDir = v;
         return std::string();
     }},
    {"--quiet", nullptr, "write only warnings and errors to stderr",
     [](LaunchOptions& o, const std::string&) {
         o.quiet = true;
         return std::string();
     }},
    {"--stats", nullptr, "print frames run, wall time and peak memory at exit",
     [](LaunchOptions& o, const std::string&) {
         o.stats = true;
         return std::string();
     }},
    {"--ads", "SETTINGS",
     "simulated ad networks, e.g. \"first:fill=1,latency=1.0;second:fill=0\" (default: "
     "$VELMO_ADS)",
     [](LaunchOptions& o, const std::string& v) {
         // Parsed into a throwaway record only to refuse bad settings at once with the parser's
         // own reason; what is kept is the text.
         AdSimulationConfig checked;
         std::string why;
         if (!AdSimulationConfig::Parse(v, checked, why)) return why;
         o.adsSettings = v;
         return std::string();
     }},
    {"--screenshot", "FILE.png",
     "window: render frame --frames (default 60) of --scene on the virtual clock to a PNG, then "
     "exit",
     [](LaunchOptions& o, const std::string& v) {
         // The length test comes first because size() - 4 would wrap round on a shorter string. It
         // also asks for at least one character before the ending: "a.png" passes, ".png" does
         // not. The comparison is case-sensitive.
         if (v.size() < 5 || v.compare(v.size() - 4, 4, ".png") != 0)
             return std::string("expected a file name ending in .png");
         o.screenshotPath = v;
         return std::string();
     }},
    {"--inputs", "SCRIPT", "window: timed inputs, e.g. \"30 click 640 400; 60 keydown W\"",
     [](LaunchOptions& o, const std::string& v) {
         o.inputScript = v;
         return std::string();
     }},
    {"--size", "WxH", "window size in points (default: 1280x720)",
     [](LaunchOptions& o, const std::string& v) {
         long long w = 0, h = 0;
         const size_t x = v.find('x');
         // For "1280x720" the x is at 4, so the width is read from the first four characters and
         // the height from what follows the x. "1280x720x2" fails because "720x2" is no whole
         // number. The bounds are tested on the wide type, before the casts to int.
         if (x == std::string::npos || !ParseInt(v.substr(0, x), w) ||
             !ParseInt(v.substr(x + 1), h) || w < 160 || h < 120 || w > 8192 || h > 8192)
             return std::string(
                 "expected WIDTHxHEIGHT such as 1280x720, each 160..8192 by "
                 "120..8192");
         o.windowWidth = static_cast<int>(w);
         o.windowHeight = static_cast<int>(h);
         return std::string();
     }},
    {"--uncapped", nullptr, "window: no vsync and no frame limiter (benchmarks)",
     [](LaunchOptions& o, const std::string&) {
         o.uncapped = true;
         return std::string();
     }},
    {"--autoplay", nullptr,
     "the autopilot plays every level from a fresh store (in the window, or --headless)",
     [](LaunchOptions& o, const std::string&) {
         o.autoplay = true;
         return std::string();
     }},
    // The upper bound is the content's level count, known once the levels are loaded.
    {"--level", "N", "with --autoplay: play level N only",
     [](LaunchOptions& o, const std::string& v) {
         long long n = 0;
         // Zero stands for all levels in LaunchOptions and so cannot be typed. The fixed ceiling
         // also keeps the cast to int within range.
         if (!ParseInt(v, n) || n < 1 || n > 1000)
             return std::string("expected a level number, 1 or more");
         o.level = static_cast<int>(n);
         return std::string();
     }},
    {"--pace", "PACE",
     "with --autoplay: regular (default), human (120 degrees a second, 0.8 s to read, 0.4 s "
     "to aim), newcomer (the human pace, 2 s to read and a look round for each target out "
     "of view), both (regular and human) or all three, each then set side by side (headless "
     "only)",
     [](LaunchOptions& o, const std::string& v) {
         if (v == "regular")
             o.pace = AutoplayPace::Regular;
         else if (v == "human")
             o.pace = AutoplayPace::Human;
         else if (v == "newcomer")
             o.pace = AutoplayPace::Newcomer;
         else if (v == "both")
             o.pace = AutoplayPace::Both;
         else if (v == "all")
             o.pace = AutoplayPace::All;
         else
             return std::string("expected regular, human, newcomer, both or all");
         return std::string();
     }},
    {"--trial", "TRIAL",
     "with --autoplay: time-out (let the clock run out at every task point, then revive) or "
     "wrong-items (use every other item within reach on the way first)",
     [](LaunchOptions& o, const std::string& v) {
         if (v == "time-out")
             o.trial = AutoplayTrial::TimeOut;
         else if (v == "wrong-items")
             o.trial = AutoplayTrial::WrongItems;
         else
             return std::string("expected time-out or wrong-items");
         return std::string();
     }},
};

// Matches the whole name, with its dashes and without abbreviations. The pointer leads into the
// static table and stays valid for the whole run; null means an unknown option.
const Option* FindOption(const std::string& name) {
    for (const Option& o : kOptions)
        if (name == o.name) return &o;
    return nullptr;
}

// Why an option given cannot act in the mode the others choose, or empty. Each would
// otherwise be accepted and do nothing, and the player would not know.
std::string ModeError(const LaunchOptions& o, const std::string& name, bool hasWindow) {
    static const char* const kWindowOnly[] = {"--screenshot", "--inputs", "--size", "--uncapped"};
    static const char* const kCheckTakes[] = {"--check-content", "--content", "--quiet"};
    // Tested before the other rules, since a content check refuses all but three options: even
    // --headless beside --check-content is an error.
    if (o.checkContent) {
        for (const char* taken : kCheckTakes)
            if (name == taken) return "";
        return name + " cannot be used with --check-content, which plays nothing";
    }
    // True only when a window will really open; the rules below use it to tell windowed runs from
    // the rest.
    const bool window = hasWindow && !o.headless;
    for (const char* only : kWindowOnly) {
        if (name != only || window) continue;
        if (o.headless) return name + " needs the window; it cannot be used with --headless";
        return name + " needs the window, which this build of the game lacks";
    }
    if ((name == "--level" || name == "--pace" || name == "--trial") && !o.autoplay)
        return name + " works only with --autoplay";
    // Several paces are each played on a fresh store in turn, then set side by side: only
    // the headless run does that, and a store named by --prefs could not be fresh for each.
    const bool paces = o.pace == AutoplayPace::Both || o.pace == AutoplayPace::All;
    // Only meaningful while `paces` is true; for a single pace it reads "all" and is not used.
    const std::string pacesName = o.pace == AutoplayPace::Both ? "both" : "all";
    if (name == "--pace" && paces && window)
        return "--pace " + pacesName + " plays the paces in turn without a window; it needs " +
               "--headless";
    // Without --autoplay this rule stays silent, so that the error comes from --pace itself, which
    // is then the option out of place.
    if (name == "--prefs" && paces && o.autoplay)
        return "--pace " + pacesName +
               " plays each pace on a fresh store; it cannot be used with --prefs";
    if (name == "--scene" && o.autoplay)
        return "--scene cannot be used with --autoplay, which starts at the main menu";
    if (name == "--frames" && o.autoplay && !window)
        return "--frames cannot be used with --headless --autoplay, which plays until its "
               "levels are done";
    // The window runs on the real clock unless the autopilot plays or a frame is saved.
    if (name == "--step" && window && !o.autoplay && o.screenshotPath.empty())
        return "--step sets the virtual clock's step; the window uses it only with --autoplay or "
               "--screenshot";
    if (name == "--uncapped" && !o.screenshotPath.empty())
        return "--uncapped cannot be used with --screenshot, which is never paced";
    return "";
}

}  // namespace

std::string HelpText() {
    std::string text =
        "usage: velmo [options]\n\nVelmo: look after a baby in a furnished house.\n\noptions:\n";
    for (const Option& o : kOptions) {
        std::string left = std::string("  ") + o.name + (o.value ? std::string(" ") + o.value : "");
        // Lines the help texts up at column 26: "  --level N" has 11 characters and gets 15
        // spaces. A label of 26 or more keeps its length and gets two spaces, so it never runs
        // into its help text.
        if (left.size() < 26)
            left.resize(26, ' ');
        else
            left += "  ";
        text += left + o.help + "\n";
    }
    return text;
}

// `args` must not contain the program's own name, since its first entry is already read as an
// option. On an error the rest of the arguments are left unread.
ParseResult ParseCommandLine(const std::vector<std::string>& args, bool hasWindow) {
    ParseResult r;
    std::vector<std::string> given;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::string value;
        // Kept apart from the value because "--scene=" gives an empty one: it must reach the
        // option's own check and not swallow the next argument.
        bool inlineValue = false;
        // Splits at the first equals sign only, so "--ads=first:fill=1" gives the name "--ads" and
        // the value "first:fill=1".
        if (const size_t eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
            inlineValue = true;
        }
        const Option* option = FindOption(name);
        if (!option) {
            r.error = "unknown option '" + args[i] + "' (see velmo --help)";
            return r;
        }
        if (option->value && !inlineValue) {
            if (i + 1 >= args.size()) {
                r.error = "option " + name + " needs a value " + option->value;
                return r;
            }
            // Steps past the value so that the loop does not read it as an option. It is taken as
            // it stands, even with leading dashes, which lets "--frames -1" reach the range test.
            value = args[++i];
        } else if (!option->value && inlineValue) {
            r.error = "option " + name + " takes no value";
            return r;
        }
        if (const std::string why = option->apply(r.options, value); !why.empty()) {
            r.error = "bad value '" + value + "' for " + name + ": " + why;
            return r;
        }
        given.push_back(name);
    }
    // Help and version win over the mode rules: "--help --level 2" shows the help although --level
    // lacks --autoplay. Unknown options and bad values have already returned above.
    if (r.options.help || r.options.version) return r;
    for (const std::string& name : given) {
        r.error = ModeError(r.options, name, hasWindow);
        // Stopping here matters: the next name's empty answer would overwrite the error.
        if (!r.error.empty()) break;
    }
    return r;
}

// An error comes before --help and --version, and help comes before version when both are given.
// Errors go to stderr, the requested texts to stdout.
std::optional<int> AnswerWithoutStarting(const ParseResult& parsed) {
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "velmo: %s\n", parsed.error.c_str());
        return 2;
    }
    if (parsed.options.help) {
        std::fputs(HelpText().c_str(), stdout);
        return 0;
    }
    if (parsed.options.version) {
        std::fputs(VersionText().c_str(), stdout);
        return 0;
    }
    return std::nullopt;
}

std::string VersionText() {
#ifdef VELMO_VERSION
    // The build must define the macro as a quoted string, as it is appended to one here.
    return std::string("velmo ") + VELMO_VERSION + "\n";
#else
    return "velmo (unknown version)\n";
#endif
}
