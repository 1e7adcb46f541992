#pragma once
// Whether this machine has a way out to a network: a default route (IPv4 or
// IPv6) that is up, not a reject route, and leaves through an interface other
// than the loopback whose link is up and running. An interface that is merely
// up (a bridge, a VPN's tunnel without routes, the loopback) is no way out;
// the game asks nothing of a server to tell, so nothing is sent.

#include <functional>
#include <string_view>

// From the kernel's route tables as /proc/net/route and /proc/net/ipv6_route
// print them; `linkRunning(name)` says whether that interface's link is up.
// (The desktop's platform services read them: SystemPlatform::Reachability.)
bool HasDefaultRoute(std::string_view ipv4Routes, std::string_view ipv6Routes,
                     const std::function<bool(std::string_view)>& linkRunning);
