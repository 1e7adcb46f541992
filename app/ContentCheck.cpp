// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ContentCheck.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "app/ScratchStore.h"
#include "gameplay/Velmo_GameManager.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/headless/VirtualClock.h"
#include "platform/scene/ContentFile.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/StringTable.h"
#include "progress/Velmo_LevelsManager.h"

namespace fs = std::filesystem;

namespace {

// The scene the game starts in, whose level list survives into the gameplay scene, and
// the scene its Play button loads.
constexpr const char* kMenuScene = "MainMenu";
constexpr const char* kGameplayScene = "GamePlay";

// What the cross-file check needs of one scene, read while its objects are staged.
struct SceneFacts {
    // Empty means the scene has no level list at all, while 0 means it has one without levels;
    // `levelContents` makes the same distinction.
    std::optional<int> easyLevels;  // the level list's length, when the scene has one
    bool levelsTesting = false;
    int testingLevel = 0;
    std::optional<int> levelContents;  // the gameplay manager's levelPrefabs that resolve
    bool managerTesting = false;
    int managerTestLevel = 0;
};

// Walks each root depth first, an object before its children, and keeps the first level list and
// the first gameplay manager it meets; later ones are ignored. The result holds only numbers and
// flags, so it stays usable after the staged objects are discarded.
SceneFacts ReadFacts(const std::vector<SceneObject*>& roots) {
    SceneFacts facts;
    std::function<void(const SceneObject&)> visit = [&](const SceneObject& o) {
        if (const Velmo_LevelsManager* levels = o.GetComponent<Velmo_LevelsManager>();
            levels && !facts.easyLevels) {
            facts.easyLevels = levels->easyLevels.Count();
            facts.levelsTesting = levels->isTesting;
            facts.testingLevel = levels->currentLevelNumber;
        }
        if (const Velmo_GameManager* gm = o.GetComponent<Velmo_GameManager>();
            gm && !facts.levelContents) {
            // Counts the references that resolve, not the entries: five entries with one empty
            // reference give 4.
            facts.levelContents = static_cast<int>(
                std::count_if(gm->levelPrefabs.begin(), gm->levelPrefabs.end(),
                              [](const Ref<SceneObject>& r) { return r.Get() != nullptr; }));
            facts.managerTesting = gm->isTesting;
            facts.managerTestLevel = gm->testLevelNumber;
        }
        for (const SceneObject* child : o.Children()) visit(*child);
    };
    for (const SceneObject* root : roots) visit(*root);
    return facts;
}

// The JSON path of the first component of `type` in a scene file that has passed its
// check, written as the loader writes paths into prefabs ("/objects/0/<Name>/...").
std::string ComponentPath(const fs::path& contentDir, const fs::path& file,
                          const std::string& type) {
    // The reasons for a failure are dropped, because the callers treat an unreadable file as one
    // without the component.
    const auto read = [](const fs::path& path, nlohmann::json& out) {
        std::string text, why;
        ContentReadError error;
        return ContentFile::ReadText(path, text, why) && ContentFile::ParseJson(text, out, error);
    };
    // Searches one entry in a fixed order: the prefab it names, its own components, then its
    // children. `at` is the path so far and grows with each step, so a hit in a prefab called Room
    // under the first object reads "/objects/0/<Room>/components/2". An empty string means not
    // found.
    std::function<std::string(const nlohmann::json&, const std::string&, int)> visit =
        [&](const nlohmann::json& entry, const std::string& at, int depth) -> std::string {
        // Depth counts steps into prefabs as well as into children, so a prefab that names itself
        // ends the search instead of recursing without end.
        if (!entry.is_object() || depth > 64) return "";
        if (const auto prefab = entry.find("prefab");
            prefab != entry.end() && prefab->is_string()) {
            nlohmann::json inner;
            const std::string name = prefab->get<std::string>();
            if (read(contentDir / "prefabs" / (name + ".json"), inner))
                if (std::string found = visit(inner, at + "/<" + name + ">", depth + 1);
                    !found.empty())
                    return found;
        }
        if (const auto parts = entry.find("components"); parts != entry.end() && parts->is_array())
            for (size_t i = 0; i < parts->size(); ++i)
                if ((*parts)[i].is_object() && (*parts)[i].contains("type") &&
                    (*parts)[i]["type"] == type)
                    return at + "/components/" + std::to_string(i);
        if (const auto children = entry.find("children");
            children != entry.end() && children->is_array())
            for (size_t i = 0; i < children->size(); ++i)
                if (std::string found =
                        visit((*children)[i], at + "/children/" + std::to_string(i), depth + 1);
                    !found.empty())
                    return found;
        return "";
    };
    nlohmann::json scene;
    if (!read(file, scene) || !scene.is_object() || !scene.contains("objects")) return "";
    const nlohmann::json& objects = scene["objects"];
    // The array test sits in the loop condition, so an "objects" of another type gives no
    // iterations and the empty answer below.
    for (size_t i = 0; objects.is_array() && i < objects.size(); ++i)
        if (std::string found = visit(objects[i], "/objects/" + std::to_string(i), 0);
            !found.empty())
            return found;
    return "";
}

// The gameplay manager starts the content object at the selected level's position in
// the live level list and refuses a position it has none for. The live list is the menu
// scene's when the Play button loads the scene, and the scene's own when it is started
// by itself with a level chosen for testing.
void CheckLevelContents(const fs::path& contentDir, const fs::path& gameplayFile,
                        const SceneFacts& gameplay, const fs::path& menuFile,
                        const SceneFacts* menu, std::vector<ContentError>& errors) {
    // A scene without a gameplay manager has nothing to compare.
    if (!gameplay.levelContents) return;
    const int have = *gameplay.levelContents;
    // Built once for all messages of this check. If the search finds no component, the path is
    // just "/fields/" and the field's name.
    const std::string at =
        ComponentPath(contentDir, gameplayFile, "Velmo_GameManager") + "/fields/";
    const auto refuse = [&](const std::string& field, const std::string& message) {
        errors.push_back({gameplayFile.string(), at + field, message});
    };
    const std::string got = ", got " + std::to_string(have) + " in levelPrefabs";
    // A manager set to testing is judged by its own level number alone, so the level lists are
    // skipped. Positions start at 0: with 4 content objects, 3 passes and 4 is refused.
    if (gameplay.managerTesting) {
        if (gameplay.managerTestLevel < 0 || gameplay.managerTestLevel >= have)
            refuse("testLevelNumber", "with isTesting set, expected a position in levelPrefabs (" +
                                          std::to_string(have) + " entries), got " +
                                          std::to_string(gameplay.managerTestLevel));
        return;
    }
    // Compares two counts, so equal is enough: 10 menu levels need 10 content objects. `menu` is
    // null when the menu scene is absent or did not load, and the rule is then skipped.
    if (menu && menu->easyLevels && have < *menu->easyLevels)
        refuse("levelPrefabs", "expected a level content object for each of the " +
                                   std::to_string(*menu->easyLevels) + " easy levels of " +
                                   menuFile.filename().string() + " (" +
                                   ComponentPath(contentDir, menuFile, "Velmo_LevelsManager") +
                                   "/fields/easyLevels), which its Play button can start" + got);
    // Compares a position with a count, hence >=: with 8 objects, level 7 passes and 8 is refused.
    // This rule does not depend on the one above, so one scene can receive both errors.
    if (gameplay.easyLevels && gameplay.levelsTesting && gameplay.testingLevel >= have)
        refuse("levelPrefabs", "expected a level content object at position " +
                                   std::to_string(gameplay.testingLevel) +
                                   ", the level this file's own level list selects for testing" +
                                   got);
}

}  // namespace

// Stages every scene file on a headless engine, compares the menu and gameplay scenes once all
// files are through, then checks the string catalogues. Verdicts go to stdout and the errors
// behind them to stderr. A broken file does not stop the run, so one pass reports on all of them.
int RunCheckContent(const LaunchOptions& given) {
    LaunchOptions options = given;
    options.quiet = true;
    // Declared before the engine and therefore destroyed after it, so the store is still there
    // while the engine shuts down.
    const ScratchStore store(options, "check");
    if (!store.Ready()) return 1;
    auto engine =
        MakeEngine(options, std::make_unique<VirtualClock>(), std::make_unique<HeadlessPlatform>());
    const fs::path contentDir = engine->ContentDir();
    const fs::path scenes = contentDir / "scenes";
    std::vector<fs::path> files;
    std::error_code ec;
    // Given an error code, the iterator answers a folder it cannot open with an empty walk instead
    // of an exception, which is why `ec` is tested after the loop. Subfolders are not entered.
    for (const auto& entry : fs::directory_iterator(scenes, ec))
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    if (ec) {
        std::fprintf(stderr, "%s: cannot read the scene folder: %s\n", scenes.string().c_str(),
                     ec.message().c_str());
        return 1;
    }
    // Directory order is unspecified; sorting gives the same report order on each run.
    std::sort(files.begin(), files.end());

    struct Checked {
        fs::path file;
        std::vector<ContentError> errors;
        std::optional<SceneFacts> facts;  // when the file loads
    };
    std::vector<Checked> checked;
    for (const fs::path& file : files) {
        Checked c{file, {}, std::nullopt};
        std::vector<SceneObject*> staged;
        if (SceneLoader::Stage(*engine, file, staged, c.errors)) {
            // The facts have to be taken before the staged objects are discarded, and the discard
            // comes before the next file is staged.
            c.facts = ReadFacts(staged);
            engine->DiscardStaged(staged);
        }
        checked.push_back(std::move(c));
    }
    // Finds a scene by its file name without the extension. The pointer leads into `checked`, so
    // nothing may be added to that vector while it is in use.
    const auto named = [&](const char* scene) -> Checked* {
        for (Checked& c : checked)
            if (c.file.stem() == scene) return &c;
        return nullptr;
    };
    const Checked* menu = named(kMenuScene);
    // Runs only when the gameplay scene itself loaded. New errors join that file's own list, so a
    // scene that staged well can still be reported as failed below.
    if (Checked* gameplay = named(kGameplayScene); gameplay && gameplay->facts)
        CheckLevelContents(contentDir, gameplay->file, *gameplay->facts,
                           menu ? menu->file : fs::path(),
                           menu && menu->facts ? &*menu->facts : nullptr, gameplay->errors);

    int failed = 0;
    for (const Checked& c : checked) {
        if (c.errors.empty()) {
            std::printf("ok    %s\n", c.file.string().c_str());
            continue;
        }
        ++failed;
        std::printf("FAIL  %s\n", c.file.string().c_str());
        for (const ContentError& e : c.errors) std::fprintf(stderr, "%s\n", e.ToString().c_str());
    }
    std::printf("%zu scene files, %d with errors\n", files.size(), failed);
    // Every string catalogue against the base one: keys, kinds, placeholders, plural forms.
    StringTable& strings = engine->Service<StringTable>();
    std::vector<ContentError> stringErrors;
    const bool stringsOk = strings.Check(stringErrors);
    std::printf("%s  %s\n", stringsOk ? "ok  " : "FAIL", strings.Folder().string().c_str());
    for (const ContentError& e : stringErrors) std::fprintf(stderr, "%s\n", e.ToString().c_str());
    // An empty scene folder counts as a failure too, since a check that looked at nothing would
    // otherwise return 0.
    return failed == 0 && !files.empty() && stringsOk ? 0 : 1;
}
