#pragma once
// Small files read whole and replaced whole: the preference store's file operations.
//
// A replacement goes through a temp file beside the target, created exclusively and never
// through a link, then renamed over the target, so a kill at any moment leaves the old or the
// new file. With `sync`, the temp file and then the folder are fsynced, so the new file also
// survives a power cut. A file in the target's place that is not a regular file (a FIFO, a
// device, a folder) is never opened in a way that could block.
//
// Each write has a temp file of its own (TARGET.tmp-PID-N), so two processes replacing one
// file never write into or delete each other's; the one that renames last wins, whole. A
// writer killed half-way leaves its temp file, which RemoveStaleTemps takes away once that
// process is gone.
//
// Failures come back as text for a log line ("write: No space left on device"); nothing throws.
// A file size limit (ulimit -f) fails the write the same way instead of killing the process:
// SIGXFSZ is ignored while it is at its default.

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

    // Removes the temp files beside `target` whose writers are no longer running (and the
    // fixed-name TARGET.tmp of earlier versions). Links are removed, never followed; anything
    // else is left alone.
    static void RemoveStaleTemps(const std::filesystem::path& target);
    // A write past a file size limit then fails with EFBIG instead of killing the process.
    // A handler someone installed for SIGXFSZ is left as it is.
    static void IgnoreFileSizeSignal();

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
