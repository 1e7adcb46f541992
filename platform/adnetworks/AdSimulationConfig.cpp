/*
 * Turns the text of the ad settings into an AdSimulationConfig and supplies the network and format
 * names. Parse splits the text into groups at ';', reads a seed itself and passes the KEY=VALUE
 * pairs of the other groups to ApplyNetworkSetting or ApplyViewerSetting. Those two return an
 * empty string on success or the reason for a refusal, to which Parse adds the group's number and
 * text. Changes collect in a copy that replaces the caller's configuration only at the end, so a
 * bad setting leaves that configuration untouched.
 */
#include "platform/adnetworks/AdSimulationConfig.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <vector>

const char* AdNetworkName(AdNetworkId network) {
    return network == AdNetworkId::First ? "first" : "second";
}

// ApplyNetworkSetting compares the FORMAT part of a key with these names, so changing one also
// changes what the settings accept.
const char* AdFormatName(AdFormat format) {
    switch (format) {
        case AdFormat::Banner:
            return "banner";
        case AdFormat::Rectangle:
            return "rectangle";
        case AdFormat::Interstitial:
            return "interstitial";
        case AdFormat::Rewarded:
            return "rewarded";
    }
    return "?";
}

namespace {

// Upper limit of the time settings; the error texts spell out 3600, so they have to change with
// it.
constexpr double kLongestSeconds = 3600.0;

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Keeps empty parts: "a;;b" gives "a", "" and "b", and an empty text gives one empty part. The
// parts are views into the characters behind `s` and last only as long as those do.
std::vector<std::string_view> Split(std::string_view s, char separator) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        const size_t at = s.find(separator, start);
        parts.push_back(
            s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) return parts;
        start = at + 1;
    }
}

// Accepts the text only when strtod has consumed all of it: "1.5s" fails because `end` stops at
// the "s". `out` may be overwritten even when the result is false.
bool ParseNumber(std::string_view text, double& out) {
    const std::string copy(text);
    if (copy.empty() || copy.find_first_of(" \t") != std::string::npos) return false;
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so an older error would
    // otherwise reject a good number.
    errno = 0;
    out = std::strtod(copy.c_str(), &end);
    // strtod also reads "inf" and "nan". NaN would slip through the callers' range checks, because
    // every comparison with it is false.
    return errno == 0 && end == copy.c_str() + copy.size() && std::isfinite(out);
}

bool ParseSwitch(std::string_view text, bool& out) {
    if (text == "1" || text == "true") return out = true, true;
    if (text == "0" || text == "false") return out = false, true;
    return false;
}

// Reads one "KEY=VALUE" of a network group; returns an empty string or what is wrong.
std::string ApplyNetworkSetting(AdNetworkBehaviour& network, std::string_view key,
                                std::string_view value) {
    std::string_view format;
    if (const size_t dot = key.find('.'); dot != std::string_view::npos) {
        format = key.substr(0, dot);
        key = key.substr(dot + 1);
    }
    std::vector<AdFormat> targets;
    if (format.empty()) {
        targets = {AdFormat::Banner, AdFormat::Rectangle, AdFormat::Interstitial,
                   AdFormat::Rewarded};
    } else {
        for (AdFormat f :
             {AdFormat::Banner, AdFormat::Rectangle, AdFormat::Interstitial, AdFormat::Rewarded})
            if (format == AdFormatName(f)) targets = {f};
        if (targets.empty())
            return "unknown ad format '" + std::string(format) +
                   "' (known: banner, rectangle, interstitial, rewarded)";
    }
    // Parsed before the key is known but judged only in the branches of the known keys, so an
    // unknown key is reported as unknown whatever its value.
    double number = 0.0;
    const bool isNumber = ParseNumber(value, number);
    auto probability = [&](double AdFormatBehaviour::*member) -> std::string {
        if (!isNumber || number < 0.0 || number > 1.0)
            return "expected a probability from 0 to 1 for '" + std::string(key) + "'";
        for (AdFormat f : targets) network.Of(f).*member = number;
        return "";
    };
    if (key == "fill") return probability(&AdFormatBehaviour::fill);
    if (key == "showfail") return probability(&AdFormatBehaviour::showFailure);
    if (key == "latency" || key == "showlatency") {
        if (!isNumber || number < 0.0 || number > kLongestSeconds)
            return "expected seconds from 0 to 3600 for '" + std::string(key) + "'";
        for (AdFormat f : targets)
            (key == "latency" ? network.Of(f).latency : network.Of(f).showLatency) = number;
        return "";
    }
    if (key == "video" || key == "initfail") {
        if (!format.empty()) return "'" + std::string(key) + "' applies to a whole network";
        if (key == "video") {
            if (!isNumber || number <= 0.0 || number > kLongestSeconds)
                return "expected seconds above 0 and at most 3600 for 'video'";
            network.videoSeconds = number;
        } else {
            if (!isNumber || number < 0.0 || number > 1.0)
                return "expected a probability from 0 to 1 for 'initfail'";
            network.initFailure = number;
        }
        return "";
    }
    return "unknown setting '" + std::string(key) +
           "' (known: fill, latency, showfail, showlatency, video, "
           "initfail)";
}

std::string ApplyViewerSetting(AdViewerBehaviour& viewer, std::string_view key,
                               std::string_view value) {
    if (key == "close") {
        double number = 0.0;
        if (!ParseNumber(value, number) || number < 0.0 || number > kLongestSeconds)
            return "expected seconds from 0 to 3600 for 'close'";
        viewer.closeAfter = number;
        return "";
    }
    if (key == "skip" || key == "auto") {
        bool on = false;
        if (!ParseSwitch(value, on)) return "expected 0 or 1 for '" + std::string(key) + "'";
        (key == "skip" ? viewer.skipRewarded : viewer.enabled) = on;
        return "";
    }
    return "unknown viewer setting '" + std::string(key) + "' (known: close, skip, auto)";
}

}  // namespace

bool AdSimulationConfig::Parse(std::string_view settings, AdSimulationConfig& out,
                               std::string& error) {
    // Starting from `out` keeps the settings that the text does not mention. Later settings win:
    // "first:fill=0;first:banner.fill=1" leaves fill at 1 for banners and at 0 for the other
    // formats.
    AdSimulationConfig made = out;
    const std::vector<std::string_view> groups = Split(settings, ';');
    for (size_t i = 0; i < groups.size(); ++i) {
        const std::string_view part = Trim(groups[i]);
        if (part.empty()) continue;  // "a;;b" and a trailing ';' are harmless
        auto fail = [&](const std::string& why) {
            // The number starts at 1 and counts empty groups too, so the bad part of "seed=1;;x"
            // is reported as group 3.
            error = "group " + std::to_string(i + 1) + " '" + std::string(part) + "': " + why;
            return false;
        };
        const size_t colon = part.find(':');
        if (colon == std::string_view::npos) {
            const size_t eq = part.find('=');
            if (eq == std::string_view::npos || Trim(part.substr(0, eq)) != "seed")
                return fail("expected NETWORK:SETTINGS (first, second, both, viewer) or seed=N");
            const std::string_view value = Trim(part.substr(eq + 1));
            uint32_t seed = 0;
            // from_chars takes no sign for an unsigned type and reports overflow through `ec`; the
            // test of `end` rejects trailing text such as "7x".
            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), seed);
            if (ec != std::errc() || end != value.data() + value.size() || value.empty())
                return fail("expected a whole number from 0 to 4294967295 for 'seed'");
            made.seed = seed;
            continue;
        }
        const std::string_view who = Trim(part.substr(0, colon));
        const std::string_view list = part.substr(colon + 1);
        if (who != "first" && who != "second" && who != "both" && who != "viewer")
            return fail("unknown network '" + std::string(who) +
                        "' (known: first, second, both, viewer)");
        if (Trim(list).empty()) return fail("no settings after '" + std::string(who) + ":'");
        // Unlike an empty group, an empty setting is an error: "first:fill=1," fails on the part
        // after the comma.
        for (std::string_view setting : Split(list, ',')) {
            setting = Trim(setting);
            const size_t eq = setting.find('=');
            if (eq == std::string_view::npos)
                return fail("expected KEY=VALUE, got '" + std::string(setting) + "'");
            const std::string_view key = Trim(setting.substr(0, eq));
            const std::string_view value = Trim(setting.substr(eq + 1));
            std::string why;
            if (who == "viewer") {
                why = ApplyViewerSetting(made.viewer, key, value);
            } else {
                // "both" passes both tests. The second network is tried only when the first has
                // accepted the setting, so a bad one is reported once.
                if (who != "second") why = ApplyNetworkSetting(made.first, key, value);
                if (why.empty() && who != "first")
                    why = ApplyNetworkSetting(made.second, key, value);
            }
            if (!why.empty()) return fail(why);
        }
    }
    out = made;
    return true;
}
