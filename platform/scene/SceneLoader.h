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
// ("Canvas/Menu/Play").
//
// An entry {"prefab": "Fridge", "name": ..., "position": ...} builds the object
// of content/prefabs/Fridge.json (one object entry, which may itself name a
// prefab); the entry's other keys override the prefab's, except that its
// components and children are added to the prefab's. Problems inside a prefab
// are reported under the path of the entry that uses it, with "<Fridge>" in it. Every problem is
// reported with the file, the JSON path and what was expected; a file with any problem stages
// nothing.

#include <ctime>
#include <filesystem>
#include <vector>

#include "platform/scene/LoadContext.h"

class Engine;
class SceneObject;

class SceneLoader {
public:
    static bool Stage(Engine& engine, const std::filesystem::path& file,
                      std::vector<SceneObject*>& stagedRoots, std::vector<ContentError>& errors);
    // Reads and checks a file without changing the scene.
    static bool Check(Engine& engine, const std::filesystem::path& file,
                      std::vector<ContentError>& errors);
    // Parses every scene and prefab file of `contentDir` on two background
    // threads, largest first, so that later loads find the parses kept. A
    // load never waits for files it does not need; one that needs a file being
    // parsed waits for that parse. Problems are reported by the load, as ever.
    static void ReadAhead(const std::filesystem::path& contentDir);
    // Waits for the files being parsed and reads no more ahead.
    static void StopReadingAhead();
    // The clock that tells whether a file read had been left alone for a
    // while, so later loads may trust its stamp (null: the real one). Tests.
    static void SetWallClock(time_t (*now)());
};
