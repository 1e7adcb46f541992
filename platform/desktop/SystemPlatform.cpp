/*
 * Serves the application's requests from the Linux desktop: links go to a spawned xdg-open,
 * reachability comes from the kernel's route tables, and languages come from the environment.
 * OpenURL records each child's pid, and Reap later collects the exit statuses and counts failures
 * until TakeLateLinkFailures hands them over.
 */
#include "platform/desktop/SystemPlatform.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>

#include "platform/core/Debug.h"
#include "platform/scene/NetworkRoutes.h"
#include "platform/scene/StringTable.h"

extern char** environ;

namespace {
// A file that cannot be opened reads as an empty string.
std::string ReadAll(const char* path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
}  // namespace

bool SystemPlatform::OpenURL(const std::string& url) {
    // Only web and store links; a path or an option-like string is not ours to open.
    const bool web = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0 ||
                     url.rfind("market://", 0) == 0 || url.rfind("itms-apps://", 0) == 0;
    if (!web || url.find_first_of("\r\n") != std::string::npos) {
        Debug::LogWarning("Not opening a link that is not a web or store address: " + url);
        return false;
    }
    // argv takes mutable char pointers, hence the local copies.
    std::string prog = "xdg-open";
    std::string arg = url;
    char* argv[] = {prog.data(), arg.data(), nullptr};
    pid_t pid = 0;
    // Success here means only that the child was started; whether it could open the link shows in
    // its exit status.
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
        Debug::LogWarning("Could not start xdg-open for " + url);
        return false;
    }
    openers.push_back(pid);
    Reap(false);
    return true;
}

int SystemPlatform::TakeLateLinkFailures() {
    if (!openers.empty()) Reap(false);
    // The exchange resets the count, so each failure is reported once.
    return std::exchange(lateFailures, 0);
}

SystemPlatform::~SystemPlatform() {
    // Blocks until the remaining openers have exited, leaving no zombies.
    Reap(true);
}

void SystemPlatform::Reap(bool block) {
    // The opener hands the link on and exits; reaping later keeps the frame short.
    std::erase_if(openers, [this, block](int pid) {
        int status = 0;
        // With WNOHANG, 0 means still running and keeps the entry. A finished pid is dropped,
        // counting as a failure if it exited nonzero or died by a signal; on -1 the entry is
        // dropped uncounted.
        const pid_t done = waitpid(pid, &status, block ? 0 : WNOHANG);
        if (done == pid && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) ++lateFailures;
        return done != 0;
    });
}

NetworkReachability SystemPlatform::Reachability() const {
    // Links that are up and running; without the list the routes alone decide.
    std::set<std::string, std::less<>> running;
    ifaddrs* list = nullptr;
    const bool listed = getifaddrs(&list) == 0;
    // An interface appears once per address, and the set merges the repeats.
    for (ifaddrs* a = listed ? list : nullptr; a; a = a->ifa_next)
        if (a->ifa_name && (a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING))
            running.emplace(a->ifa_name);
    if (listed) freeifaddrs(list);
    const bool out =
        HasDefaultRoute(ReadAll("/proc/net/route"), ReadAll("/proc/net/ipv6_route"),
                        [&](std::string_view name) { return !listed || running.count(name) > 0; });
    // The kind of link is not told apart: any way out is reported as local area network.
    return out ? NetworkReachability::ReachableViaLocalAreaNetwork
               : NetworkReachability::NotReachable;
}

std::vector<std::string> SystemPlatform::PreferredLanguages() const {
    auto env = [](const char* name) {
        // getenv returns null for an unset variable, which a string_view cannot be built from.
        const char* v = std::getenv(name);
        return std::string_view(v ? v : "");
    };
    return StringTable::LocaleLanguages(env("LANGUAGE"), env("LC_ALL"), env("LC_MESSAGES"),
                                        env("LANG"));
}
