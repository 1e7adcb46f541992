#pragma once
// What a content load knows while it reads one file: where it is (for error
// messages), the problems found so far, and the references to resolve once
// every object of the file exists.

#include <deque>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class SceneObject;

struct ContentError {
    std::string file;
    std::string jsonPath;  // JSON pointer, e.g. /objects/2/components/0/fields/levelTime
    std::string message;
    std::string ToString() const;
};

class LoadContext {
public:
    explicit LoadContext(std::string fileName) : file(std::move(fileName)) {}

    // The first kMaxErrors problems are kept; the rest are counted in one last entry, so a
    // file that goes wrong everywhere (prefabs multiply its problems) floods neither the
    // output nor memory.
    static constexpr size_t kMaxErrors = 100;
    void Error(const std::string& jsonPath, const std::string& message) {
        if (errors.size() < kMaxErrors)
            errors.push_back({file, jsonPath, message});
        else
            CountUntold();
    }
    bool HasErrors() const { return !errors.empty(); }
    // Once problems are only counted, a walk of the file may as well stop: nothing it finds
    // would be told.
    bool ErrorsFull() const { return untold > 0; }
    const std::vector<ContentError>& Errors() const { return errors; }
    const std::string& File() const { return file; }

    // Runs after every object of the file exists (references, validation),
    // while the file's parsed JSON is still held: a step may point into it.
    void Defer(std::function<void()> step) { deferred.push_back(std::move(step)); }
    void RunDeferred();
    // The steps' list, empty, with the room of one kept from an earlier load: a level
    // restart defers as many steps again, and growing the list anew asked the heap for
    // ever larger blocks, each of which made it tidy up what the old scene had freed.
    void UseDeferredBuffer(std::vector<std::function<void()>>&& buffer) {
        deferred = std::move(buffer);
        deferred.clear();
    }
    std::vector<std::function<void()>> TakeDeferredBuffer() {
        deferred.clear();
        return std::move(deferred);
    }

    // Names that one part of a file relies on another part to carry (a screen
    // opened by name). Checked once every component has been validated, since
    // the carrier may come anywhere in the file; and only in a file that holds
    // what looks such names up (the screen manager, for screens), because
    // elsewhere no lookup happens.
    void Resolves(const std::string& kind) { resolvedKinds.insert(kind); }
    void Provide(const std::string& kind, const std::string& name) {
        provided.insert({kind, name});
    }
    void Need(const std::string& kind, const std::string& name, const std::string& jsonPath,
              const std::string& who) {
        needs.push_back({kind, name, jsonPath, who});
    }
    // An error for each need that nothing in the file provides.
    void CheckNeeds();

    // Finds an object of the file being loaded by its path "A/B/C" from the root.
    std::function<SceneObject*(std::string_view path)> findObject;

    // A JSON path in a buffer kept for the whole load: a file has thousands of
    // keys, and a path is only read when something is wrong. Leases end in the
    // reverse order of their start, as scopes do; a kept path is a copy.
    class PathLease {
    public:
        PathLease(LoadContext& context, const std::string& base, std::string_view key)
            : ctx(context), buffer(ctx.TakeBuffer()) {
            Set(base, key);
        }
        PathLease(LoadContext& context, const std::string& base, size_t index)
            : ctx(context), buffer(ctx.TakeBuffer()) {
            Set(base, index);
        }
        // For the keys or indices of one place: `base` and its '/' are written
        // once, and each Key or Index writes only the last part.
        PathLease(LoadContext& context, const std::string& base)
            : ctx(context), buffer(ctx.TakeBuffer()) {
            buffer.assign(base).append(1, '/');
            baseSize = buffer.size();
        }
        ~PathLease() { ctx.GiveBackBuffer(); }
        PathLease(const PathLease&) = delete;
        PathLease& operator=(const PathLease&) = delete;

        void Set(const std::string& base, std::string_view key) {
            buffer.assign(base).append(1, '/').append(key);
        }
        void Set(const std::string& base, size_t index);
        void Key(std::string_view key) {
            buffer.resize(baseSize);
            buffer.append(key);
        }
        void Index(size_t index);
        const std::string& Str() const { return buffer; }
        operator const std::string&() const { return buffer; }

    private:
        LoadContext& ctx;
        std::string& buffer;
        size_t baseSize = 0;
    };

private:
    std::string& TakeBuffer() {
        if (buffersInUse == pathBuffers.size()) pathBuffers.emplace_back();
        return pathBuffers[buffersInUse++];
    }
    void GiveBackBuffer() { --buffersInUse; }
    void CountUntold();

    std::string file;
    std::deque<std::string> pathBuffers;  // a deque: taken buffers stay where they are
    size_t buffersInUse = 0;
    std::vector<ContentError> errors;
    size_t untold = 0;  // problems past kMaxErrors
    std::vector<std::function<void()>> deferred;
    struct NeedEntry {
        std::string kind, name, jsonPath, who;
    };
    std::set<std::pair<std::string, std::string>> provided;
    std::set<std::string> resolvedKinds;
    std::vector<NeedEntry> needs;
};
