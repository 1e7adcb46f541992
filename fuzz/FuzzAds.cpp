// libFuzzer target: any bytes as the advert settings (`velmo --ads SETTINGS`,
// $VELMO_ADS). Bad settings leave the configuration as it was; taken ones give
// values inside their ranges, and applying them a second time changes nothing.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/adnetworks/AdSimulationConfig.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();  // libFuzzer saves the input that got here
}

bool Within(double v, double lo, double hi) {
    return v >= lo && v <= hi;  // false for NaN
}

bool Same(const AdNetworkBehaviour& a, const AdNetworkBehaviour& b) {
    for (size_t f = 0; f < a.formats.size(); ++f) {
        const AdFormatBehaviour &x = a.formats[f], &y = b.formats[f];
        if (x.latency != y.latency || x.fill != y.fill || x.showFailure != y.showFailure ||
            x.showLatency != y.showLatency)
            return false;
    }
    return a.videoSeconds == b.videoSeconds && a.initFailure == b.initFailure;
}

bool Same(const AdSimulationConfig& a, const AdSimulationConfig& b) {
    return a.seed == b.seed && Same(a.first, b.first) && Same(a.second, b.second) &&
           a.viewer.enabled == b.viewer.enabled && a.viewer.closeAfter == b.viewer.closeAfter &&
           a.viewer.skipRewarded == b.viewer.skipRewarded;
}

void CheckRanges(const AdNetworkBehaviour& n) {
    for (const AdFormatBehaviour& f : n.formats) {
        Check(Within(f.fill, 0, 1) && Within(f.showFailure, 0, 1));
        Check(Within(f.latency, 0, 3600) && Within(f.showLatency, 0, 3600));
    }
    Check(Within(n.videoSeconds, 0, 3600) && n.videoSeconds > 0);
    Check(Within(n.initFailure, 0, 1));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view settings(reinterpret_cast<const char*>(data), size);
    const AdSimulationConfig before;
    AdSimulationConfig config;
    std::string error;
    if (!AdSimulationConfig::Parse(settings, config, error)) {
        Check(!error.empty() && Same(config, before));
        return 0;
    }
    CheckRanges(config.first);
    CheckRanges(config.second);
    Check(Within(config.viewer.closeAfter, 0, 3600));
    AdSimulationConfig again = config;
    Check(AdSimulationConfig::Parse(settings, again, error) && Same(again, config));
    return 0;
}
