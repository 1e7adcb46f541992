#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/core/PreferenceStore.h"
#include "platform/core/TempDir.h"

namespace {

// One durable SetInt (temp file, fsync, rename, fsync of the folder) on a store the size of
// the game's: a couple of dozen keys, so each write rewrites a realistic file.
void BM_PreferenceStoreSetInt(benchmark::State& state) {
    const TempDir folder("velmo-prefs-bench");
    if (!folder.Made()) {
        state.SkipWithError("cannot create a temp folder");
        return;
    }
    {
        PreferenceStore store;
        store.Open(folder / "prefs.json",
                   [&state](const std::string& line) { state.SkipWithError(line.c_str()); });
        for (int level = 0; level < 20; ++level) {
            store.SetInt("Level_" + std::to_string(level) + "_Stars", level % 4);
        }
        store.SetFloat("SOUND_VOLUME", 0.75f);
        store.SetString("name", "player");

        int coins = 0;
        for (auto _ : state) store.SetInt("COINS", ++coins);
    }
}
BENCHMARK(BM_PreferenceStoreSetInt)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
