// libFuzzer target: any bytes as a scene file, loaded with the shipped prefabs and
// sounds at hand. Whatever the file says, the load ends in the scene or in content
// errors: no crash, no hang, nothing read out of bounds (ASan, UBSan).

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/PreferenceStore.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/headless/VirtualClock.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneLoader.h"

namespace {

namespace fs = std::filesystem;

struct Rig {
    fs::path dir;
    fs::path scene;
    std::unique_ptr<Engine> engine;

    Rig() {
        dir = fs::temp_directory_path() / ("velmo-fuzz-scene-" + std::to_string(::getpid()));
        fs::create_directories(dir / "scenes");
        std::error_code ec;
        for (const char* folder : {"prefabs", "sounds"})
            fs::create_directory_symlink(fs::path(VELMO_CONTENT_DIR) / folder, dir / folder, ec);
        scene = dir / "scenes" / "Fuzz.json";
        std::ofstream(dir / "scenes" / "Empty.json") << R"({"objects": []})";
        Engine::Config c;
        c.clock = std::make_unique<VirtualClock>();
        c.services = std::make_unique<HeadlessPlatform>();
        c.prefs = std::make_unique<PreferenceStore>();  // in memory only
        c.contentDir = dir;
        engine = std::make_unique<Engine>(std::move(c));
    }
    ~Rig() {
        engine.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Rig rig;
    {
        std::ofstream out(rig.scene, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::vector<ContentError> errors;
    // A load that succeeds is unloaded again: the creation and destruction hooks of
    // whatever the file built run too.
    if (rig.engine->LoadSceneNow("Fuzz", &errors)) rig.engine->LoadSceneNow("Empty");
    return 0;
}
