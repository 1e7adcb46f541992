#pragma once
// Small files read whole and replaced whole: the preference store's file operations.
//
// A replacement goes through a temp file beside the target, created exclusively and never
// through a link, then renamed over the target, so a kill at any moment leaves the old or the
// new file. With `sync`, the temp file and then the folder are fsynced, so the new file also
// survives a power cut. A file in the target's place that is not a regular file (a FIFO, a
// device, a folder) is never opened in a way that could block.
//
// Failures come back as text for a log line ("write: No space left on device"); nothing throws.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

class AtomicFile {
public:
    enum class ReadStatus { ok, missing, failed };

    // Reads the regular file at `path` to its end, stopping once the text is past `maxBytes`
    // (so a caller sees a runaway file as too large). `missing`: no file (or a file where a
    // folder should be); `failed`: `error` says why.
    static ReadStatus ReadWhole(const std::filesystem::path& path, std::string& text,
                                std::string& error, std::size_t maxBytes);

    // Replaces the file at `target` with `text` atomically; it keeps its mode, a new file
    // gets 0644. Returns the failure, or empty.
    static std::string Replace(const std::filesystem::path& target, std::string_view text,
                               bool sync);
    // Writes `text` to the file `path`, which must not exist yet. Returns the failure, or empty.
    static std::string CreateNew(const std::filesystem::path& path, std::string_view text,
                                 bool sync);

    // Moves `from` to `to` unless `to` exists: returns 0, EEXIST, or another errno.
    static int MoveNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);
    // A rename is durable only once the folder entry is on disk too: 0 or the errno.
    static int SyncFolder(const std::filesystem::path& folder);

    // Where a write of `path` lands: the file a symbolic link at `path` leads to (through every
    // link of a chain, a dangling one too), so that the link stays and its target is updated.
    static std::filesystem::path LinkTarget(const std::filesystem::path& path);
    // The folder that holds `path`, usable with open(); a bare name lives in the working folder.
    static std::filesystem::path FolderOf(const std::filesystem::path& path);

    // "what: strerror(error)"
    static std::string ErrnoText(const char* what, int error);
};
