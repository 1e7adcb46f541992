#pragma once
// A scene file's objects as an error-free load of it built them, kept so that the next load of
// the same text builds them again without walking the JSON or looking up a key: each object's
// own values decoded, its components' types, and for each authored field its reader with the
// value it reads. Valid while the scene file and every prefab file it used parse to the same
// kept values (the parses of ParseCache).

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/TypeBuilder.h"

struct SceneTemplate {
    struct Part {
        const TypeInfo* type;
        int enabled;  // -1: not authored
        size_t firstField, fieldCount;
        std::string path;  // the component's JSON path, for its validation
    };
    struct Object {
        int parent;  // index of an earlier object; -1 for a root
        std::string name;
        bool active;
        std::string tag;
        int layer;
        Vector3 position;
        Quaternion rotation;
        Vector3 scale;
        size_t firstPart = 0, partCount = 0, childCount = 0;
    };
    std::filesystem::path contentDir;
    std::shared_ptr<const Json> scene;
    std::vector<std::pair<std::filesystem::path, std::shared_ptr<const Json>>> prefabs;
    std::vector<Object> objects;  // parents before their children, in file order
    std::vector<Part> parts;
    std::vector<FieldRead> fields;
    // Object paths that references named -> the object, looked up by view.
    struct PathHash {
        using is_transparent = void;
        size_t operator()(std::string_view path) const {
            return std::hash<std::string_view>{}(path);
        }
    };
    std::unordered_map<std::string, int, PathHash, std::equal_to<>> references;
};

// The kept templates, by scene file. Loads run on the main thread; the lock only keeps a
// second engine's load (a test's) from seeing a half-made map.
class TemplateCache {
public:
    static TemplateCache& Get();
    // The template for `file` while it still describes what the files hold (`scene` is the
    // file's parse now, `contentDir` where its prefabs come from).
    std::shared_ptr<const SceneTemplate> Find(const std::filesystem::path& contentDir,
                                              const std::filesystem::path& file,
                                              const std::shared_ptr<const Json>& scene);
    // Keeps `t` for `file`, or forgets the file's template (null).
    void Keep(const std::filesystem::path& file, std::shared_ptr<const SceneTemplate> t);

private:
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<const SceneTemplate>, std::less<>> templates;
};
