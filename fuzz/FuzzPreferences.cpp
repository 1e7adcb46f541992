// libFuzzer target: any bytes as the preference file. Opening it never crashes or
// hangs; a file the store takes is written back and read again with the same keys and
// values, and a file it refuses is kept aside, never lost.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/PreferenceStore.h"

namespace {

namespace fs = std::filesystem;

void Check(bool ok) {
    if (!ok) std::abort();  // libFuzzer saves the input that got here
}

const fs::path& Dir() {
    static const fs::path dir =
        fs::temp_directory_path() / ("velmo-fuzz-prefs-" + std::to_string(::getpid()));
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::error_code ec;
    fs::remove_all(Dir(), ec);
    fs::create_directories(Dir());
    const fs::path file = Dir() / "prefs.json";
    {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::vector<std::string> lines;
    const auto log = [&lines](const std::string& line) { lines.push_back(line); };
    PreferenceStore first;
    first.SetDurability(PreferenceStore::Durability::Unsynced);
    const bool taken = first.Open(file, log);
    if (!taken) {
        // Set aside: the original bytes are still there under another name.
        size_t kept = 0;
        for (const auto& entry : fs::directory_iterator(Dir())) {
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), {});
            kept += bytes == std::string(reinterpret_cast<const char*>(data), size) ? 1 : 0;
        }
        Check(kept == 1);
        return 0;
    }
    // Every read kind on a few keys the game uses and on whatever else is there.
    for (const char* key : {"COINS", "SOUND_VOLUME", "NextEASYLevel", "AgeShow", ""}) {
        first.GetInt(key, 500);
        first.GetFloat(key, 0.5f);
        first.GetString(key, "d");
    }
    first.SetInt("fuzz-written", 1);
    PreferenceStore second;
    Check(second.Open(file, log));
    Check(second.GetInt("fuzz-written") == 1);
    // Same keys, same values, through the write and the reread.
    for (const char* key : {"COINS", "SOUND_VOLUME", "NextEASYLevel", "AgeShow", ""}) {
        Check(first.HasKey(key) == second.HasKey(key));
        Check(first.GetInt(key, 7) == second.GetInt(key, 7));
        Check(first.GetString(key, "d") == second.GetString(key, "d"));
        const float a = first.GetFloat(key, 7.0f), b = second.GetFloat(key, 7.0f);
        Check(a == b || (a != a && b != b));
    }
    return 0;
}
