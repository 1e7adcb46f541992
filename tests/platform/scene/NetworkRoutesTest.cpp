// Whether the machine has a way out, from its route tables: a default route
// that is up, not a reject route, through a running link other than the
// loopback. Tables as the kernel prints them: a host on a network, a fresh
// network namespace, and the cases in between.

#include <gtest/gtest.h>

#include <string>

#include "platform/scene/NetworkRoutes.h"

namespace {

constexpr const char* kV4Header =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
// A default route through eth0 and its own subnet.
const std::string kV4Host = std::string(kV4Header) +
                            "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"
                            "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n";
const std::string kV4SubnetOnly =
    std::string(kV4Header) + "br0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n";
const std::string kV4DefaultDown =
    std::string(kV4Header) + "eth0\t00000000\t010200C0\t0002\t0\t0\t0\t00000000\t0\t0\t0\n";
// What an IPv6 stack lists with no way out: the loopback's own routes and
// the "unreachable" default (a reject route through lo).
constexpr const char* kV6Unreachable =
    "00000000000000000000000000000001 80 00000000000000000000000000000000 00 "
    "00000000000000000000000000000000 00000000 00000002 00000000 80200001       lo\n"
    "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
    "00000000000000000000000000000000 ffffffff 00000001 00000000 00200200       lo\n";
constexpr const char* kV6Default =
    "fd000000000000000000000000000000 40 00000000000000000000000000000000 00 "
    "00000000000000000000000000000000 00000100 00000001 00000000 00000001     eth0\n"
    "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
    "fd000000000000000000000000000001 00000400 00000002 00000000 00000003     eth0\n";

bool Running(std::string_view name) {
    return name == "eth0" || name == "br0" || name == "lo";
}

TEST(NetworkRoutes, OnlyADefaultRouteThroughARunningLinkIsAWayOut) {
    struct Case {
        const char* what;
        std::string v4, v6;
        bool linkRunning;
        bool out;
    } cases[] = {
        {"a host on a network", kV4Host, kV6Default, true, true},
        {"IPv4 only", kV4Host, "", true, true},
        {"IPv6 only", kV4Header, kV6Default, true, true},
        {"a fresh network namespace", kV4Header, "", true, false},
        {"nothing readable", "", "", true, false},
        {"a bridge's subnet but no default", kV4SubnetOnly, kV6Unreachable, true, false},
        {"the unreachable IPv6 default", kV4Header, kV6Unreachable, true, false},
        {"a default route that is not up", kV4DefaultDown, "", true, false},
        {"a default route whose link has no carrier", kV4Host, kV6Default, false, false},
        {"garbage", "eth0 zz\n\n\t\n00000000", "00 00 00\nx", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(HasDefaultRoute(c.v4, c.v6,
                                  [&](std::string_view name) {
                                      return c.linkRunning ? Running(name) : name == "lo";
                                  }),
                  c.out);
    }
}

}  // namespace
