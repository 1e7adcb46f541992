#pragma once
// Reading a content file (a scene, a prefab, a sound description) whatever it
// holds: the open never blocks (a FIFO or a device in its place is refused, not
// waited on), a failure says why, and the JSON parse never throws. Any problem
// in the text, a number too large for a double included, comes back with the
// JSON path where it was found; nesting deeper than kMaxJsonDepth is refused,
// so nothing that walks the parsed value recurses without a bound.

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <string_view>

struct ContentReadError {
    std::string jsonPath;  // where in the file; empty for the file as a whole
    std::string message;
};

class ContentFile {
public:
    // Far above the 19 levels of the deepest shipped file.
    static constexpr int kMaxJsonDepth = 256;

    // The whole file into `text` (its buffer reused). On failure `why` says
    // what stands in the way: "no such file", "permission denied", "is a
    // folder", "not a regular file (a FIFO)".
    static bool ReadText(const std::filesystem::path& file, std::string& text, std::string& why);
    // As ReadText, also giving the stat of the file read.
    static bool ReadText(const std::filesystem::path& file, std::string& text, std::string& why,
                         struct stat& info);

    // Parses `text` into `out` (nlohmann::json or nlohmann::ordered_json).
    template <typename JsonType>
    static bool ParseJson(std::string_view text, JsonType& out, ContentReadError& error);
};
