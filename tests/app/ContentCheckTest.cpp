// SPDX-License-Identifier: GPL-3.0-or-later
// `velmo --check-content` refuses what the game would refuse across files: a gameplay
// scene without a level content object for each level the menu's Play button can start.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "VelmoRun.h"
#include "WasmSkip.h"
#include "platform/core/TempDir.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// Runs the built game's content check on one folder as a child process; the exit status and the
// captured output are all that the test judges.
VelmoRun CheckContent(const fs::path& content) {
    return RunVelmo("--check-content --content " + content.string());
}

// The shipped content with the gameplay manager's fields of GamePlay.json changed.
fs::path ContentWith(const TempDir& dir, const std::function<void(json& fields)>& change) {
    const fs::path shipped = VELMO_CONTENT_DIR;
    const fs::path content = dir.path / "content";
    fs::create_directories(content / "scenes");
    for (const char* folder : {"prefabs", "sounds", "strings", "fonts"})
        fs::create_directory_symlink(shipped / folder, content / folder);
    fs::create_symlink(shipped / "scenes/MainMenu.json", content / "scenes/MainMenu.json");
    json scene = json::parse(std::ifstream(shipped / "scenes/GamePlay.json"));
    // A std::function because the lambda calls itself by name; the manager sits several levels
    // down, so every object and array is searched.
    std::function<void(json&)> visit = [&](json& o) {
        // contains() comes first because operator[] on a non-const object would add a null "type"
        // where there is none.
        if (o.is_object() && o.contains("type") && o["type"] == "Velmo_GameManager")
            change(o["fields"]);
        // Without this guard the recursion would not end: iterating a JSON string or number yields
        // that same value once.
        if (o.is_structured())
            for (json& child : o) visit(child);
    };
    visit(scene);
    // The unnamed stream closes at the end of this statement, so the file is complete before the
    // check reads it.
    std::ofstream(content / "scenes/GamePlay.json") << scene.dump(1);
    return content;
}

TEST(ContentCheck, AGameplaySceneWithoutContentForEveryLevelFails) {
    VELMO_SKIP_IN_WASM(kWasmNoProcesses);
    // GamePlay.json's gameplay manager, as the loader names its place.
    const std::string manager = "/objects/7/children/0/components/0/fields/";
    struct Case {
        const char* what;
        std::function<void(json&)> change;
        std::string path;
        std::string text;
    } cases[] = {
        {"no level content at all", [](json& f) { f["levelPrefabs"] = json::array(); },
         manager + "levelPrefabs",
         "expected a level content object for each of the 30 easy levels of MainMenu.json "
         "(/objects/0/<AppManagers>/children/1/components/0/fields/easyLevels), which its Play "
         "button can start, got 0 in levelPrefabs"},
        {"three of thirty",
         [](json& f) {
             json& list = f["levelPrefabs"];
             list.erase(list.begin() + 3, list.end());
         },
         manager + "levelPrefabs", "got 3 in levelPrefabs"},
        {"a test level past the list",
         [](json& f) {
             // With 30 entries the positions run from 0 to 29, so 30 is the first one past the
             // end.
             f["isTesting"] = true;
             f["testLevelNumber"] = 30;
         },
         manager + "testLevelNumber",
         "with isTesting set, expected a position in levelPrefabs (30 entries), got 30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh folder for each case, as creating the links again in a used one would throw.
        const TempDir dir("velmo-check-levels");
        const fs::path content = ContentWith(dir, c.change);
        const VelmoRun r = CheckContent(content);
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.out.find("FAIL  " + (content / "scenes/GamePlay.json").string()),
                  std::string::npos)
            << r.out;
        // The level count comes from MainMenu.json, yet the error is charged to GamePlay.json
        // alone.
        EXPECT_NE(r.out.find("ok    " + (content / "scenes/MainMenu.json").string()),
                  std::string::npos)
            << r.out;
        EXPECT_NE(r.out.find("GamePlay.json: " + c.path + ": "), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(c.text), std::string::npos) << r.out;
    }
    // The same content with every level's object passes.
    const TempDir dir("velmo-check-levels");
    // An empty change still goes through the linking and rewriting, which shows that the failures
    // above come from the changed fields.
    const VelmoRun r = CheckContent(ContentWith(dir, [](json&) {}));
    EXPECT_EQ(r.status, 0) << r.out;
}

}  // namespace
