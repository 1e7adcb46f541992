#include "platform/core/PreferenceFormat.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <system_error>

#include "platform/core/Portability.h"

using Json = nlohmann::json;

namespace {

// The float of a JSON number's text (from_chars, or strtof where the library lacks it).
struct FloatParse {
    std::errc ec = std::errc();
};
FloatParse ParseFloat(const std::string& literal, float& out) {
#if VELMO_HAS_FLOAT_CHARCONV
    const std::from_chars_result result =
        std::from_chars(literal.data(), literal.data() + literal.size(), out);
    return {result.ec};
#else
    errno = 0;
    char* end = nullptr;
    out = std::strtof(literal.c_str(), &end);
    if (end != literal.c_str() + literal.size()) return {std::errc::invalid_argument};
    if (errno == ERANGE) return {std::errc::result_out_of_range};
    return {};
#endif
}

// Hands the file's bytes to the parser while noting how far it has read, so that problems
// only the reader below can see (a value of the wrong kind) still get a line and column.
class CountingIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    CountingIterator(const char* position, const char* first, std::size_t* readCount)
        : at(position), begin(first), consumed(readCount) {}

    reference operator*() const { return *at; }
    CountingIterator& operator++() {
        ++at;
        *consumed = static_cast<std::size_t>(at - begin);
        return *this;
    }
    bool operator==(const CountingIterator& other) const { return at == other.at; }

private:
    const char* at;
    const char* begin;
    std::size_t* consumed;
};

// Builds the values from the parser's events; the first problem stops the parse and is kept
// in `error` with where it was found.
class PreferenceFileReader {
public:
    using Value = PreferenceFormat::Value;
    using Values = PreferenceFormat::Values;

    PreferenceFileReader(Values& out, std::string_view fileText, const std::size_t& readCount)
        : values(out), text(fileText), consumed(readCount) {}

    const std::string& Error() const { return error; }

    bool null() { return Refuse("null"); }
    bool boolean(bool /*value*/) { return Refuse("a boolean"); }
    bool binary(Json::binary_t& /*value*/) { return Refuse("binary data"); }
    bool start_array(std::size_t /*elements*/) { return Refuse("an array"); }
    bool end_array() { return false; }

    bool start_object(std::size_t /*elements*/) {
        if (insideTop) return Refuse("an object");
        insideTop = true;
        return true;
    }
    bool end_object() {
        insideTop = false;
        return true;
    }
    bool key(Json::string_t& name) {
        currentKey = name;
        // Which of the two was meant cannot be known; keeping the file aside loses neither.
        if (values.count(name) != 0) return Fail(Where() + ": the key appears a second time");
        return true;
    }

    bool number_integer(Json::number_integer_t value) {
        if (!insideTop) return Refuse("a number", true);
        if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
            return OutOfRange();
        return Store(static_cast<int>(value), "an integer");
    }
    bool number_unsigned(Json::number_unsigned_t value) {
        if (!insideTop) return Refuse("a number", true);
        if (value > static_cast<Json::number_unsigned_t>(std::numeric_limits<int>::max()))
            return OutOfRange();
        return Store(static_cast<int>(value), "an integer");
    }
    bool number_float(Json::number_float_t value, const Json::string_t& literal) {
        if (!insideTop) return Refuse("a number", true);
        // The parser turns an integer too long for 64 bits into a double; it is still an int
        // in the file, and out of range.
        if (literal.find_first_of(".eE") == std::string::npos) return OutOfRange();
        float parsed = 0.0f;
        const FloatParse result = ParseFloat(literal, parsed);
        if (result.ec == std::errc::result_out_of_range) {
            // Underflow is harmless (it reads as zero or a tiny float); overflow is not a
            // float at all.
            if (!(std::abs(value) <= std::numeric_limits<float>::max())) {
                return Fail(Where(true) + ": " + literal + " is out of range for a float");
            }
            parsed = static_cast<float>(value);
        } else if (result.ec != std::errc()) {
            return Fail(Where(true) + ": cannot read number " + literal);
        }
        // A whole number written as a float ("123456789.0", hand-edited) that a float cannot
        // hold exactly is kept as the integer it says, so that a count reads back whole.
        if (value == std::trunc(value) && std::abs(value) <= std::numeric_limits<int>::max() &&
            static_cast<double>(parsed) != value)
            return Store(static_cast<int>(value), "an integer");
        return Store(parsed, "a float");
    }
    bool string(Json::string_t& value) { return Store(std::move(value), "a string"); }

    bool parse_error(std::size_t /*position*/, const std::string& /*lastToken*/,
                     const nlohmann::detail::exception& problem) {
        // Drops the library's "[json.exception.parse_error.101] " tag; the rest already
        // names line and column.
        std::string message = problem.what();
        const std::size_t tagEnd = message.find("] ");
        if (tagEnd != std::string::npos) message.erase(0, tagEnd + 2);
        error = message;
        return false;
    }

private:
    // Line and column (from 1, in bytes, as the parser counts them) of the last character of
    // the value just read, and which key it belongs to. After a number the parser has already
    // read the character that ended it.
    std::string Where(bool number = false) const {
        std::size_t end = std::min(consumed, text.size());
        const std::string_view numberChars = "0123456789.eE+-";
        if (number && end > 0 && numberChars.find(text[end - 1]) == std::string_view::npos) --end;
        const std::size_t last = end > 0 ? end - 1 : 0;
        const std::string_view before = text.substr(0, last);
        const std::size_t newline = before.rfind('\n');
        const std::size_t lineStart = newline == std::string_view::npos ? 0 : newline + 1;
        const auto line = 1 + std::count(before.begin(), before.end(), '\n');
        const std::size_t column = last - lineStart + 1;
        std::string where =
            "at line " + std::to_string(line) + ", column " + std::to_string(column);
        where += insideTop ? " (key " + PreferenceFormat::Quote(currentKey) + ")"
                           : std::string(" (top level)");
        return where;
    }
    bool Fail(std::string message) {
        error = std::move(message);
        return false;
    }
    bool Refuse(const char* found, bool number = false) {
        const char* expected = insideTop ? "an integer, float or string" : "an object";
        return Fail(Where(number) + ": expected " + expected + ", found " + found);
    }
    bool OutOfRange() { return Fail(Where(true) + ": integer is outside the 32-bit range"); }
    bool Store(Value value, const char* found) {
        if (!insideTop) return Refuse(found);
        values.emplace(currentKey, std::move(value));
        return true;
    }

    Values& values;
    std::string_view text;
    const std::size_t& consumed;
    std::string currentKey;
    std::string error;
    bool insideTop = false;
};

}  // namespace

bool PreferenceFormat::Read(std::string_view text, Values& values, std::string& error) {
    std::size_t consumed = 0;
    PreferenceFileReader reader(values, text, consumed);
    const char* const begin = text.data();
    if (Json::sax_parse(CountingIterator(begin, begin, &consumed),
                        CountingIterator(begin + text.size(), begin, &consumed), &reader))
        return true;
    error = reader.Error().empty() ? std::string("unreadable JSON") : reader.Error();
    return false;
}

std::string PreferenceFormat::Quote(std::string_view text) {
    return Json(std::string(text)).dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string PreferenceFormat::FloatText(float value) {
    char buffer[32];
#if VELMO_HAS_FLOAT_CHARCONV
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, result.ptr);
#else
    // The fewest digits that read back as the same float.
    for (int digits = 6; digits <= 9; ++digits) {
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, static_cast<double>(value));
        if (std::strtof(buffer, nullptr) == value) break;
    }
    std::string text(buffer);
#endif
    if (text.find_first_of(".eE") == std::string::npos) text += ".0";
    return text;
}

std::string PreferenceFormat::ValueText(const Value& value) {
    if (const int* number = std::get_if<int>(&value)) return std::to_string(*number);
    if (const float* real = std::get_if<float>(&value)) return FloatText(*real);
    return Quote(std::get<std::string>(value));
}

std::string PreferenceFormat::Text(const Values& values) {
    std::string text = "{";
    const char* separator = "\n  ";
    for (const auto& [key, value] : values) {
        text += separator;
        separator = ",\n  ";
        text += Quote(key);
        text += ": ";
        text += ValueText(value);
    }
    text += values.empty() ? "}\n" : "\n}\n";
    return text;
}
