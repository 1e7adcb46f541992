/*
 * Keeps a sorted map of preferences in memory and mirrors it to one JSON file. Open loads the map
 * or decides what becomes of a file it cannot use. Getters read the map alone, while setters and
 * deletions change it and go through Save, which skips, postpones or performs the full rewrite in
 * Write. Four flags steer this: writable forbids replacing the file, inSync records whether the
 * last write worked, and writePending and togetherPending mark postponed saves. Keys still holding
 * a loaded value are tracked, so that a copy can be made before a lossy change of kind.
 */
#include "platform/core/PreferenceStore.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>
#include <vector>

#include "platform/core/AtomicFile.h"
#include "platform/core/PreferenceFormat.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

using Value = PreferenceFormat::Value;

// Far above anything the game stores; a larger file is not ours, and reading it whole could
// exhaust memory.
constexpr std::size_t kMaxFileBytes = 64u << 20;

std::string Quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

std::string ErrnoText(const char* what, int error) {
    return AtomicFile::ErrnoText(what, error);
}

std::string JsonQuote(std::string_view text) {
    return PreferenceFormat::Quote(text);
}

// What `text` reads back as after a trip through the file.
std::string AsStored(std::string_view text) {
    // Quote has already replaced the bad bytes, so the parse gets valid JSON. Valid UTF-8 comes
    // back unchanged, while a lone byte 0xFF comes back as U+FFFD; Set relies on that difference
    // to detect unusable keys.
    return Json::parse(JsonQuote(text)).get<std::string>();
}

// Floats are compared bit for bit so that -0.0 replacing 0.0 still counts as a change.
bool SameValue(const Value& a, const Value& b) {
    // An int 1 and a float 1.0 count as different, so a change of kind alone is written. The
    // std::get below also depends on the kinds being equal here.
    if (a.index() != b.index()) return false;
    if (const float* left = std::get_if<float>(&a)) {
        const float right = std::get<float>(b);
        return std::memcmp(left, &right, sizeof right) == 0;
    }
    return a == b;
}

// The stamp has a resolution of one second, so two files set aside within the same second get the
// same one; callers add a counter to tell them apart.
std::string TimestampUtc() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    ::gmtime_r(&now, &parts);
    // Eight digits, a dash and six digits make 15 characters plus the terminator, well within the
    // buffer.
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &parts);
    return text;
}

}  // namespace

bool PreferenceStore::Open(const fs::path& filePath, LogFn logFn) {
    ++changes;
    Flush();  // what waits belongs to the file open until now
    path = filePath;
    log = std::move(logFn);
    values.clear();
    reportedMismatches.clear();
    fromFile.clear();
    keptAside = false;
    inSync = true;
    lastFailure.clear();
    // Open is the one place that turns writing back on. Once a later step clears this flag, the
    // store stays in memory only until the next Open.
    writable = true;

    std::string text;
    std::string error;
    const AtomicFile::ReadStatus status = AtomicFile::ReadWhole(path, text, error, kMaxFileBytes);
    // This also runs when the file is missing, because a first write that was killed can leave a
    // temp file without a finished one.
    if (status != AtomicFile::ReadStatus::failed)
        AtomicFile::RemoveStaleTemps(AtomicFile::LinkTarget(path));
    switch (status) {
        case AtomicFile::ReadStatus::missing:
            return true;
        case AtomicFile::ReadStatus::failed:
            // The result is still true, since nothing was set aside; a caller can recognise the
            // memory-only state by the empty Folder().
            writable = false;
            Log("prefs: could not read " + Quoted(path) + " (" + error +
                "); leaving it untouched and keeping preferences in memory only");
            return true;
        case AtomicFile::ReadStatus::ok:
            break;
    }
    // Checked before parsing, so an oversized text goes aside without being turned into values.
    if (text.size() > kMaxFileBytes) {
        return SetAside("larger than " + std::to_string(kMaxFileBytes >> 20) + " MiB");
    }

    if (std::string problem; !PreferenceFormat::Read(text, values, problem)) {
        // Read leaves the entries that preceded the problem. Dropping them makes the store start
        // empty instead of from part of a broken file.
        values.clear();
        return SetAside(problem);
    }
    // The map iterates in sorted order, so the end is the right hint for each insertion and no
    // search is needed.
    for (const auto& entry : values) fromFile.insert(fromFile.end(), entry.first);
    return true;
}

bool PreferenceStore::SetAside(const std::string& reason) {
    // Behind a link, the file itself is set aside; the link stays for the next write.
    const fs::path target = AtomicFile::LinkTarget(path);
    const std::string stem = target.stem().string();
    const std::string extension = target.extension().string();
    const std::string stamp = TimestampUtc();
    // Starting with EEXIST lets the loop run its first attempt. After that only a name already
    // taken leads to another try; success or a different error ends it.
    int error = EEXIST;
    fs::path kept;
    for (int attempt = 1; attempt <= 1000 && error == EEXIST; ++attempt) {
        // For prefs.json the names run prefs.corrupt-STAMP.json, prefs.corrupt-STAMP-2.json and so
        // on, keeping the extension last.
        std::string name = stem + ".corrupt-" + stamp;
        if (attempt > 1) name += "-" + std::to_string(attempt);
        kept = target.parent_path() / (name + extension);
        error = AtomicFile::MoveNoReplace(target, kept);
    }
    if (error != 0) {
        // Writing now would replace the only copy of the player's data.
        writable = false;
        Log("prefs: could not parse " + Quoted(path) + " (" + reason +
            ") and could not move it aside (" + ErrnoText("rename", error) +
            "); leaving it untouched and keeping preferences in memory only");
        return false;
    }
    AtomicFile::SyncFolder(AtomicFile::FolderOf(target));
    Log("prefs: could not parse " + Quoted(path) + " (" + reason + "); kept it as " + Quoted(kept) +
        " and starting from defaults");
    // Both outcomes return false; they differ in writable, which stays true here so that the next
    // change creates a fresh file at the old path.
    return false;
}

namespace {

const char* KindName(const Value& value) {
    // The cases follow the order of the alternatives in PreferenceFormat::Value and must change
    // with it.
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
std::optional<int> ExactInt(const Value& value) {
    if (const int* number = std::get_if<int>(&value)) return *number;
    if (const float* real = std::get_if<float>(&value)) {
        // The range test is done in double, which holds 2147483647 exactly. As a float that limit
        // would round up to 2147483648, and a stored 2147483648.0 would pass and overflow the
        // cast.
        const double v = *real;
        if (std::isfinite(v) && v == std::trunc(v) && v >= std::numeric_limits<int>::min() &&
            v <= std::numeric_limits<int>::max())
            return static_cast<int>(v);
    }
    return std::nullopt;
}

// The stored value as a float where that is exact: a float, or an int a float holds exactly.
std::optional<float> ExactFloat(const Value& value) {
    if (const float* real = std::get_if<float>(&value)) return *real;
    if (const int* number = std::get_if<int>(&value)) {
        const float f = static_cast<float>(*number);
        // Both sides are widened to double, because comparing the int with the float directly
        // would round the int again and hide the loss. 16777217 becomes 16777216.0f and is
        // refused; 16777216 passes.
        if (static_cast<double>(f) == static_cast<double>(*number)) return f;
    }
    return std::nullopt;
}

// Whether `to` can replace `from` without losing what `from` said: same kind, or a kind
// that reads exactly as the other (a whole float overwritten by an int).
bool ReplacesExactly(const Value& from, const Value& to) {
    // Only kinds are weighed, not values: 5 may become 9, and 7.0 may become the int 9, but 0.5 or
    // a string replaced by an int needs a copy first.
    if (from.index() == to.index()) return true;
    if (std::holds_alternative<int>(to)) return ExactInt(from).has_value();
    if (std::holds_alternative<float>(to)) return ExactFloat(from).has_value();
    return false;
}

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
    ReportMismatch(found->first, found->second, "a float",
                   PreferenceFormat::FloatText(defaultValue));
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
    // One report per key until the next Open, whichever kind was asked for. The set is mutable
    // because the const getters end up here.
    if (!reportedMismatches.insert(key).second) return;
    Log("prefs: " + Quoted(path) + ": key " + JsonQuote(key) + " holds " + KindName(stored) + " (" +
        PreferenceFormat::ValueText(stored) + "), not " + expected + "; reading " + defaultText +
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
    // Memory holds the text a reload would give, so setting the same malformed text again compares
    // equal in Set and causes no new write.
    Set(key, AsStored(value));
}

void PreferenceStore::DeleteKey(std::string_view key) {
    ++changes;
    const auto found = values.find(key);
    // An absent key still leads to a save after a failed write, which gives the earlier changes
    // another chance to reach the disk.
    if (found == values.end() && inSync) return;
    if (found != values.end()) {
        // The key is read through the map entry, so this has to come before the entry is erased.
        fromFile.erase(found->first);
        values.erase(found);
    }
    Save();
}

void PreferenceStore::DeleteAll() {
    ++changes;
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
        // The strings in entry point into this buffer, so the folder is copied into home before
        // the buffer goes out of scope.
        std::vector<char> buffer(16384);
        passwd entry{};
        passwd* result = nullptr;
        if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 &&
            result != nullptr && result->pw_dir != nullptr) {
            home = result->pw_dir;
        }
    }
    // If neither source gave a home folder, home is empty and the result is a relative path.
    return home / ".local" / "share" / leaf;
}

void PreferenceStore::Set(std::string_view key, Value value) {
    ++changes;
    const auto found = values.find(key);
    // An equal value is skipped only while inSync holds; after a failed write, even setting the
    // same value again retries the file.
    if (found != values.end() && inSync && SameValue(found->second, value)) return;
    if (found == values.end()) {
        // Only new keys need this check, since those already in the map came from parsed JSON or
        // passed it before.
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
            // The copy is made from the map, so it must happen before the assignment below. If it
            // fails, the loaded value stays as it is.
            if (!ReplacesExactly(found->second, value) && !KeepAsideBeforeReplacing(found->first))
                return;
            fromFile.erase(loaded);
        }
        found->second = std::move(value);
    }
    Save();
}

PreferenceStore::~PreferenceStore() {
    // Writes what UnsyncedOncePerFrame left waiting; the onWritten callback can therefore still
    // run during destruction.
    Flush();
}

void PreferenceStore::SetDurability(Durability value) {
    // Waiting changes are written under the old setting first, since Write reads durability at the
    // moment it runs.
    Flush();
    durability = value;
}

void PreferenceStore::Flush() {
    if (!writePending) return;
    // Cleared before writing, so a change made by the onWritten callback can mark a new pending
    // write without it being wiped afterwards.
    writePending = false;
    Write();
}

PreferenceStore::Together::~Together() {
    // With nested scopes only the outermost one saves. The depth must drop before Save is called,
    // or Save would merely mark the change as pending again.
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
    // When a Together scope ends in this mode, its Save stops here too, and the write waits for
    // Flush.
    if (durability == Durability::UnsyncedOncePerFrame) {
        writePending = true;
        return;
    }
    Write();
}

void PreferenceStore::Write() {
    // Checked again because a write may have been queued before a failed KeepAsideBeforeReplacing
    // turned writing off.
    if (!writable) return;
    // Each write holds the complete map, so one success also delivers every change that earlier
    // failures left in memory.
    const std::string failure =
        AtomicFile::Replace(AtomicFile::LinkTarget(path), PreferenceFormat::Text(values),
                            durability == Durability::Synced);
    inSync = failure.empty();
    if (!inSync) {
        // A full disk fails every write until it has room again: told once, not at each change.
        if (failure != lastFailure)
            Log("prefs: could not save " + Quoted(path) + " (" + failure +
                "); the file keeps what it had and the change is kept in memory only for now");
        // A different failure text is logged anew, and a success clears it, so the same trouble
        // coming back later is reported again.
        lastFailure = failure;
        return;
    }
    lastFailure.clear();
    // Called last, once inSync and lastFailure are settled, because the callback may use the store
    // itself.
    if (onWritten) onWritten();
}

fs::path PreferenceStore::Folder() const {
    // Also empty before the first Open, as writable starts out false.
    return writable ? AtomicFile::FolderOf(AtomicFile::LinkTarget(path)) : fs::path();
}

bool PreferenceStore::KeepAsideBeforeReplacing(const std::string& key) {
    if (keptAside) return true;
    const fs::path target = AtomicFile::LinkTarget(path);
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
        // The text comes from memory, not from the file's bytes, so it includes this session's
        // earlier changes along with the loaded value about to be replaced.
        failure = AtomicFile::CreateNew(kept, PreferenceFormat::Text(values),
                                        durability == Durability::Synced);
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
    // Set after a copy succeeded, so later changes of kind, for whatever key, go ahead without
    // another copy until the next Open.
    keptAside = true;
    Log("prefs: key " + JsonQuote(key) + " of " + Quoted(path) +
        " held a value of another kind than the game stores there now; kept the file as it was "
        "as " +
        Quoted(kept));
    return true;
}

void PreferenceStore::Log(const std::string& line) const {
    // A callback gets the line without a newline; the stderr fallback adds one.
    if (log) {
        log(line);
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}
