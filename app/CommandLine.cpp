#include "app/CommandLine.h"

#include <charconv>
#include <cmath>

#include "platform/adnetworks/AdSimulationConfig.h"

namespace {

struct OptionDoc {
    const char* name;
    const char* value;
    const char* help;
};

const OptionDoc kOptions[] = {
    {"--help", nullptr, "show this help and exit"},
    {"--headless", nullptr, "run without a window, on a virtual clock"},
    {"--scene", "NAME", "the scene to start in (default: MainMenu)"},
    {"--frames", "N", "run N frames, then exit"},
    {"--step", "SECONDS", "headless: real time per frame (default: 0.016666)"},
    {"--check-content", nullptr, "load and validate every scene file, then exit"},
    {"--prefs", "PATH",
     "the preference file (default: $VELMO_PREFS, then $XDG_DATA_HOME/velmo/prefs.json)"},
    {"--content", "DIR", "the content folder (default: $VELMO_CONTENT, then the built-in one)"},
    {"--quiet", nullptr, "write only warnings and errors to stderr"},
    {"--stats", nullptr, "print frames run, wall time and peak memory at exit"},
    {"--ads", "SETTINGS",
     "simulated ad networks, e.g. \"first:fill=1,latency=1.0;second:fill=0\" (default: "
     "$VELMO_ADS)"},
    {"--screenshot", "FILE.png",
     "render frame --frames (default 60) of --scene on the virtual clock to a PNG, then exit"},
    {"--inputs", "SCRIPT", "window: timed inputs, e.g. \"30 click 640 400; 60 keydown W\""},
    {"--size", "WxH", "window size in points (default: 1280x720)"},
    {"--uncapped", nullptr, "window: no vsync and no frame limiter (benchmarks)"},
    {"--autoplay", nullptr,
     "the autopilot plays every level from a fresh store (in the window, or --headless)"},
    {"--level", "N", "with --autoplay: play level N only"},
};

const OptionDoc* FindOption(const std::string& name) {
    for (const OptionDoc& o : kOptions)
        if (name == o.name) return &o;
    return nullptr;
}

bool ParseInt(const std::string& s, long long& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end;
}

bool ParseSeconds(const std::string& s, double& out) {
    try {
        size_t used = 0;
        out = std::stod(s, &used);
        return used == s.size() && std::isfinite(out);
    } catch (...) {
        return false;
    }
}

}  // namespace

std::string HelpText() {
    std::string text =
        "usage: velmo [options]\n\nVelmo: look after a baby in a furnished house.\n\noptions:\n";
    for (const OptionDoc& o : kOptions) {
        std::string left = std::string("  ") + o.name + (o.value ? std::string(" ") + o.value : "");
        if (left.size() < 26)
            left.resize(26, ' ');
        else
            left += "  ";
        text += left + o.help + "\n";
    }
    return text;
}

ParseResult ParseCommandLine(const std::vector<std::string>& args) {
    ParseResult r;
    LaunchOptions& o = r.options;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::string value;
        bool inlineValue = false;
        if (const size_t eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
            inlineValue = true;
        }
        const OptionDoc* doc = FindOption(name);
        if (!doc) {
            r.error = "unknown option '" + args[i] + "' (see velmo --help)";
            return r;
        }
        if (doc->value && !inlineValue) {
            if (i + 1 >= args.size()) {
                r.error = "option " + name + " needs a value " + doc->value;
                return r;
            }
            value = args[++i];
        } else if (!doc->value && inlineValue) {
            r.error = "option " + name + " takes no value";
            return r;
        }
        auto bad = [&](const std::string& why) {
            r.error = "bad value '" + value + "' for " + name + ": " + why;
        };
        if (name == "--help")
            o.help = true;
        else if (name == "--headless")
            o.headless = true;
        else if (name == "--check-content")
            o.checkContent = true;
        else if (name == "--quiet")
            o.quiet = true;
        else if (name == "--stats")
            o.stats = true;
        else if (name == "--scene") {
            if (value.empty() || value.find_first_of("/\\.") != std::string::npos) {
                bad("expected a scene name such as MainMenu");
                return r;
            }
            o.scene = value;
        } else if (name == "--frames") {
            if (!ParseInt(value, o.frames) || o.frames < 0) {
                bad("expected a whole number of frames, 0 or more");
                return r;
            }
        } else if (name == "--step") {
            if (!ParseSeconds(value, o.step) || o.step <= 0.0 || o.step > 1.0) {
                bad("expected seconds per frame, above 0 and at most 1");
                return r;
            }
        } else if (name == "--prefs") {
            if (value.empty()) {
                bad("expected a file path");
                return r;
            }
            o.prefsPath = value;
        } else if (name == "--content") {
            if (value.empty()) {
                bad("expected a folder");
                return r;
            }
            o.contentDir = value;
        } else if (name == "--ads") {
            AdSimulationConfig checked;
            std::string why;
            if (!AdSimulationConfig::Parse(value, checked, why)) {
                bad(why);
                return r;
            }
            o.adsSettings = value;
        } else if (name == "--screenshot") {
            if (value.size() < 5 || value.compare(value.size() - 4, 4, ".png") != 0) {
                bad("expected a file name ending in .png");
                return r;
            }
            o.screenshotPath = value;
        } else if (name == "--inputs") {
            o.inputScript = value;
        } else if (name == "--autoplay") {
            o.autoplay = true;
        } else if (name == "--level") {
            long long n = 0;
            if (!ParseInt(value, n) || n < 1 || n > 1000) {
                bad("expected a level number, 1 or more");
                return r;
            }
            o.level = static_cast<int>(n);
        } else if (name == "--uncapped") {
            o.uncapped = true;
        } else if (name == "--size") {
            long long w = 0, h = 0;
            const size_t x = value.find('x');
            if (x == std::string::npos || !ParseInt(value.substr(0, x), w) ||
                !ParseInt(value.substr(x + 1), h) || w < 160 || h < 120 || w > 8192 || h > 8192) {
                bad("expected WIDTHxHEIGHT such as 1280x720, each 160..8192 by 120..8192");
                return r;
            }
            o.windowWidth = static_cast<int>(w);
            o.windowHeight = static_cast<int>(h);
        }
    }
    return r;
}
