#pragma once
// What a content load knows while it reads one file: where it is (for error
// messages), the problems found so far, and the references to resolve once
// every object of the file exists.

#include <functional>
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

    // Finds an object of the file being loaded by its path "A/B/C" from the root.
    std::function<SceneObject*(std::string_view path)> findObject;

private:
    std::string file;
    std::vector<ContentError> errors;
    std::vector<std::function<void()>> deferred;
};
