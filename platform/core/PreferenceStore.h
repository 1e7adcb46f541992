#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <string_view>

#include "platform/core/PreferenceFormat.h"

// The player's saved settings and progress: named integers, floats and strings kept in one
// human-readable JSON object on disk.
//
// Every change is written through at once and atomically (temp file, fsync, rename, fsync of
// the folder), so a crash or kill at any moment leaves either the old or the new file. A file
// that cannot be understood is never overwritten: it is moved aside under a new name and the
// store starts from defaults. Failures to write (a full disk, a file size limit) are logged
// once until a write works again, never thrown, and leave the old file whole; the value stays
// in memory so the running game behaves the same.
//
// A value of another kind than the one asked for reads as that kind where this is exact (a
// float 6867.0 or 1e3 as the integer 6867 or 1000, an int a float holds as that float);
// otherwise the read gives the default and the key is logged once with the file. Such a value
// is kept in the file, and before a write would replace it with one of another kind, the
// store as it was is copied aside next to the file once (NAME.kept-STAMP.json).
//
// A symbolic link at the path is followed: the file it leads to is replaced and the link
// stays. The temp file is created exclusively and never through a link; a rewrite keeps the
// file's mode. A FIFO, device or folder in the file's place is refused at once, never opened
// so that it could block, and left alone.
//
// A throw-away store (the autoplay's, in a temporary folder) may skip the syncs; see
// Durability. Its writes stay atomic.
//
// One thread per store. Two processes writing one file (the game started twice) never fail
// each other's writes, and a reader only ever finds a whole file; the last write wins whole.
// Temp files that killed writers left are removed when the store is opened.
class PreferenceStore {
public:
    using LogFn = std::function<void(const std::string&)>;

    // How far a write goes before the change returns.
    enum class Durability {
        // Temp file, fsync, rename, fsync of the folder: the new value survives a power cut.
        Synced,
        // Temp file and rename only: a killed process still leaves the old or the new file,
        // but a power cut may lose recent changes. Only for stores thrown away afterwards.
        Unsynced,
        // As Unsynced, but the changes since the last write are written together by Flush()
        // (the engine calls it at the end of every frame) and when the store goes: a kill
        // loses at most the changes of that frame. Only for stores thrown away afterwards.
        UnsyncedOncePerFrame,
    };

    PreferenceStore() = default;
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    // Opens the store file at `path` (creating its folders on first write). A file that
    // cannot be parsed is moved aside under a new, unique name next to it (never overwritten
    // or deleted), a log line names both files and the parse error (file + place), and the
    // store starts empty. Returns false only when the file had to be set aside.
    // A file that exists but cannot be read, or could not be moved aside, is left alone and
    // the store keeps its values in memory only, so that file is never replaced.
    // Without a `log`, lines go to stderr.
    bool Open(const std::filesystem::path& path, LogFn log = {});

    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = "") const;
    bool HasKey(std::string_view key) const;

    void SetInt(std::string_view key, int value);
    // JSON has no NaN or infinity, so such a value is refused with a log line.
    void SetFloat(std::string_view key, float value);
    // Bytes that are not UTF-8 become U+FFFD, as JSON requires; reads return what was stored.
    void SetString(std::string_view key, std::string_view value);
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Moves on whenever a value may have changed (a write, a deletion, an open), so a
    // reader that asks every frame can keep what it read until then.
    uint64_t Changes() const { return changes; }

    const std::filesystem::path& Path() const;
    // The folder the store writes its file in (behind a link, that of the file it leads to),
    // or empty while it keeps its values in memory only (the path is a folder, a device, a
    // file it cannot read...). What belongs beside the store, the game's log, goes there and
    // nowhere else.
    std::filesystem::path Folder() const;

    // Changes that belong together (a purchase: the item and the coins it cost)
    // made while one of these lives reach the file in one write when it goes,
    // so a kill leaves all of them or none.
    class Together {
    public:
        explicit Together(PreferenceStore& store) : prefs(store) { ++prefs.togetherDepth; }
        ~Together();
        Together(const Together&) = delete;
        Together& operator=(const Together&) = delete;

    private:
        PreferenceStore& prefs;
    };

    // Synced unless set otherwise.
    void SetDurability(Durability value);
    Durability GetDurability() const { return durability; }
    // Writes the changes that wait for it (UnsyncedOncePerFrame); otherwise nothing waits.
    void Flush();

    // Called after each write that reached the file (the browser copies the
    // file out to its own storage then).
    void SetOnWritten(std::function<void()> callback) { onWritten = std::move(callback); }

    // $XDG_DATA_HOME/velmo/prefs.json, or ~/.local/share/velmo/prefs.json
    static std::filesystem::path DefaultPath();

private:
    using Value = PreferenceFormat::Value;

    void Set(std::string_view key, Value value);
    void Save();
    void Write();
    // Before a value that reads as nothing the game asks for is replaced: a copy of the store
    // as it is, once per open. False (and the store memory-only) when no copy could be made.
    bool KeepAsideBeforeReplacing(const std::string& key);
    void ReportMismatch(const std::string& key, const Value& stored, const char* expected,
                        const std::string& defaultText) const;
    void Log(const std::string& line) const;
    bool SetAside(const std::string& reason);

    std::filesystem::path path;
    LogFn log;
    PreferenceFormat::Values values;
    uint64_t changes = 0;
    // False while the file may differ from `values` (a write failed), so the next change
    // rewrites it even if that change alone would be a no-op.
    bool inSync = true;
    std::string lastFailure;  // of the writes failing since the last that worked, told once
    // False when the file on disk must not be replaced (unreadable, or could not be set aside).
    bool writable = false;
    Durability durability = Durability::Synced;
    bool writePending = false;  // changes wait for Flush()
    int togetherDepth = 0;      // Together scopes alive
    bool togetherPending = false;
    std::function<void()> onWritten;
    bool keptAside = false;  // a copy was kept before a value of another kind was replaced
    mutable std::set<std::string, std::less<>> reportedMismatches;  // logged once each
    std::set<std::string, std::less<>> fromFile;  // keys whose value is still the file's
};
