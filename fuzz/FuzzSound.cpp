// libFuzzer target: any bytes as a sound description (content/sounds/NAME.json),
// read the way the clip library reads it. The read ends in a clip or in content
// errors; a clip it makes renders in bounded time to samples that are finite and
// within -1..1.

#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/audio/AudioSynth.h"
#include "platform/scene/LoadContext.h"

namespace {

namespace fs = std::filesystem;

void Check(bool ok) {
    if (!ok) std::abort();  // libFuzzer saves the input that got here
}

const fs::path& File() {
    static const fs::path file = [] {
        const fs::path dir =
            fs::temp_directory_path() / ("velmo-fuzz-sound-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        return dir / "fuzz.json";
    }();
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        std::ofstream out(File(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    LoadContext ctx("sounds/fuzz.json");
    const AudioClipRef clip = AudioSynth::ReadFile(File(), "fuzz", ctx, /*deferRender=*/true);
    Check((clip != nullptr) != ctx.HasErrors());
    if (!clip) return 0;
    Check(clip->Length() <= AudioSynth::kMaxSeconds + 1.0);
    const auto& samples = clip->Samples();
    Check(samples.size() == clip->Frames() * static_cast<size_t>(clip->Channels()));
    for (float s : samples) Check(std::isfinite(s) && std::fabs(s) <= 1.0f);
    return 0;
}
