// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ContentLookup.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <vector>

#ifndef VELMO_INSTALL_BINDIR
// Used when the build defines no folder itself. The path must be relative to the install prefix,
// because StripInstallFolder refuses an empty or absolute one.
#define VELMO_INSTALL_BINDIR "bin"
#endif
#ifndef VELMO_INSTALL_LIBEXECDIR
#define VELMO_INSTALL_LIBEXECDIR "libexec/velmo"
#endif
#ifndef VELMO_INSTALLED_CONTENT
#define VELMO_INSTALLED_CONTENT "share/velmo"
#endif

namespace fs = std::filesystem;

namespace {

constexpr const char* kNameIt = "name a content folder with --content DIR or $VELMO_CONTENT";

// Why `dir` cannot serve as the content folder, or empty: its scenes must be a folder the
// game can list and read.
std::string Unusable(const fs::path& dir) {
    // With an error code the checks return false instead of throwing, so a folder that cannot be
    // looked up gets a message too.
    std::error_code ec;
    const fs::path scenes = dir / "scenes";
    if (!fs::exists(scenes, ec)) return scenes.string() + " is not there";
    if (!fs::is_directory(scenes, ec)) return scenes.string() + " is not a folder";
    // On a folder, read permission allows listing and execute permission allows opening what is
    // inside; loading scenes needs both.
    if (::access(scenes.c_str(), R_OK | X_OK) != 0)
        return scenes.string() + " cannot be read: " + std::strerror(errno);
    return "";
}

// The prefix an installed binary sits in: `folder` ends with the install folder `relative`.
bool StripInstallFolder(const fs::path& folder, const fs::path& relative, fs::path& prefix) {
    if (relative.empty() || relative.is_absolute()) return false;
    fs::path at = folder;
    std::vector<fs::path> parts(relative.begin(), relative.end());
    // Compared component by component from the end: /opt/game/libexec/velmo against libexec/velmo
    // drops velmo, then libexec, and leaves /opt/game.
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
        if (at.filename() != *it) return false;
        at = at.parent_path();
    }
    // Written only after a full match, so a failed first try leaves the caller's prefix untouched
    // for the second.
    prefix = at;
    return true;
}

}  // namespace

ContentLookup FindContentDir(const fs::path& named, const fs::path& binary) {
    if (!named.empty()) return {named, ""};
    if (binary.empty()) return {{}, std::string("cannot tell where this program is; ") + kNameIt};
    const fs::path folder = binary.parent_path();

    std::error_code ec;
    const fs::path marker = folder / kBuildTreeMarker;
    // Once the marker exists it decides alone: a bad marker or an unusable folder returns an error
    // and never falls through to the installed layout.
    if (fs::exists(marker, ec)) {
        std::ifstream in(marker);
        std::string line;
        if (!in || !std::getline(in, line) || line.empty())
            return {{}, marker.string() + ": expected the content folder of the source tree"};
        const fs::path dir = line;
        if (const std::string why = Unusable(dir); !why.empty())
            return {{},
                    "the build folder's content (named in " + marker.string() + "): " + why + "; " +
                        kNameIt};
        return {dir, ""};
    }

    fs::path prefix;
    // For /usr/bin/velmo the folder is /usr/bin, the prefix /usr and the content /usr/share/velmo.
    if (StripInstallFolder(folder, VELMO_INSTALL_BINDIR, prefix) ||
        StripInstallFolder(folder, VELMO_INSTALL_LIBEXECDIR, prefix)) {
        const fs::path dir = prefix / VELMO_INSTALLED_CONTENT;
        if (const std::string why = Unusable(dir); !why.empty())
            return {{},
                    "the installed game's content is missing or broken: " + why +
                        " (reinstall the game, or " + kNameIt + ")"};
        return {dir, ""};
    }
    return {{},
            binary.string() + " is neither in a build folder nor installed in " +
                VELMO_INSTALL_BINDIR + "/ or " + VELMO_INSTALL_LIBEXECDIR + "/; " + kNameIt};
}

fs::path RunningBinary() {
    std::error_code ec;
    // Linux resolves this link to the executable itself, so starting through a symlink elsewhere
    // still finds the real folder. Without /proc the result is empty, which FindContentDir
    // reports.
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : self;
}
