// libFuzzer target: any bytes as an input script (`velmo --inputs SCRIPT`). Only
// the parser: it is SDL-free, while delivering the steps needs a window. A bad
// script is an error naming the step; a taken one gives steps in frame order,
// each with a frame of 1 or more, a known key where it needs one and finite points.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/InputScript.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();  // libFuzzer saves the input that got here
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<InputStep> steps;
    std::string error;
    if (!InputScript::Parse(text, steps, error)) {
        Check(error.rfind("step ", 0) == 0);
        return 0;
    }
    long long previous = 1;
    for (const InputStep& s : steps) {
        Check(s.frame >= previous);
        previous = s.frame;
        const bool key = s.kind == InputStep::Kind::KeyDown || s.kind == InputStep::Kind::KeyUp;
        Check(key == (s.key != KeyCode::None));
        Check(std::isfinite(s.x) && std::isfinite(s.y));
    }
    return 0;
}
