#pragma once
// What a content load knows while it reads one file: where it is (for error
// messages), the problems found so far, and the references to resolve once
// every object of the file exists.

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

    void Error(const std::string& jsonPath, const std::string& message) {
        errors.push_back({file, jsonPath, message});
    }
    bool HasErrors() const { return !errors.empty(); }
    const std::vector<ContentError>& Errors() const { return errors; }
    const std::string& File() const { return file; }

    // Runs after every object of the file exists (references, validation).
    void Defer(std::function<void()> step) { deferred.push_back(std::move(step)); }
    void RunDeferred();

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

private:
    std::string file;
    std::vector<ContentError> errors;
    std::vector<std::function<void()>> deferred;
    struct NeedEntry {
        std::string kind, name, jsonPath, who;
    };
    std::set<std::pair<std::string, std::string>> provided;
    std::set<std::string> resolvedKinds;
    std::vector<NeedEntry> needs;
};
