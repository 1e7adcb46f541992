/*
 * Formats load problems and paths, and finishes the work that waits until a whole file is read.
 * CheckNeeds reports through Error, which hands over to CountUntold once the list is full.
 */
#include "platform/scene/LoadContext.h"

#include <charconv>

std::string ContentError::ToString() const {
    return jsonPath.empty() ? file + ": " + message : file + ": " + jsonPath + ": " + message;
}

void LoadContext::CountUntold() {
    // Only the first problem past the limit adds an entry; later ones rewrite its message, so the
    // list stops at 101.
    if (untold++ == 0) errors.push_back({file, "", ""});
    errors.back().message = "and " + std::to_string(untold) + " more problem" +
                            (untold == 1 ? "" : "s") + " (only the first " +
                            std::to_string(kMaxErrors) + " are listed)";
}

void LoadContext::CheckNeeds() {
    for (const NeedEntry& n : needs)
        if (resolvedKinds.contains(n.kind) && !provided.contains({n.kind, n.name}))
            Error(n.jsonPath, n.who + " opens the " + n.kind + " '" + n.name +
                                  "' by name, but no " + n.kind +
                                  " in this file carries that name");
    needs.clear();
}

namespace {
void AppendIndex(std::string& buffer, size_t index) {
    char digits[24];
    char* end = std::to_chars(digits, digits + sizeof digits, index).ptr;
    buffer.append(digits, static_cast<size_t>(end - digits));
}
}  // namespace

void LoadContext::PathLease::Set(const std::string& base, size_t index) {
    AppendIndex(buffer.assign(base).append(1, '/'), index);
}

void LoadContext::PathLease::Index(size_t index) {
    // Cuts back to the prefix the base-only constructor wrote, so "/a/7" becomes "/a/8" without
    // copying "/a/" again.
    buffer.resize(baseSize);
    AppendIndex(buffer, index);
}

void LoadContext::RunDeferred() {
    // Steps may defer further steps (a record's reference inside a list).
    for (size_t i = 0; i < deferred.size(); ++i) {
        // Moved out before it runs, because a step that defers another may reallocate the vector.
        auto step = std::move(deferred[i]);
        step();
    }
    deferred.clear();
}
