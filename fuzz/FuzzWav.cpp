// libFuzzer target: any bytes as a WAV file. The reader gives a clip or an error
// naming a byte, never reads past the bytes at hand (ASan), and a clip it gives
// holds whole frames of finite samples within -1..1.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/audio/AudioWavReader.h"
#include "platform/scene/LoadContext.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();  // libFuzzer saves the input that got here
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    LoadContext ctx("sounds/fuzz.wav");
    const AudioClipRef clip =
        AudioWavReader::Parse(std::span<const uint8_t>(data, size), "fuzz", ctx);
    Check((clip != nullptr) != ctx.HasErrors());
    if (!clip) {
        Check(ctx.Errors().front().jsonPath.rfind("byte ", 0) == 0);
        return 0;
    }
    Check(clip->Channels() >= 1 && clip->Channels() <= 8);
    const auto& samples = clip->Samples();
    Check(samples.size() == clip->Frames() * static_cast<size_t>(clip->Channels()));
    Check(samples.size() <= size);  // at least a byte of the file per sample
    for (float s : samples) Check(std::isfinite(s) && std::fabs(s) <= 1.0f);
    return 0;
}
