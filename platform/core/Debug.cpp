#include "platform/core/Debug.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

#include "platform/core/AtomicFile.h"

namespace {
struct SinkEntry {
    int id;
    Debug::Sink sink;
};
// The ad simulation may log from the main loop only, but the log itself is
// cheap to guard, and a stray write from another thread must never tear it.
std::mutex& SinkMutex() {
    static std::mutex m;
    return m;
}
std::vector<SinkEntry>& Sinks() {
    static std::vector<SinkEntry> sinks;
    return sinks;
}
int nextSinkId = 1;

const char* Prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Warning:
            return "warning: ";
        case LogLevel::Error:
            return "error: ";
        default:
            return "";
    }
}
}  // namespace

void Debug::Write(LogLevel level, std::string_view line) {
    std::vector<SinkEntry> sinks;
    {
        std::lock_guard lock(SinkMutex());
        sinks = Sinks();
    }
    for (auto& s : sinks) s.sink(level, line);
}

int Debug::AddSink(Sink sink) {
    std::lock_guard lock(SinkMutex());
    const int id = nextSinkId++;
    Sinks().push_back({id, std::move(sink)});
    return id;
}

void Debug::RemoveSink(int id) {
    std::lock_guard lock(SinkMutex());
    auto& sinks = Sinks();
    std::erase_if(sinks, [id](const SinkEntry& e) { return e.id == id; });
}

int Debug::AddStderrSink(LogLevel minimum) {
    return AddSink([minimum](LogLevel level, std::string_view line) {
        if (static_cast<int>(level) < static_cast<int>(minimum)) return;
        std::fprintf(stderr, "%s%.*s\n", Prefix(level), static_cast<int>(line.size()), line.data());
    });
}

namespace {

// The log file and its one previous copy (PATH.1): a start or a write that would take it past
// its cap moves it there first, so the two together stay under twice the cap.
class RotatingLogFile {
public:
    RotatingLogFile(std::string filePath, std::size_t maxBytes)
        : path(std::move(filePath)), cap(maxBytes) {}
    ~RotatingLogFile() {
        if (file) std::fclose(file);
    }

    bool Open() {
        if (!OpenFile()) return false;
        if (size >= cap) Rotate();
        return file != nullptr;
    }

    void Write(LogLevel level, std::string_view line) {
        std::lock_guard lock(mutex);
        const std::size_t bytes = std::strlen(Prefix(level)) + line.size() + 1;
        if (size > 0 && size + bytes > cap) Rotate();
        if (!file) return;
        std::fprintf(file, "%s%.*s\n", Prefix(level), static_cast<int>(line.size()), line.data());
        std::fflush(file);
        size += bytes;
    }

private:
    // Appends to a regular file only, never waiting on a FIFO (or writing to a device), and
    // never through a link: one planted at the log's name would send the lines elsewhere.
    bool OpenFile() {
        AtomicFile::IgnoreFileSizeSignal();  // a full log under a size limit stops logging only
        const int fd =
            ::open(path.c_str(),
                   O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW, 0644);
        if (fd < 0) return false;
        struct stat info {};
        if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            ::close(fd);
            return false;
        }
        file = ::fdopen(fd, "a");
        if (!file) {
            ::close(fd);
            return false;
        }
        size = static_cast<std::size_t>(info.st_size);
        return true;
    }
    void Rotate() {
        if (file) std::fclose(file);
        file = nullptr;
        std::rename(path.c_str(), (path + ".1").c_str());  // replaces the older copy
        OpenFile();
    }

    std::mutex mutex;
    std::string path;
    std::size_t cap;
    std::FILE* file = nullptr;
    std::size_t size = 0;
};

}  // namespace

int Debug::AddFileSink(const std::string& path, std::size_t maxBytes) {
    auto file = std::make_shared<RotatingLogFile>(path, maxBytes);
    if (!file->Open()) return -1;
    return AddSink([file](LogLevel level, std::string_view line) { file->Write(level, line); });
}
