/*
 * Creates a uniquely named folder through mkdtemp and deletes it with its contents on destruction;
 * after a failure `path` stays empty and nothing is deleted.
 */
#include "platform/core/TempDir.h"

#include <stdlib.h>

#include <system_error>

TempDir::TempDir(const std::string& prefix) {
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) return;
    std::string pattern = (base / (prefix + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) != nullptr) path = pattern;
}

TempDir::~TempDir() {
    if (path.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}
