// libFuzzer target: any bytes as the arguments of `velmo` (split at NUL bytes and
// newlines). Parsing never crashes, and a command line it takes parses the same again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/CommandLine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args(1);
    for (size_t i = 0; i < size; ++i) {
        const char c = static_cast<char>(data[i]);
        if (c == '\0' || c == '\n')
            args.emplace_back();
        else
            args.back() += c;
    }
    const ParseResult r = ParseCommandLine(args);
    if (!r.error.empty()) return 0;
    HelpText();
    const ParseResult again = ParseCommandLine(args);
    if (!again.error.empty() || again.options.scene != r.options.scene ||
        again.options.frames != r.options.frames || again.options.level != r.options.level)
        std::abort();
    return 0;
}
