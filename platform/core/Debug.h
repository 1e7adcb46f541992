#pragma once
// The engine's debug log. Lines go to every installed sink: stderr and the log
// file on the desktop, a recorder in tests.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

enum class LogLevel { Info, Warning, Error };

class Debug {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void Log(std::string_view line) { Write(LogLevel::Info, line); }
    static void LogWarning(std::string_view line) { Write(LogLevel::Warning, line); }
    static void LogError(std::string_view line) { Write(LogLevel::Error, line); }
    static void Write(LogLevel level, std::string_view line);

    // Returns an id for RemoveSink.
    static int AddSink(Sink sink);
    static void RemoveSink(int id);
    // Installs a sink that writes to stderr (with the level as a prefix for
    // warnings and errors); `minimum` filters the quieter lines out.
    static int AddStderrSink(LogLevel minimum = LogLevel::Info);
    // Appends to `path`, a regular file and not a link; returns -1 when it cannot be opened. A file
    // that reaches `maxBytes` becomes `path`.1 (replacing the one before) and a new one is started.
    static constexpr std::size_t kMaxLogFileBytes = 1u << 20;
    static int AddFileSink(const std::string& path, std::size_t maxBytes = kMaxLogFileBytes);
};
