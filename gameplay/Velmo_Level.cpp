/*
 * Ties the JSON keys of an authored level to its members and reports values out of range as
 * content errors under that level's JSON path.
 */
#include "gameplay/Velmo_Level.h"

#include "platform/scene/TypeBuilder.h"

void Velmo_Level::Reflect(FieldTable<Velmo_Level>& t) {
    t.Field("type", &Velmo_Level::type)
        .Field("starsTime", &Velmo_Level::starsTime)
        .Field("boostSpeed", &Velmo_Level::boostSpeed)
        .Field("levelTime", &Velmo_Level::levelTime)
        .Field("levelPrefab", &Velmo_Level::levelPrefab)
        .Field("levelDescription", &Velmo_Level::levelDescription);
}

void Velmo_Level::Check(const Velmo_Level& level, LoadContext& ctx, const std::string& path) {
    if (!IsKnownLevelType(level.type))
        ctx.Error(path + "/type", "expected FREE, EASY or HARD (0, 1 or 2), got " +
                                      std::to_string(static_cast<int>(level.type)));
    // A limit of 0 passes. Both checks run, so one level can give two errors.
    if (level.levelTime < 0.0f)
        ctx.Error(path + "/levelTime", "expected a time limit of 0 seconds or more");
}
