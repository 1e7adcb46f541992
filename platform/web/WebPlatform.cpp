/*
 * Carries out the game's requests for links, network state, languages and vibration through small
 * JavaScript functions embedded with EM_JS. Strings cross that boundary as UTF-8 in the module's
 * memory, numbers directly. No state is kept between calls, so each answer reflects the browser at
 * that moment and the methods need no order.
 */
#include "platform/web/WebPlatform.h"

#include <emscripten/emscripten.h>

#include "platform/core/Debug.h"

namespace {
// JavaScript inside: not for clang-format.
// clang-format off
EM_JS(void, OpenInNewTab, (const char* url),
      { window.open(UTF8ToString(url), "_blank", "noopener,noreferrer"); });
EM_JS(int, BrowserOnline, (), { return navigator.onLine ? 1 : 0; });
// The browser's languages, best first, joined by commas (a tag has none), into `out`.
EM_JS(void, BrowserLanguages, (char* out, int size), {
    var list = navigator.languages && navigator.languages.length ? navigator.languages
                                                                 : [navigator.language || ""];
    stringToUTF8(list.join(","), out, size);
});
EM_JS(void, Vibrate, (int milliseconds), {
    if (navigator.vibrate) navigator.vibrate(milliseconds);
});
// clang-format on

int VibrationMs(HapticType type) {
    switch (type) {
        case HapticType::LightImpact:
        case HapticType::SoftImpact:
            return 10;
        case HapticType::MediumImpact:
            return 20;
        case HapticType::HeavyImpact:
        case HapticType::RigidImpact:
            return 35;
        case HapticType::Success:
            return 25;
        case HapticType::Failure:
            return 50;
    }
    // Reached only by a value without a case above; it gets the medium pulse.
    return 20;
}
}  // namespace

bool WebPlatform::OpenURL(const std::string& url) {
    // rfind from position 0 can match only at the start, so this is a case-sensitive prefix test.
    if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) {
        Debug::LogWarning("not opening '" + url +
                          "': only http and https links open in the browser");
        return false;
    }
    // With noopener the browser answers null whether or not a pop-up blocker stepped in.
    OpenInNewTab(url.c_str());
    return true;
}

NetworkReachability WebPlatform::Reachability() const {
    // The flag doesn't tell the kind of connection, so online is always reported as the local
    // network.
    return BrowserOnline() ? NetworkReachability::ReachableViaLocalAreaNetwork
                           : NetworkReachability::NotReachable;
}

std::vector<std::string> WebPlatform::PreferredLanguages() const {
    // stringToUTF8 stops at this size, terminator included, so at most 511 bytes of tags arrive.
    char buffer[512] = {};
    BrowserLanguages(buffer, sizeof buffer);
    std::vector<std::string> out;
    const std::string all = buffer;
    // "en-US,fr" gives "en-US" from 0 to 5, then "fr" from 6 to 8; start becomes 9 and the loop
    // ends. An empty string gives an empty list.
    for (size_t start = 0; start < all.size();) {
        size_t end = all.find(',', start);
        if (end == std::string::npos) end = all.size();
        if (end > start) out.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

void WebPlatform::Play(HapticType type) {
    Vibrate(VibrationMs(type));
}
