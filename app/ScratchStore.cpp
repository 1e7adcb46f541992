// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ScratchStore.h"

#include <cstdio>

#include "platform/core/PreferenceStore.h"

ScratchStore::ScratchStore(LaunchOptions& options, const std::string& run) {
    // A path already given leaves folder empty and ready true, so Relax later changes nothing.
    if (!options.prefsPath.empty()) return;
    folder.emplace("velmo-" + run);
    if (!folder->Made()) {
        std::fprintf(stderr, "velmo: cannot make a temporary folder for the %s's preferences\n",
                     run.c_str());
        // The constructor still completes with prefsPath empty, so callers must check Ready()
        // first.
        ready = false;
        return;
    }
    options.prefsPath = (folder->path / "prefs.json").string();
}

void ScratchStore::Relax(PreferenceStore& prefs) const {
    // An engaged folder may still hold a directory that was never made.
    if (folder && folder->Made())
        prefs.SetDurability(PreferenceStore::Durability::UnsyncedOncePerFrame);
}
