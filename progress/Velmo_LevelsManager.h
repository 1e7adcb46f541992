#pragma once
// The level lists and which level is played next. Per-level progress (unlock,
// stars, time) and the next position live in the preference store under keys
// made of the level's type name, its position in the easy list and a suffix.
// The object survives scene loads; a copy in a later scene removes itself.

#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "gameplay/LevelType.h"
#include "gameplay/LevelsList.h"
#include "platform/core/RandomSeed.h"
#include "platform/scene/Component.h"

template <typename T>
class TypeBuilder;

class Velmo_LevelsManager : public Component {
public:
    static Ref<Velmo_LevelsManager> Instance;

    LevelsList easyLevels;  // play order; every position here is a position in this list
    LevelsList hardLevels;
    LevelsList freeLevels;
    std::shared_ptr<Velmo_Level> currentSelectedLevel;
    bool isTesting = false;
    int currentLevelNumber = 0;
    // The easy list in days of `levelsPerDay`; a day opens once the player's stars
    // (the best of each level, summed) reach its entry of `dayStarsToOpen` (none: 0).
    int levelsPerDay = 10;
    std::vector<int> dayStarsToOpen;
    std::vector<std::string> dayNames;

    int DayCount() const;
    int DayOf(int position) const;  // 0 for the first day
    int StarsToOpen(int day) const;
    int TotalStars();
    bool IsDayOpen(int day);
    // Whether the level at `position` may be started: the first level always, any
    // other once the level before it was won, and only while its day is open.
    bool IsPlayable(int position);
    // The level at `position` opens a day that is still closed, and the player has
    // come to it by winning the level before: play waits until more stars are earned.
    bool WaitsForStars(int position);

    // Sets the record's type to EASY (the record itself changes) and returns
    // its position in easyLevels, or -1.
    int GetLevelIndex(Velmo_Level* level);
    bool IsLevelUnlocked(Velmo_Level* level);
    // Records the win of currentSelectedLevel: unlocks the level after it and stores the next
    // position.
    void LevelCompleted();
    // The level at the stored next position. The kind is not used: play follows the easy list.
    std::shared_ptr<Velmo_Level> GetNextLevel(LevelType type);
    std::shared_ptr<Velmo_Level> GetRandomFreeLevel();
    int GetLevelStarsAchieved(Velmo_Level* level);
    void SetLevelStarsAchieved(Velmo_Level* level, int stars);
    float GetLevelTime(Velmo_Level* level);
    void SetLevelTime(Velmo_Level* level, float seconds);

    void Awake() override;
    void Validate(LoadContext& ctx, const std::string& jsonPath) const override;

    static void Reflect(TypeBuilder<Velmo_LevelsManager>& t);

private:
    void UnlockAndSetNextLevel(Velmo_Level* level);
    void UnlockLevel(Velmo_Level* level);
    // Type name first, then the position (which resets the type to EASY):
    // stored progress depends on this order.
    std::string LevelKey(Velmo_Level& level, std::string_view suffix, int positionOffset = 0);

    std::mt19937 random{RandomSeed()};
};
