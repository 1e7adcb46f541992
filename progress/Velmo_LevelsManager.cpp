/*
 * Keeps level progress in the preference store and decides which level follows a win. LevelKey
 * builds the per-level keys from a record's type name and its position in easyLevels, so the
 * unlock, star and time methods all go through it. A win passes from LevelCompleted to
 * UnlockAndSetNextLevel, which writes the next position, and GetNextLevel later turns that number
 * back into a record. Looking up a position also changes the record's type, which makes the order
 * of calls matter.
 */
#include "progress/Velmo_LevelsManager.h"

#include "platform/core/Debug.h"
#include "platform/core/PreferenceStore.h"
#include "platform/scene/Engine.h"
#include "platform/scene/RecordListCodec.h"
#include "platform/scene/TypeBuilder.h"
#include "progress/Velmo_AppDataManager.h"

Ref<Velmo_LevelsManager> Velmo_LevelsManager::Instance;

void Velmo_LevelsManager::Awake() {
    if (!Instance)
        Instance = this;
    else if (Instance.Get() != this)
        Destroy(&Owner());
    DontDestroyOnLoad(Owner());
    // Validate tests this same lookup, so a testing position outside the list is reported there as
    // a load error.
    if (isTesting) currentSelectedLevel = easyLevels.At(currentLevelNumber);
}

void Velmo_LevelsManager::Validate(LoadContext& ctx, const std::string& jsonPath) const {
    if (isTesting && !easyLevels.At(currentLevelNumber))
        ctx.Error(jsonPath + "/fields/currentLevelNumber",
                  "with isTesting set, expected a position in easyLevels (0.." +
                      std::to_string(easyLevels.Count() - 1) + "), got " +
                      std::to_string(currentLevelNumber));
    // Winning the last level selects position 2 as the next, so a shorter list
    // would send the player to a level that is not there.
    if (easyLevels.Count() < 3)
        ctx.Error(jsonPath + "/fields/easyLevels",
                  "expected at least three easy levels, got " + std::to_string(easyLevels.Count()));
}

int Velmo_LevelsManager::GetLevelIndex(Velmo_Level* level) {
    if (!level) return -1;
    level->type = LevelType::EASY;
    return easyLevels.IndexOf(level);
}

std::string Velmo_LevelsManager::LevelKey(Velmo_Level& level, std::string_view suffix,
                                          int positionOffset) {
    // The type name is copied before the position is looked up, because GetLevelIndex overwrites
    // level.type.
    const std::string typeName = LevelTypeName(level.type);
    const int position = GetLevelIndex(&level) + positionOffset;
    // For position 4 and the suffix "Unlocked" the key is the type name followed by
    // "Level4Unlocked"; an offset of 1 makes it "Level5Unlocked". Reordering easyLevels therefore
    // moves stored progress to other levels.
    return typeName + "Level" + std::to_string(position) + std::string(suffix);
}

bool Velmo_LevelsManager::IsLevelUnlocked(Velmo_Level* level) {
    if (!level) return false;
    // A missing key reads as 0, which means locked; only a stored 1 unlocks.
    return Prefs().GetInt(LevelKey(*level, "Unlocked"), 0) == 1;
}

void Velmo_LevelsManager::UnlockLevel(Velmo_Level* level) {
    if (level) Prefs().SetInt(LevelKey(*level, "Unlocked"), 1);
}

void Velmo_LevelsManager::LevelCompleted() {
    // With no level selected the pointer is null, and the win stores nothing.
    UnlockAndSetNextLevel(currentSelectedLevel.get());
}

void Velmo_LevelsManager::UnlockAndSetNextLevel(Velmo_Level* level) {
    if (!level) return;
    // The offset of 1 names the following position without needing its record. After the last of
    // 10 levels, position 9, this writes the key for position 10, which the list does not hold.
    Prefs().SetInt(LevelKey(*level, "Unlocked", 1), 1);
    int next = GetLevelIndex(level) + 1;
    // Positions count from 0. In a list of 10, winning position 3 stores 4, while winning position
    // 9 gives 10, which is past the end, so 2 is stored.
    if (next >= easyLevels.Count()) {
        // After the last level play goes on from the third, without footstep guides.
        Velmo_AppDataManager::SHOW_FOOTSTEP(0);
        next = 2;
    }
    // LevelKey has already set the type to EASY by now, so this is the same key that GetNextLevel
    // reads.
    Prefs().SetInt("Next" + LevelTypeName(level->type) + "Level", next);
}

std::shared_ptr<Velmo_Level> Velmo_LevelsManager::GetNextLevel(LevelType /*type*/) {
    const std::string key = "Next" + LevelTypeName(LevelType::EASY) + "Level";
    // A player with no stored position starts at the first level.
    const int stored = Prefs().GetInt(key, 0);
    if (easyLevels.Count() == 0) return nullptr;
    if (stored < 0 || stored >= easyLevels.Count()) {
        // The list shrank in a content update, or the file was edited: start from the first level.
        Debug::LogWarning(Prefs().Path().string() + ": key \"" + key + "\" holds " +
                          std::to_string(stored) + ", outside the " +
                          std::to_string(easyLevels.Count()) + " easy levels; playing position 0");
        return easyLevels.At(0);
    }
    return easyLevels.At(stored);
}

std::shared_ptr<Velmo_Level> Velmo_LevelsManager::GetRandomFreeLevel() {
    // The distribution below includes both its ends, hence Count() - 1; an empty list would give
    // it the invalid range 0..-1, so that case must leave first.
    if (freeLevels.Count() == 0) return nullptr;
    std::uniform_int_distribution<int> pick(0, freeLevels.Count() - 1);
    return freeLevels.At(pick(random));
}

int Velmo_LevelsManager::GetLevelStarsAchieved(Velmo_Level* level) {
    if (!level) return 0;
    return Prefs().GetInt(LevelKey(*level, "StarsAchieved"), 0);
}

void Velmo_LevelsManager::SetLevelStarsAchieved(Velmo_Level* level, int stars) {
    // The new value replaces the old without comparing them, so keeping a best result is up to the
    // caller. The same holds for SetLevelTime.
    if (level) Prefs().SetInt(LevelKey(*level, "StarsAchieved"), stars);
}

float Velmo_LevelsManager::GetLevelTime(Velmo_Level* level) {
    // A result of 0 can mean no level or no stored time, as well as a stored 0.
    if (!level) return 0.0f;
    return Prefs().GetFloat(LevelKey(*level, "TimeCompleted"), 0.0f);
}

void Velmo_LevelsManager::SetLevelTime(Velmo_Level* level, float seconds) {
    if (level) Prefs().SetFloat(LevelKey(*level, "TimeCompleted"), seconds);
}

void Velmo_LevelsManager::Reflect(TypeBuilder<Velmo_LevelsManager>& t) {
    t.Field("easyLevels", &Velmo_LevelsManager::easyLevels)
        .Field("hardLevels", &Velmo_LevelsManager::hardLevels)
        .Field("freeLevels", &Velmo_LevelsManager::freeLevels)
        .Field("isTesting", &Velmo_LevelsManager::isTesting)
        .Field("currentLevelNumber", &Velmo_LevelsManager::currentLevelNumber)
        .Op("LevelCompleted", &Velmo_LevelsManager::LevelCompleted);
}

VELMO_REGISTER_COMPONENT(Velmo_LevelsManager);
