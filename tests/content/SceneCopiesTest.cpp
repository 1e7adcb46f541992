// The gameplay scene carries its own copies of the managers that the menu
// normally brings along (they survive loads), so that it also runs when it is
// the first scene loaded (tests, `--scene GamePlay`). A copy that drifts from
// its prefab silently loses what was added later: the task-done chime, the
// link toast. Only the fields that tie a copy to its scene may differ.

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

namespace {

using nlohmann::json;

json Read(const std::string& relative) {
    std::ifstream in(std::string(VELMO_CONTENT_DIR) + "/" + relative);
    return json::parse(in);
}

const json& Root(const json& scene, const std::string& name) {
    for (const json& o : scene.at("objects"))
        if (o.value("name", "") == name) return o;
    static const json none;
    return none;
}

// Drops the named fields of every component of that type, anywhere below `o`.
void Drop(json& o, const std::string& type, std::initializer_list<const char*> fields) {
    if (o.contains("components"))
        for (json& c : o["components"])
            if (c.value("type", "") == type && c.contains("fields"))
                for (const char* f : fields) c["fields"].erase(f);
    if (o.contains("children"))
        for (json& child : o["children"]) Drop(child, type, fields);
}

TEST(SceneCopies, TheGameplaySceneHoldsTheManagersAsTheirPrefabsDo) {
    const json scene = Read("scenes/GamePlay.json");
    struct Case {
        const char* name;
        const char* type;  // the component whose scene-bound fields may differ
        std::initializer_list<const char*> fields;
    };
    const Case cases[] = {
        {"AppManagers", "Velmo_LevelsManager", {"currentLevelNumber", "isTesting"}},
        {"GameplayManagers",
         "Velmo_GameManager",
         {"levelPrefabs", "environment", "fpsMain", "microOven_EmptyFood", "microOven_WithFood",
          "playerSpwner"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        json copy = Root(scene, c.name);
        ASSERT_TRUE(copy.is_object()) << "no " << c.name << " at the scene's root";
        json prefab = Read(std::string("prefabs/") + c.name + ".json");
        Drop(copy, c.type, c.fields);
        Drop(prefab, c.type, c.fields);
        EXPECT_EQ(copy, prefab) << "the scene's copy differs from prefabs/" << c.name << ".json";
    }
}

}  // namespace
