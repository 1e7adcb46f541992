/*
 * Checks how durable the autoplay makes a preference store and what becomes of its folder
 * afterwards. Given an empty path, AutoplayStore fills in one of its own through the caller's
 * string; a given path comes back unchanged. Relax then sets the durability on a separate
 * PreferenceStore.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/autoplay/Autoplay.h"
#include "platform/core/PreferenceStore.h"

namespace {

namespace fs = std::filesystem;

// Only the autoplay's own fresh store may skip the syncs; a store the player
// named with --prefs keeps every write durable.
TEST(AutoplayStore, OnlyItsOwnFreshStoreSkipsTheSyncs) {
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
        std::string prefsPath = c.prefsPath;
        fs::path used;
        {
            // Declared before prefs and so destroyed after it: the preference store is gone by the
            // time the fresh folder is removed.
            const AutoplayStore store(prefsPath);
            ASSERT_TRUE(store.Ready());
            ASSERT_FALSE(prefsPath.empty());
            used = prefsPath;
            PreferenceStore prefs;
            store.Relax(prefs);
            EXPECT_EQ(prefs.GetDurability(), c.expected);
            // The named store is never opened, so the test writes nothing at that path.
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

}  // namespace
