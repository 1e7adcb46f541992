#include "platform/core/Debug.h"

#include <cstdio>
#include <memory>
#include <mutex>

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

int Debug::AddFileSink(const std::string& path) {
    std::FILE* raw = std::fopen(path.c_str(), "a");
    if (!raw) return -1;
    std::shared_ptr<std::FILE> file(raw, [](std::FILE* f) { std::fclose(f); });
    return AddSink([file](LogLevel level, std::string_view line) {
        std::fprintf(file.get(), "%s%.*s\n", Prefix(level), static_cast<int>(line.size()),
                     line.data());
        std::fflush(file.get());
    });
}
