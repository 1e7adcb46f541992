#include "platform/core/AtomicFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>
#include <system_error>

#include "platform/core/Portability.h"

namespace fs = std::filesystem;

namespace {

std::string NotRegular(mode_t mode) {
    if (S_ISDIR(mode)) return "it is a folder";
    if (S_ISFIFO(mode)) return "not a regular file but a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "not a regular file but a device";
    if (S_ISSOCK(mode)) return "not a regular file but a socket";
    return "not a regular file";
}

// Writes on after a short write; the full disk or the size limit that cut it short then
// shows as the next write's error.
int WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t count = ::write(fd, bytes.data(), bytes.size());
        if (count < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (count == 0) return EIO;  // no progress and no error: never spin on it
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
    return 0;
}

// Gives the new file its mode, writes, syncs and closes `fd`; the failure, or empty.
std::string FinishFile(int fd, std::string_view text, bool keepMode, mode_t mode, bool sync) {
    AtomicFile::IgnoreFileSizeSignal();
    std::string failure;
    int error = 0;
    if (keepMode && ::fchmod(fd, mode) != 0) failure = AtomicFile::ErrnoText("chmod", errno);
    if (failure.empty() && (error = WriteAll(fd, text)) != 0)
        failure = AtomicFile::ErrnoText("write", error);
    while (sync && failure.empty() && ::fsync(fd) != 0) {
        if (errno != EINTR) failure = AtomicFile::ErrnoText("fsync", errno);
    }
    if (::close(fd) != 0 && failure.empty()) failure = AtomicFile::ErrnoText("close", errno);
    return failure;
}

constexpr int kCreateFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;

// Temp names: TARGET.tmp-PID-N, N counting this process's writes.
constexpr std::string_view kTempInfix = ".tmp-";
std::atomic<unsigned long> tempCount{0};

// The writer's pid of `name`, a temp file of `target` (TARGET.tmp-PID-N), or 0 for any other
// name.
pid_t TempWriter(std::string_view name, std::string_view target) {
    if (name.substr(0, target.size()) != target) return 0;
    name.remove_prefix(target.size());
    if (name.substr(0, kTempInfix.size()) != kTempInfix) return 0;
    name.remove_prefix(kTempInfix.size());
    const std::size_t dash = name.find('-');
    if (dash == std::string_view::npos || dash + 1 == name.size()) return 0;
    const std::string_view count = name.substr(dash + 1);
    if (count.find_first_not_of("0123456789") != std::string_view::npos) return 0;
    long long pid = 0;
    const auto [end, ec] = std::from_chars(name.data(), name.data() + dash, pid);
    if (ec != std::errc() || end != name.data() + dash || pid <= 0 ||
        pid > std::numeric_limits<pid_t>::max())
        return 0;
    return static_cast<pid_t>(pid);
}

}  // namespace

void AtomicFile::IgnoreFileSizeSignal() {
    // Asked at every write, not once: a caller may have set the default back since.
    struct sigaction current {};
    if (::sigaction(SIGXFSZ, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) return;
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, nullptr);
}

void AtomicFile::RemoveStaleTemps(const fs::path& target) {
    const std::string name = target.filename().string();
    if (name.empty()) return;
    const fs::path folder = FolderOf(target);
    // Left by a version that used one fixed name; only that version's kill could leave it.
    const fs::path legacy = folder / (name + ".tmp");
    if (struct stat info{}; ::lstat(legacy.c_str(), &info) == 0 && !S_ISDIR(info.st_mode))
        ::unlink(legacy.c_str());
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        const pid_t writer = TempWriter(entry, name);
        // Our own are in flight; a process that is there (or is not ours to signal) may be
        // writing. Only "no such process" means the file is nobody's.
        if (writer == 0 || writer == ::getpid()) continue;
        if (::kill(writer, 0) == 0 || errno != ESRCH) continue;
        if (struct stat info{}; ::lstat(it->path().c_str(), &info) == 0 && !S_ISDIR(info.st_mode))
            ::unlink(it->path().c_str());  // a link itself, never what it points to
    }
}

std::string AtomicFile::ErrnoText(const char* what, int error) {
    return std::string(what) + ": " + std::strerror(error);
}

fs::path AtomicFile::FolderOf(const fs::path& path) {
    fs::path folder = path.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

fs::path AtomicFile::LinkTarget(const fs::path& path) {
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

int AtomicFile::SyncFolder(const fs::path& folder) {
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

AtomicFile::ReadStatus AtomicFile::ReadWhole(const fs::path& path, std::string& text,
                                             std::string& error, std::size_t maxBytes) {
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
        if (text.size() > maxBytes) break;
    }
    ::close(fd);
    return ReadStatus::ok;
}

std::string AtomicFile::Replace(const fs::path& target, std::string_view text, bool sync) {
    const fs::path folder = FolderOf(target);
    std::error_code folderError;
    fs::create_directories(folder, folderError);
    // The file keeps its mode (a player's 0600 stays 0600); a new one gets the usual 0644.
    mode_t mode = 0644;
    bool keepMode = false;
    if (struct stat info{}; ::stat(target.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
        mode = info.st_mode & 07777;
        keepMode = true;
    }
    // A name of this write's own, created exclusively and never through a link, so nothing
    // planted under it is followed or written into; a name taken (by a file a dead process of
    // the same pid left) is passed over.
    fs::path temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = target;
        temp += std::string(kTempInfix) + std::to_string(::getpid()) + "-" +
                std::to_string(tempCount.fetch_add(1, std::memory_order_relaxed));
        fd = ::open(temp.c_str(), kCreateFlags, mode);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        std::string failure = ErrnoText("create temp file", errno);
        if (folderError) failure += " (folder: " + folderError.message() + ")";
        return failure;
    }
    std::string failure = FinishFile(fd, text, keepMode, mode, sync);
    if (failure.empty() && ::rename(temp.c_str(), target.c_str()) != 0)
        failure = ErrnoText("rename", errno);
    if (!failure.empty()) {
        ::unlink(temp.c_str());
    } else if (const int error = sync ? SyncFolder(folder) : 0; error != 0) {
        failure = ErrnoText("fsync folder", error);
    }
    return failure;
}

std::string AtomicFile::CreateNew(const fs::path& path, std::string_view text, bool sync) {
    const fs::path folder = FolderOf(path);
    std::error_code folderError;
    fs::create_directories(folder, folderError);
    const int fd = ::open(path.c_str(), kCreateFlags, 0644);
    if (fd < 0) {
        std::string failure = ErrnoText("create", errno);
        if (folderError) failure += " (folder: " + folderError.message() + ")";
        return failure;
    }
    std::string failure = FinishFile(fd, text, false, 0644, sync);
    if (!failure.empty()) {
        ::unlink(path.c_str());
    } else if (const int error = sync ? SyncFolder(folder) : 0; error != 0) {
        failure = ErrnoText("fsync folder", error);
    }
    return failure;
}

int AtomicFile::MoveNoReplace(const fs::path& from, const fs::path& to) {
#if VELMO_HAS_RENAME_NOREPLACE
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
#else
    // The only writer of this file system (see Portability.h): the check cannot be raced.
    struct stat existing {};
    if (::stat(to.c_str(), &existing) == 0) return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
#endif
}
