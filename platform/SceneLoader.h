#pragma once
// Reads a scene file into objects that are not yet in the scene. A file looks like
//
//   {"objects": [
//     {"name": "Canvas", "active": true, "tag": "Untagged", "layer": 5,
//      "position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1],
//      "components": [{"type": "Velmo_GUIManager", "enabled": true, "fields": {...}}],
//      "children": [...]}]}
//
// References name another object of the file by its path from the root
// ("Canvas/Menu/Play"). Every problem is reported with the file, the JSON path
// and what was expected; a file with any problem stages nothing.

#include <filesystem>
#include <vector>

#include "platform/LoadContext.h"

class Engine;
class SceneObject;

class SceneLoader {
public:
    static bool Stage(Engine& engine, const std::filesystem::path& file,
                      std::vector<SceneObject*>& stagedRoots, std::vector<ContentError>& errors);
    // Reads and checks a file without changing the scene.
    static bool Check(Engine& engine, const std::filesystem::path& file,
                      std::vector<ContentError>& errors);
};
