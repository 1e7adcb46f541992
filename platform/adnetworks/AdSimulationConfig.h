#pragma once
// How the simulated ad networks behave: per network and per ad format the load
// latency, the fill probability and the share of shows that fail, plus the
// simulated viewer of headless runs and the generator's seed. Read from
// `velmo --ads SETTINGS` or $VELMO_ADS:
//
//   SETTINGS := GROUP (';' GROUP)*
//   GROUP    := NETWORK ':' SETTING (',' SETTING)*  |  'viewer:' SETTING (',' SETTING)*
//             | 'seed=' N
//   NETWORK  := first | second | both
//   SETTING  := [FORMAT '.'] KEY '=' VALUE      (no FORMAT: every format)
//   FORMAT   := banner | rectangle | interstitial | rewarded
//   KEY      := fill      probability 0..1 that a load fills       (default 1)
//             | latency   real seconds until a load answers        (default 1)
//             | showfail  probability 0..1 that a show fails       (default 0)
//             | showlatency real seconds from a show until the advert is
//                         on screen (or its failure is told)        (default 0)
//   network-wide keys (no FORMAT):
//               video     length of a rewarded video in seconds    (default 5)
//               initfail  probability 0..1 that initialising fails (default 0)
//   viewer keys (headless stand-in for the player):
//               close     seconds an interstitial stays on screen, and a finished
//                         rewarded video before it is closed       (default 2)
//               skip      0|1: close rewarded videos after `close` seconds,
//                         before their end                         (default 0)
//               auto      0|1: the viewer acts at all; the desktop front end turns
//                         it off and lets the player close adverts (default 1)
//
// Example: "first:fill=1,latency=1.0;second:fill=0;viewer:skip=1;seed=7".
// The default fills every request after one second of real time.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

enum class AdNetworkId { First, Second };
enum class AdFormat { Banner, Rectangle, Interstitial, Rewarded };

const char* AdNetworkName(AdNetworkId network);  // "first", "second"
const char* AdFormatName(AdFormat format);       // "banner", "rectangle", ...

struct AdFormatBehaviour {
    double latency = 1.0;
    double fill = 1.0;
    double showFailure = 0.0;
    double showLatency = 0.0;
};

struct AdNetworkBehaviour {
    std::array<AdFormatBehaviour, 4> formats{};
    double videoSeconds = 5.0;
    double initFailure = 0.0;
    AdFormatBehaviour& Of(AdFormat f) { return formats[static_cast<size_t>(f)]; }
    const AdFormatBehaviour& Of(AdFormat f) const { return formats[static_cast<size_t>(f)]; }
};

struct AdViewerBehaviour {
    bool enabled = true;
    double closeAfter = 2.0;
    bool skipRewarded = false;
};

struct AdSimulationConfig {
    uint32_t seed = 1;
    AdNetworkBehaviour first;
    AdNetworkBehaviour second;
    AdViewerBehaviour viewer;

    AdNetworkBehaviour& Of(AdNetworkId n) { return n == AdNetworkId::First ? first : second; }
    const AdNetworkBehaviour& Of(AdNetworkId n) const {
        return n == AdNetworkId::First ? first : second;
    }

    // Applies `settings` on top of `out`. When they are bad, returns false,
    // leaves `out` as it was and says in `error` which group and setting is
    // wrong and what was expected.
    static bool Parse(std::string_view settings, AdSimulationConfig& out, std::string& error);
};
