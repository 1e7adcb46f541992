#pragma once
// The preference store's file: one JSON object of named integers, floats and strings.
//
// Reading builds the values straight from the parser's events, so the file's own number text
// decides int versus float and an out-of-range number is refused instead of rounded; the first
// problem stops the read and is told with line, column and key. Writing puts one key per line,
// sorted, each float in the shortest text that reads back as the same float.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>

class PreferenceFormat {
public:
    using Value = std::variant<int, float, std::string>;
    using Values = std::map<std::string, Value, std::less<>>;

    // Fills `values` from `text`; false with `error` at the first problem (`values` then
    // holds what came before it).
    static bool Read(std::string_view text, Values& values, std::string& error);
    // The whole file for `values`.
    static std::string Text(const Values& values);
    // How a value is written ("6867", "0.5", "\"Level 3\"").
    static std::string ValueText(const Value& value);
    // Shortest text that reads back as the same float, always with a '.' or an exponent so
    // that a reload sees a float again (1.0f is written "1.0", not "1").
    static std::string FloatText(float value);
    // A JSON string literal for `text`, bytes that are not UTF-8 replaced so this never throws.
    static std::string Quote(std::string_view text);
};
