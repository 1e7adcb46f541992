#include "platform/core/PreferenceStore.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

// Far above anything the game stores; a larger file is not ours, and reading it whole could
// exhaust memory.
constexpr std::size_t kMaxFileBytes = 64u << 20;

std::string Quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

std::string ErrnoText(const char* what, int error) {
    return std::string(what) + ": " + std::strerror(error);
}

// A JSON string literal for `text`, with bytes that are not UTF-8 replaced so this never throws.
std::string JsonQuote(std::string_view text) {
    return Json(std::string(text)).dump(-1, ' ', false, Json::error_handler_t::replace);
}

// What `text` reads back as after a trip through the file.
std::string AsStored(std::string_view text) {
    return Json::parse(JsonQuote(text)).get<std::string>();
}

// Folder that holds `path`, usable with open(); a bare file name lives in the working folder.
fs::path FolderOf(const fs::path& path) {
    fs::path folder = path.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

// Where a write of `path` lands: the file a symbolic link at `path` leads to (through every
// link of a chain, a dangling one too), so that the link stays and its target is updated.
fs::path WriteTarget(const fs::path& path) {
    fs::path at = path;
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(at, ec)) || ec) return at;
        const fs::path next = fs::read_symlink(at, ec);
        if (ec) return at;
        at = next.is_absolute() ? next : FolderOf(at) / next;
    }
    return at;
}

// A rename is durable only once the folder entry is on disk too.
int SyncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    int error = 0;
    while (::fsync(fd) != 0) {
        if (errno != EINTR) {
            error = errno;
            break;
        }
    }
    ::close(fd);
    return error;
}

enum class ReadStatus { ok, missing, failed };

std::string NotRegular(mode_t mode) {
    if (S_ISDIR(mode)) return "it is a folder";
    if (S_ISFIFO(mode)) return "not a regular file but a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "not a regular file but a device";
    if (S_ISSOCK(mode)) return "not a regular file but a socket";
    return "not a regular file";
}

ReadStatus ReadWholeFile(const fs::path& path, std::string& text, std::string& error) {
    // Non-blocking: a FIFO in the file's place would otherwise wait for a writer forever.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // A file in place of one of the folders also means no store yet; the first write
        // then reports why it cannot create the folder.
        if (errno == ENOENT || errno == ENOTDIR) return ReadStatus::missing;
        error = errno == EACCES   ? std::string("permission denied")
                : errno == EISDIR ? std::string("it is a folder")
                                  : ErrnoText("open", errno);
        return ReadStatus::failed;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        error = ErrnoText("fstat", errno);
        ::close(fd);
        return ReadStatus::failed;
    }
    if (!S_ISREG(info.st_mode)) {
        error = NotRegular(info.st_mode);
        ::close(fd);
        return ReadStatus::failed;
    }
    // Reads to end of file rather than trusting st_size, so a file that changes size while
    // being read is still read whole; the cap keeps a runaway file from exhausting memory.
    char buffer[16384];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR) continue;
            error = ErrnoText("read", errno);
            ::close(fd);
            return ReadStatus::failed;
        }
        if (count == 0) break;
        text.append(buffer, static_cast<std::size_t>(count));
        if (text.size() > kMaxFileBytes) break;
    }
    ::close(fd);
    return ReadStatus::ok;
}

int WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t count = ::write(fd, bytes.data(), bytes.size());
        if (count < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
    return 0;
}

// Shortest text that reads back as the same float, always with a '.' or an exponent so that
// a reload sees a float again (1.0f is written "1.0", not "1").
std::string FloatText(float value) {
    char buffer[32];
#ifdef __EMSCRIPTEN__
    // The browser build's library has no floating-point to_chars: the fewest
    // digits that read back as the same float.
    for (int digits = 6; digits <= 9; ++digits) {
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, static_cast<double>(value));
        if (std::strtof(buffer, nullptr) == value) break;
    }
    std::string text(buffer);
#else
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, result.ptr);
#endif
    if (text.find_first_of(".eE") == std::string::npos) text += ".0";
    return text;
}

// The float of a JSON number's text (from_chars, or strtof where the library lacks it).
struct FloatParse {
    std::errc ec = std::errc();
};
FloatParse ParseFloat(const std::string& literal, float& out) {
#ifdef __EMSCRIPTEN__
    errno = 0;
    char* end = nullptr;
    out = std::strtof(literal.c_str(), &end);
    if (end != literal.c_str() + literal.size()) return {std::errc::invalid_argument};
    if (errno == ERANGE) return {std::errc::result_out_of_range};
    return {};
#else
    const std::from_chars_result result =
        std::from_chars(literal.data(), literal.data() + literal.size(), out);
    return {result.ec};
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

// Builds the store's values straight from the parser's events: the file's own number text
// decides int versus float and lets out-of-range numbers be refused instead of rounded.
// The first problem stops the parse and is kept in `error` with where it was found.
class PreferenceFileReader {
public:
    using Value = std::variant<int, float, std::string>;
    using Values = std::map<std::string, Value, std::less<>>;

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
        where += insideTop ? " (key " + JsonQuote(currentKey) + ")" : std::string(" (top level)");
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

// Floats are compared bit for bit so that -0.0 replacing 0.0 still counts as a change.
bool SameValue(const std::variant<int, float, std::string>& a,
               const std::variant<int, float, std::string>& b) {
    if (a.index() != b.index()) return false;
    if (const float* left = std::get_if<float>(&a)) {
        const float right = std::get<float>(b);
        return std::memcmp(left, &right, sizeof right) == 0;
    }
    return a == b;
}

std::string TimestampUtc() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    ::gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &parts);
    return text;
}

// Moves `from` to `to` unless `to` exists: returns 0, EEXIST, or another errno.
int MoveNoReplace(const fs::path& from, const fs::path& to) {
#ifdef __EMSCRIPTEN__
    // The browser's file system has neither renameat2 nor hard links; the page
    // is the only writer, so a check before the rename cannot be raced.
    struct stat existing {};
    if (::stat(to.c_str(), &existing) == 0) return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
#else
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // The file system cannot refuse to replace on rename; a hard link refuses the same way.
    if (::link(from.c_str(), to.c_str()) != 0) return errno;
    if (::unlink(from.c_str()) != 0) {
        const int error = errno;
        ::unlink(to.c_str());
        return error;
    }
    return 0;
#endif
}

}  // namespace

bool PreferenceStore::Open(const fs::path& filePath, LogFn logFn) {
    Flush();  // what waits belongs to the file open until now
    path = filePath;
    log = std::move(logFn);
    values.clear();
    reportedMismatches.clear();
    fromFile.clear();
    keptAside = false;
    inSync = true;
    writable = true;

    std::string text;
    std::string error;
    switch (ReadWholeFile(path, text, error)) {
        case ReadStatus::missing:
            return true;
        case ReadStatus::failed:
            writable = false;
            Log("prefs: could not read " + Quoted(path) + " (" + error +
                "); leaving it untouched and keeping preferences in memory only");
            return true;
        case ReadStatus::ok:
            break;
    }
    if (text.size() > kMaxFileBytes) {
        return SetAside("larger than " + std::to_string(kMaxFileBytes >> 20) + " MiB");
    }

    std::size_t consumed = 0;
    PreferenceFileReader reader(values, text, consumed);
    const char* const begin = text.data();
    if (!Json::sax_parse(CountingIterator(begin, begin, &consumed),
                         CountingIterator(begin + text.size(), begin, &consumed), &reader)) {
        values.clear();
        return SetAside(reader.Error().empty() ? std::string("unreadable JSON") : reader.Error());
    }
    for (const auto& entry : values) fromFile.insert(fromFile.end(), entry.first);
    return true;
}

bool PreferenceStore::SetAside(const std::string& reason) {
    // Behind a link, the file itself is set aside; the link stays for the next write.
    const fs::path target = WriteTarget(path);
    const std::string stem = target.stem().string();
    const std::string extension = target.extension().string();
    const std::string stamp = TimestampUtc();
    int error = EEXIST;
    fs::path kept;
    for (int attempt = 1; attempt <= 1000 && error == EEXIST; ++attempt) {
        std::string name = stem + ".corrupt-" + stamp;
        if (attempt > 1) name += "-" + std::to_string(attempt);
        kept = target.parent_path() / (name + extension);
        error = MoveNoReplace(target, kept);
    }
    if (error != 0) {
        // Writing now would replace the only copy of the player's data.
        writable = false;
        Log("prefs: could not parse " + Quoted(path) + " (" + reason +
            ") and could not move it aside (" + ErrnoText("rename", error) +
            "); leaving it untouched and keeping preferences in memory only");
        return false;
    }
    SyncFolder(FolderOf(target));
    Log("prefs: could not parse " + Quoted(path) + " (" + reason + "); kept it as " + Quoted(kept) +
        " and starting from defaults");
    return false;
}

namespace {

const char* KindName(const std::variant<int, float, std::string>& value) {
    switch (value.index()) {
        case 0:
            return "an integer";
        case 1:
            return "a float";
        default:
            return "a string";
    }
}

// The stored value as an int where that is exact: an int, or a float holding a whole number
// in range (6867.0, 1e3).
std::optional<int> ExactInt(const std::variant<int, float, std::string>& value) {
    if (const int* number = std::get_if<int>(&value)) return *number;
    if (const float* real = std::get_if<float>(&value)) {
        const double v = *real;
        if (std::isfinite(v) && v == std::trunc(v) && v >= std::numeric_limits<int>::min() &&
            v <= std::numeric_limits<int>::max())
            return static_cast<int>(v);
    }
    return std::nullopt;
}

// The stored value as a float where that is exact: a float, or an int a float holds exactly.
std::optional<float> ExactFloat(const std::variant<int, float, std::string>& value) {
    if (const float* real = std::get_if<float>(&value)) return *real;
    if (const int* number = std::get_if<int>(&value)) {
        const float f = static_cast<float>(*number);
        if (static_cast<double>(f) == static_cast<double>(*number)) return f;
    }
    return std::nullopt;
}

// Whether `to` can replace `from` without losing what `from` said: same kind, or a kind
// that reads exactly as the other (a whole float overwritten by an int).
bool ReplacesExactly(const std::variant<int, float, std::string>& from,
                     const std::variant<int, float, std::string>& to) {
    if (from.index() == to.index()) return true;
    if (std::holds_alternative<int>(to)) return ExactInt(from).has_value();
    if (std::holds_alternative<float>(to)) return ExactFloat(from).has_value();
    return false;
}

std::string ValueText(const std::variant<int, float, std::string>& value);

}  // namespace

int PreferenceStore::GetInt(std::string_view key, int defaultValue) const {
    const auto found = values.find(key);
    if (found == values.end()) return defaultValue;
    if (const std::optional<int> value = ExactInt(found->second)) return *value;
    ReportMismatch(found->first, found->second, "an integer", std::to_string(defaultValue));
    return defaultValue;
}

float PreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
    const auto found = values.find(key);
    if (found == values.end()) return defaultValue;
    if (const std::optional<float> value = ExactFloat(found->second)) return *value;
    ReportMismatch(found->first, found->second, "a float", FloatText(defaultValue));
    return defaultValue;
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
    const auto found = values.find(key);
    if (found == values.end()) return std::string(defaultValue);
    if (const std::string* value = std::get_if<std::string>(&found->second)) return *value;
    ReportMismatch(found->first, found->second, "a string", JsonQuote(defaultValue));
    return std::string(defaultValue);
}

void PreferenceStore::ReportMismatch(const std::string& key, const Value& stored,
                                     const char* expected, const std::string& defaultText) const {
    if (!reportedMismatches.insert(key).second) return;
    Log("prefs: " + Quoted(path) + ": key " + JsonQuote(key) + " holds " + KindName(stored) + " (" +
        ValueText(stored) + "), not " + expected + "; reading " + defaultText +
        " instead. The stored value stays; the file is kept aside before anything replaces it");
}

bool PreferenceStore::HasKey(std::string_view key) const {
    return values.find(key) != values.end();
}

void PreferenceStore::SetInt(std::string_view key, int value) {
    Set(key, value);
}

void PreferenceStore::SetFloat(std::string_view key, float value) {
    if (!std::isfinite(value)) {
        Log("prefs: not storing " + JsonQuote(key) + ": JSON has no NaN or infinity");
        return;
    }
    Set(key, value);
}

void PreferenceStore::SetString(std::string_view key, std::string_view value) {
    Set(key, AsStored(value));
}

void PreferenceStore::DeleteKey(std::string_view key) {
    const auto found = values.find(key);
    if (found == values.end() && inSync) return;
    if (found != values.end()) {
        fromFile.erase(found->first);
        values.erase(found);
    }
    Save();
}

void PreferenceStore::DeleteAll() {
    if (values.empty() && inSync) return;
    values.clear();
    fromFile.clear();
    Save();
}

const fs::path& PreferenceStore::Path() const {
    return path;
}

fs::path PreferenceStore::DefaultPath() {
    const fs::path leaf = fs::path("velmo") / "prefs.json";
    // Relative values are to be ignored, as the XDG base directory rules say.
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome != nullptr && fs::path(dataHome).is_absolute()) return fs::path(dataHome) / leaf;

    fs::path home;
    if (const char* homeVar = std::getenv("HOME"); homeVar != nullptr && *homeVar != '\0') {
        home = homeVar;
    } else {
        std::vector<char> buffer(16384);
        passwd entry{};
        passwd* result = nullptr;
        if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 &&
            result != nullptr && result->pw_dir != nullptr) {
            home = result->pw_dir;
        }
    }
    return home / ".local" / "share" / leaf;
}

void PreferenceStore::Set(std::string_view key, Value value) {
    const auto found = values.find(key);
    if (found != values.end() && inSync && SameValue(found->second, value)) return;
    if (found == values.end()) {
        const std::string storedKey = AsStored(key);
        if (storedKey != key) {
            // A key that would read back differently after a restart would silently split
            // into two; refuse it instead.
            Log("prefs: not storing key " + JsonQuote(key) + ": it is not valid UTF-8");
            return;
        }
        values.emplace(storedKey, std::move(value));
    } else {
        // Only what came from the file is the player's to lose; the game's own writes of this
        // session may change kind as the game pleases.
        if (const auto loaded = fromFile.find(key); loaded != fromFile.end()) {
            if (!ReplacesExactly(found->second, value) && !KeepAsideBeforeReplacing(found->first))
                return;
            fromFile.erase(loaded);
        }
        found->second = std::move(value);
    }
    Save();
}

PreferenceStore::~PreferenceStore() {
    Flush();
}

void PreferenceStore::SetDurability(Durability value) {
    Flush();
    durability = value;
}

void PreferenceStore::Flush() {
    if (!writePending) return;
    writePending = false;
    Write();
}

PreferenceStore::Together::~Together() {
    if (--prefs.togetherDepth == 0 && prefs.togetherPending) {
        prefs.togetherPending = false;
        prefs.Save();
    }
}

void PreferenceStore::Save() {
    if (!writable) return;
    if (togetherDepth > 0) {
        togetherPending = true;
        return;
    }
    if (durability == Durability::UnsyncedOncePerFrame) {
        writePending = true;
        return;
    }
    Write();
}

namespace {

std::string ValueText(const std::variant<int, float, std::string>& value) {
    if (const int* number = std::get_if<int>(&value)) return std::to_string(*number);
    if (const float* real = std::get_if<float>(&value)) return FloatText(*real);
    return JsonQuote(std::get<std::string>(value));
}

std::string FileText(
    const std::map<std::string, std::variant<int, float, std::string>, std::less<>>& values) {
    std::string text = "{";
    const char* separator = "\n  ";
    for (const auto& [key, value] : values) {
        text += separator;
        separator = ",\n  ";
        text += JsonQuote(key);
        text += ": ";
        text += ValueText(value);
    }
    text += values.empty() ? "}\n" : "\n}\n";
    return text;
}

}  // namespace

void PreferenceStore::Write() {
    if (!writable) return;
    const std::string failure = WriteFile(WriteTarget(path), FileText(values), false);
    inSync = failure.empty();
    if (!inSync) {
        Log("prefs: could not save " + Quoted(path) + " (" + failure +
            "); the change is kept in memory only for now");
    } else if (onWritten) {
        onWritten();
    }
}

std::string PreferenceStore::WriteFile(const fs::path& target, const std::string& text,
                                       bool fresh) const {
    const fs::path folder = FolderOf(target);
    std::error_code folderError;
    fs::create_directories(folder, folderError);
    // The file keeps its mode (a player's 0600 stays 0600); a new one gets the usual 0644.
    mode_t mode = 0644;
    bool keepMode = false;
    if (struct stat info{}; !fresh && ::stat(target.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
        mode = info.st_mode & 07777;
        keepMode = true;
    }
    // Fixed temp name: a write killed half-way leaves one stale temp file, which the next write
    // removes, instead of a growing pile. Created exclusively and never through a link, so
    // nothing planted under that name is followed or written into. A fresh file (one set
    // aside) is written in place, under a name nothing else has.
    fs::path temp = target;
    if (!fresh) temp += ".tmp";
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::open(temp.c_str(), flags, mode);
    if (fd < 0 && errno == EEXIST && !fresh) {
        ::unlink(temp.c_str());  // removes a link itself, never what it points to
        fd = ::open(temp.c_str(), flags, mode);
    }
    if (fd < 0) {
        std::string failure = ErrnoText(fresh ? "create" : "create temp file", errno);
        if (folderError) failure += " (folder: " + folderError.message() + ")";
        return failure;
    }
    std::string failure;
    int error = 0;
    if (keepMode && ::fchmod(fd, mode) != 0) failure = ErrnoText("chmod", errno);  // past the umask
    if (failure.empty() && (error = WriteAll(fd, text)) != 0) failure = ErrnoText("write", error);
    const bool sync = durability == Durability::Synced;
    while (sync && failure.empty() && ::fsync(fd) != 0) {
        if (errno != EINTR) failure = ErrnoText("fsync", errno);
    }
    if (::close(fd) != 0 && failure.empty()) failure = ErrnoText("close", errno);
    if (!fresh && failure.empty() && ::rename(temp.c_str(), target.c_str()) != 0) {
        failure = ErrnoText("rename", errno);
    }
    if (!failure.empty()) {
        ::unlink(temp.c_str());
    } else if (sync && (error = SyncFolder(folder)) != 0) {
        failure = ErrnoText("fsync folder", error);
    }
    return failure;
}

bool PreferenceStore::KeepAsideBeforeReplacing(const std::string& key) {
    if (keptAside) return true;
    const fs::path target = WriteTarget(path);
    const std::string stem = target.stem().string();
    const std::string extension = target.extension().string();
    const std::string stamp = TimestampUtc();
    std::string failure;
    fs::path kept;
    for (int attempt = 1; attempt <= 1000; ++attempt) {
        std::string name = stem + ".kept-" + stamp;
        if (attempt > 1) name += "-" + std::to_string(attempt);
        kept = target.parent_path() / (name + extension);
        if (struct stat info{}; ::lstat(kept.c_str(), &info) == 0) continue;
        failure = WriteFile(kept, FileText(values), true);
        break;
    }
    if (!failure.empty()) {
        // Replacing the value now would lose the only copy of what the player had.
        writable = false;
        Log("prefs: could not keep " + Quoted(path) + " aside before replacing key " +
            JsonQuote(key) + " (" + failure +
            "); leaving it untouched and keeping preferences in memory only");
        return false;
    }
    keptAside = true;
    Log("prefs: key " + JsonQuote(key) + " of " + Quoted(path) +
        " held a value of another kind than the game stores there now; kept the file as it was "
        "as " +
        Quoted(kept));
    return true;
}

void PreferenceStore::Log(const std::string& line) const {
    if (log) {
        log(line);
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}
