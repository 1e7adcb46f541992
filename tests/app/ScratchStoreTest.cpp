// SPDX-License-Identifier: GPL-3.0-or-later
// Runs that are not play use a store of their own and leave the player's alone.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "WasmSkip.h"
#include "app/CommandLine.h"
#include "app/ScratchStore.h"
#include "platform/core/PreferenceStore.h"
#include "platform/core/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Only a fresh store of its own may skip the syncs; a store the player
// named with --prefs keeps every write durable.
TEST(ScratchStore, OnlyItsOwnFreshStoreSkipsTheSyncs) {
    struct Case {
        const char* what;
        std::string prefsPath;
        PreferenceStore::Durability expected;
    };
    const Case cases[] = {
        {"fresh store", "", PreferenceStore::Durability::UnsyncedOncePerFrame},
        {"named store", (fs::temp_directory_path() / "velmo-named" / "prefs.json").string(),
         PreferenceStore::Durability::Synced},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LaunchOptions options;
        options.prefsPath = c.prefsPath;
        fs::path used;
        {
            const ScratchStore store(options, "autoplay");
            ASSERT_TRUE(store.Ready());
            ASSERT_FALSE(options.prefsPath.empty());
            used = options.prefsPath;
            PreferenceStore prefs;
            store.Relax(prefs);
            EXPECT_EQ(prefs.GetDurability(), c.expected);
            if (c.prefsPath.empty()) {
                prefs.Open(used, [](const std::string& line) { ADD_FAILURE() << line; });
                prefs.SetInt("COINS", 5);
                prefs.Flush();
                EXPECT_TRUE(fs::exists(used));
            }
        }
        if (c.prefsPath.empty())
            EXPECT_FALSE(fs::exists(used.parent_path()));  // thrown away
        else
            EXPECT_EQ(used, fs::path(c.prefsPath));
    }
}

// The content check and a headless run, with the player's store in the XDG folder or
// named by $VELMO_PREFS: neither store's folder is made, nor a log written beside it.
TEST(ScratchStore, RunsThatAreNotPlayLeaveThePlayersStoreAlone) {
    VELMO_SKIP_IN_WASM(kWasmNoProcesses);
    const TempDir dir("velmo-not-play");
    ASSERT_TRUE(dir.Made());
    const fs::path xdg = dir.path / "xdg";
    const fs::path named = dir.path / "named";
    for (const char* run : {"--check-content", "--headless --scene Empty --frames 5"}) {
        for (const bool viaEnvironment : {false, true}) {
            SCOPED_TRACE(std::string(run) + (viaEnvironment ? " with $VELMO_PREFS" : ""));
            const std::string env =
                "env -u VELMO_PREFS XDG_DATA_HOME=" + xdg.string() +
                (viaEnvironment ? " VELMO_PREFS=" + (named / "p.json").string() : std::string());
            const int raw = std::system(
                (env + " " + VELMO_BINARY + " " + run + " --quiet" + " >/dev/null 2>&1").c_str());
            ASSERT_TRUE(WIFEXITED(raw));
            EXPECT_EQ(WEXITSTATUS(raw), 0);
            EXPECT_FALSE(fs::exists(xdg / "velmo"));
            EXPECT_FALSE(fs::exists(named));
        }
    }
}

}  // namespace
