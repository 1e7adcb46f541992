// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The preference store of a run that is not play (the autopilot, the content check, a
// headless run, a screenshot): a fresh one in a temporary folder, removed with the run,
// unless --prefs names the store to use. The player's own store is never touched.

#include <optional>
#include <string>

#include "app/CommandLine.h"
#include "platform/core/TempDir.h"

class PreferenceStore;

class ScratchStore {
public:
    // Points `options.prefsPath` at the fresh store when it names none. `run` names the
    // run in the folder's name and in the message should the folder not be made.
    ScratchStore(LaunchOptions& options, const std::string& run);
    ScratchStore(const ScratchStore&) = delete;
    ScratchStore& operator=(const ScratchStore&) = delete;
    bool Ready() const { return ready; }
    // Lets the store opened on the fresh file skip the syncs and write a
    // frame's changes together: nothing of it outlives the run, so a crash
    // could lose nothing worth keeping. A store named by --prefs is left durable.
    void Relax(PreferenceStore& prefs) const;

private:
    std::optional<TempDir> folder;  // none when --prefs names the store
    bool ready = true;
};
