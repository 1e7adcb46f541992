// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where a run of the game finds its content when no --content or $VELMO_CONTENT names
// it, decided by where the binary is and by nothing compiled into it:
// - a binary in a build folder has the file kBuildTreeMarker beside it (written by the
//   build, never installed), naming the source tree's content folder;
// - an installed binary (PREFIX/bin/velmo, PREFIX/libexec/velmo/velmo-headless) reads
//   PREFIX/share/velmo and nothing else, so a broken install says so instead of quietly
//   playing another copy.

#include <filesystem>
#include <string>

inline constexpr const char* kBuildTreeMarker = "velmo-source-content";

struct ContentLookup {
    std::filesystem::path dir;  // empty when none was found
    std::string error;          // why, naming the place looked at
};

// `named`: --content or $VELMO_CONTENT, taken as given (its problems are the load's to
// report). `binary`: the running program's own path.
ContentLookup FindContentDir(const std::filesystem::path& named,
                             const std::filesystem::path& binary);
// The running program's path, or empty where the system does not say.
std::filesystem::path RunningBinary();
