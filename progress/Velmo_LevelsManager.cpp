/*
 * Turns positions in easyLevels into preference keys and answers from them which levels are
 * unlocked, how many stars the player holds and which days are open. A win goes through
 * LevelCompleted to UnlockAndSetNextLevel, which marks the following position and stores it as the
 * next one for GetNextLevel to read. Days are not stored: they come from dividing the position by
 * levelsPerDay, and their star gates compare against the sum over the whole easy list. Since keys
 * hold positions, reordering easyLevels would hand stored progress to other levels.
 */
#include "progress/Velmo_LevelsManager.h"

#include <algorithm>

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
    // Testing starts from an authored position instead of the stored one; Validate reports a
    // position that is not in the list.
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
    const std::string at = jsonPath + "/fields/";
    if (levelsPerDay < 1)
        ctx.Error(at + "levelsPerDay",
                  "expected at least 1 level a day, got " + std::to_string(levelsPerDay));
    // DayCount treats a levelsPerDay below 1 as 1, so the checks below can still run after that
    // error has been reported.
    const int days = DayCount();
    const auto size = [&](size_t n, const char* field) {
        if (n != 0 && static_cast<int>(n) != days)
            ctx.Error(at + field, "expected one entry for each of the " + std::to_string(days) +
                                      " days, or none, got " + std::to_string(n));
    };
    size(dayStarsToOpen.size(), "dayStarsToOpen");
    size(dayNames.size(), "dayNames");
    // With 25 levels and 10 a day, entry 0 must be 0, entry 1 may ask for up to 30 stars and entry
    // 2 for up to 60.
    for (size_t d = 0; d < dayStarsToOpen.size(); ++d) {
        // Stars that the days before it can give: a day asking for more could never open.
        const int before = 3 * std::min(easyLevels.Count(), static_cast<int>(d) * levelsPerDay);
        const int needed = dayStarsToOpen[d];
        if (needed < 0 || needed > before)
            ctx.Error(at + "dayStarsToOpen/" + std::to_string(d),
                      "expected 0 to " + std::to_string(before) +
                          " stars (three for each level before the day), got " +
                          std::to_string(needed));
    }
}

int Velmo_LevelsManager::DayCount() const {
    const int per = std::max(1, levelsPerDay);
    // Rounds up so that a last, shorter day counts: 25 levels at 10 a day give 34 / 10 = 3. An
    // empty list gives 0 days.
    return (easyLevels.Count() + per - 1) / per;
}

int Velmo_LevelsManager::DayOf(int position) const {
    // At 10 levels a day, positions 0 to 9 fall in day 0 and position 10 starts day 1.
    return position < 0 ? 0 : position / std::max(1, levelsPerDay);
}

// A day without an entry needs 0 stars, so an empty dayStarsToOpen leaves every day open.
int Velmo_LevelsManager::StarsToOpen(int day) const {
    return day >= 0 && static_cast<size_t>(day) < dayStarsToOpen.size()
               ? std::max(0, dayStarsToOpen[static_cast<size_t>(day)])
               : 0;
}

// Reads the store once for each easy level. The clamp keeps a damaged count, say 50, from opening
// days early, and holds to the three stars a level that Validate reckons with.
int Velmo_LevelsManager::TotalStars() {
    int total = 0;
    for (int i = 0; i < easyLevels.Count(); ++i)
        total += std::clamp(GetLevelStarsAchieved(easyLevels.At(i).get()), 0, 3);
    return total;
}

bool Velmo_LevelsManager::IsDayOpen(int day) {
    const int needed = StarsToOpen(day);
    // A day that needs nothing opens without summing the stars.
    return needed == 0 || TotalStars() >= needed;
}

// The day is tested before the unlock mark, because winning the last level of a day marks the next
// level even while its day is closed. Position 0 needs no mark, as no earlier win could set one.
bool Velmo_LevelsManager::IsPlayable(int position) {
    if (position < 0 || position >= easyLevels.Count()) return false;
    if (!IsDayOpen(DayOf(position))) return false;
    return position == 0 || IsLevelUnlocked(easyLevels.At(position).get());
}

// Can be true for the first position of a day, such as 10 at 10 levels a day. A star count above 0
// on the level before is taken as the sign that it was won.
bool Velmo_LevelsManager::WaitsForStars(int position) {
    if (position <= 0 || position >= easyLevels.Count()) return false;
    if (DayOf(position) == DayOf(position - 1) || IsDayOpen(DayOf(position))) return false;
    return GetLevelStarsAchieved(easyLevels.At(position - 1).get()) > 0;
}

int Velmo_LevelsManager::GetLevelIndex(Velmo_Level* level) {
    if (!level) return -1;
    level->type = LevelType::EASY;
    return easyLevels.IndexOf(level);
}

std::string Velmo_LevelsManager::LevelKey(Velmo_Level& level, std::string_view suffix,
                                          int positionOffset) {
    // The name is taken before GetLevelIndex sets the type to EASY; swapping these two lines would
    // change the key of a record that still has another type. An offset of 1 on the level at
    // position 4 gives the key of position 5.
    const std::string typeName = LevelTypeName(level.type);
    const int position = GetLevelIndex(&level) + positionOffset;
    return typeName + "Level" + std::to_string(position) + std::string(suffix);
}

bool Velmo_LevelsManager::IsLevelUnlocked(Velmo_Level* level) {
    if (!level) return false;
    return Prefs().GetInt(LevelKey(*level, "Unlocked"), 0) == 1;
}

void Velmo_LevelsManager::UnlockLevel(Velmo_Level* level) {
    if (level) Prefs().SetInt(LevelKey(*level, "Unlocked"), 1);
}

void Velmo_LevelsManager::LevelCompleted() {
    UnlockAndSetNextLevel(currentSelectedLevel.get());
}

// Winning position 4 of 25 marks position 5 and stores 5 as next. Winning position 24 gives 25,
// which is past the end, so next becomes 2.
void Velmo_LevelsManager::UnlockAndSetNextLevel(Velmo_Level* level) {
    if (!level) return;
    Prefs().SetInt(LevelKey(*level, "Unlocked", 1), 1);
    int next = GetLevelIndex(level) + 1;
    if (next >= easyLevels.Count()) {
        // After the last level play goes on from the third, without footstep guides.
        Velmo_AppDataManager::SHOW_FOOTSTEP(0);
        next = 2;
    }
    // LevelKey has set the type to EASY by now, so this is the same key that GetNextLevel reads.
    Prefs().SetInt("Next" + LevelTypeName(level->type) + "Level", next);
}

std::shared_ptr<Velmo_Level> Velmo_LevelsManager::GetNextLevel(LevelType /*type*/) {
    const std::string key = "Next" + LevelTypeName(LevelType::EASY) + "Level";
    const int stored = Prefs().GetInt(key, 0);
    if (easyLevels.Count() == 0) return nullptr;
    // The bad number is not rewritten here; it stays in the store until the next win replaces it.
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
    // Must come before the distribution, whose bounds are both inclusive: an empty list would give
    // the invalid range 0 to -1.
    if (freeLevels.Count() == 0) return nullptr;
    std::uniform_int_distribution<int> pick(0, freeLevels.Count() - 1);
    return freeLevels.At(pick(random));
}

int Velmo_LevelsManager::GetLevelStarsAchieved(Velmo_Level* level) {
    if (!level) return 0;
    return Prefs().GetInt(LevelKey(*level, "StarsAchieved"), 0);
}

// Overwrites the stored count without comparing, so a caller that wants to keep the best result
// must compare first.
void Velmo_LevelsManager::SetLevelStarsAchieved(Velmo_Level* level, int stars) {
    if (level) Prefs().SetInt(LevelKey(*level, "StarsAchieved"), stars);
}

// 0 also stands for a level with no recorded time.
float Velmo_LevelsManager::GetLevelTime(Velmo_Level* level) {
    if (!level) return 0.0f;
    return Prefs().GetFloat(LevelKey(*level, "TimeCompleted"), 0.0f);
}

void Velmo_LevelsManager::SetLevelTime(Velmo_Level* level, float seconds) {
    if (level) Prefs().SetFloat(LevelKey(*level, "TimeCompleted"), seconds);
}

// LevelCompleted is registered by name as an operation, so renaming the string affects whatever
// refers to it.
void Velmo_LevelsManager::Reflect(TypeBuilder<Velmo_LevelsManager>& t) {
    t.Field("easyLevels", &Velmo_LevelsManager::easyLevels)
        .Field("hardLevels", &Velmo_LevelsManager::hardLevels)
        .Field("freeLevels", &Velmo_LevelsManager::freeLevels)
        .Field("isTesting", &Velmo_LevelsManager::isTesting)
        .Field("currentLevelNumber", &Velmo_LevelsManager::currentLevelNumber)
        .Field("levelsPerDay", &Velmo_LevelsManager::levelsPerDay)
        .Field("dayStarsToOpen", &Velmo_LevelsManager::dayStarsToOpen)
        .Field("dayNames", &Velmo_LevelsManager::dayNames)
        .Op("LevelCompleted", &Velmo_LevelsManager::LevelCompleted);
}

VELMO_REGISTER_COMPONENT(Velmo_LevelsManager);
