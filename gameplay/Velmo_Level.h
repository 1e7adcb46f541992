#pragma once
// One authored level. A level is known by its position in the easy list of
// level progression, never by a name or number stored here.

#include <string>

#include "gameplay/LevelType.h"
#include "platform/core/Object.h"

class SceneObject;
class LoadContext;
template <typename T>
class FieldTable;

struct Velmo_Level {
    LevelType type = LevelType::FREE;  // reset to EASY whenever progression looks the level up
    float starsTime = 0.0f;
    float boostSpeed = 0.0f;
    float levelTime = 0.0f;  // the countdown's start, in whole seconds
    Ref<SceneObject> levelPrefab;
    std::string levelDescription;

    static void Reflect(FieldTable<Velmo_Level>& t);
    static void Check(const Velmo_Level& level, LoadContext& ctx, const std::string& path);
};
