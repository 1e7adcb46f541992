/*
 * Tells from the text of the IPv4 and IPv6 route tables whether a default route leads out over a
 * running link. AnyRow cuts a table into lines and fields, and a test for each format picks the
 * columns. IPv6 is read only when IPv4 has no match.
 */
#include "platform/scene/NetworkRoutes.h"

#include <charconv>
#include <string>
#include <vector>

namespace {
constexpr unsigned kRouteUp = 0x0001;      // RTF_UP
constexpr unsigned kRouteReject = 0x0200;  // RTF_REJECT: "unreachable", never a way out

std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

// The whole text must be hex digits without a "0x" prefix: "0003" gives 3, while empty text or
// trailing characters fail.
bool Hex(std::string_view text, unsigned long long& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    return error == std::errc() && end == text.data() + text.size();
}

bool AllZero(std::string_view hex) {
    return !hex.empty() && hex.find_first_not_of('0') == std::string_view::npos;
}

// Calls `row(fields)` for each line of a table; stops early once it answers true.
template <typename Row>
bool AnyRow(std::string_view table, Row row) {
    while (!table.empty()) {
        const size_t end = table.find('\n');
        const std::string_view line = table.substr(0, end);
        // A last line without a newline is still read, and then the table is empty.
        table = end == std::string_view::npos ? std::string_view() : table.substr(end + 1);
        if (row(Fields(line))) return true;
    }
    return false;
}

// The link is asked about last, only for routes that passed the other tests.
bool Usable(unsigned long long flags, std::string_view device,
            const std::function<bool(std::string_view)>& linkRunning) {
    return (flags & kRouteUp) && !(flags & kRouteReject) && device != "lo" && linkRunning(device);
}
}  // namespace

bool HasDefaultRoute(std::string_view ipv4Routes, std::string_view ipv6Routes,
                     const std::function<bool(std::string_view)>& linkRunning) {
    // Iface Destination Gateway Flags RefCnt Use Metric Mask ... (the first line names them)
    const bool v4 = AnyRow(ipv4Routes, [&](const std::vector<std::string_view>& f) {
        unsigned long long flags = 0;
        // The size check guards the indexes. Destination and mask must both be zero; the heading
        // line fails because its names are not zeros.
        return f.size() >= 8 && AllZero(f[1]) && AllZero(f[7]) && Hex(f[3], flags) &&
               Usable(flags, f[0], linkRunning);
    });
    if (v4) return true;
    // Destination PrefixLength Source SourcePrefixLength NextHop Metric RefCnt Use Flags Device
    return AnyRow(ipv6Routes, [&](const std::vector<std::string_view>& f) {
        unsigned long long prefix = 1, flags = 0;
        // A default route has 32 zero digits and prefix length 0, so "::/0" passes and "::/8" does
        // not.
        return f.size() >= 10 && f[0].size() == 32 && AllZero(f[0]) && Hex(f[1], prefix) &&
               prefix == 0 && Hex(f[8], flags) && Usable(flags, f[9], linkRunning);
    });
}
