#pragma once
// A fresh folder of its own under the system temp folder, removed with
// everything in it when the TempDir goes: two runs at once (two checkouts on
// one machine, a test beside an autoplay) never share a file. Tests, the
// autoplay's throw-away store and the benchmarks all make theirs here.

#include <filesystem>
#include <string>

class TempDir {
public:
    // `path` is empty when the folder could not be made (see Made()).
    explicit TempDir(const std::string& prefix = "velmo-test");
    ~TempDir();
    TempDir(TempDir&& other) noexcept : path(std::move(other.path)) { other.path.clear(); }
    TempDir& operator=(TempDir&&) = delete;
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    bool Made() const { return !path.empty(); }
    std::filesystem::path operator/(const char* file) const { return path / file; }

    std::filesystem::path path;
};
