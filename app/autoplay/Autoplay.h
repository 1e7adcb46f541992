#pragma once
// The autopilot of `velmo --headless --autoplay`: plays the game from the
// menu's Play button through each level and each level-won screen's Next
// button, with only what a player has: on-screen buttons (clicked through
// hit-testing) and the first-person controls (walk, turn, aim, use), at the
// regular pace, a new player's or a newcomer's (see FirstPersonPilot::Pace),
// optionally with a trial of the level's fairness on the way (AutoplayTrial).
// It prints one line per level and succeeds only when every level was won.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/autoplay/AutoplayPace.h"
#include "app/autoplay/FirstPersonPilot.h"

class Engine;
class Velmo_GameManager;
class Velmo_PickableItem;
class VirtualClock;
enum class VelmoScreenName : int;

struct LevelResult {
    int number = 0;  // as the player reads it: 1 for the first level
    bool won = false;
    float timeUsed = 0.0f;
    float timeLimit = 0.0f;
    int stars = 0;
    int coins = 0;
    AutoplayPace pace = AutoplayPace::Regular;
    int steps = 0;      // the level's task points
    int revives = 0;    // how often the level was lost and revived on the way
    int wrongUses = 0;  // uses of items that were not the target
    float ShareLeft() const { return timeLimit > 0.0f ? (timeLimit - timeUsed) / timeLimit : 0.0f; }
    // "level  1: won   time   4.0 s of  30 s  stars 3  coins 151", then "  human pace" or
    // "  newcomer pace" for those paces, "  revived 3 times" after revives and
    // "  4 wrong items used" in the wrong-items trial.
    std::string Line() const;
};

// An autoplay plays on a fresh store of its own unless --prefs names one (ScratchStore).

class Autoplay {
public:
    // The run that --autoplay [--level N] [--pace] [--trial] asks for, on an engine whose
    // store is open: level N (0: all) is selected so the menu's Play button starts it.
    static Autoplay ForLevel(Engine& engine, int level, AutoplayPace pace, AutoplayTrial trial,
                             std::FILE* out);

    // `levelsToPlay` > 0 stops after that many levels have been played from the
    // start (the caller selects the level); 0 plays every level of the list.
    Autoplay(Engine& engine, int levelsToPlay, double timeoutSeconds, std::FILE* out,
             AutoplayPace pace = AutoplayPace::Regular, AutoplayTrial trial = AutoplayTrial::None);

    // The time-out trial lets the clock run out at each task point: with the
    // headless clock it waits in long frames (the player stands still meanwhile).
    void FastForwardWith(VirtualClock* clock) { fastClock = clock; }

    // Runs of several paces side by side, one row per level: its task points, its
    // limit, and the time each pace left with its share of the limit and its stars.
    static void PrintComparison(std::FILE* out, const std::vector<std::vector<LevelResult>>& runs);

    // Feeds the input for the coming frame; false once the run is over.
    bool BeforeFrame();
    const std::vector<LevelResult>& Results() const { return results; }
    bool AllWon() const;
    const std::string& Failure() const { return failure; }
    // Prints why the run stopped early, if it did, and the levels won; the
    // exit status: 0 when every level was won.
    int Report() const;

private:
    bool InMenu();
    bool InLevel();
    // On the won or lost screen (or once the level has failed): the level's line, then Next.
    bool AtLevelEnd(Velmo_GameManager& gm, VelmoScreenName screen);
    // Adds the level's result; false once the run is over (lost, or every level played).
    bool RecordResult(Velmo_GameManager& gm, bool won);
    // Towards the next usable item, and uses it once it is in reach.
    void WalkToTarget();
    void Finish(std::string why);
    SceneObject* FindTarget();
    // The level-failed screen: a loss ends the run, except in the time-out trial, which revives.
    bool OnLoseScreen(Velmo_GameManager& game);
    // The trials and the newcomer's look round, before the walk to `target`: true
    // when they have this frame's input.
    bool BeforeWalking(const FirstPersonPilot::Player& player, SceneObject& target);
    // The wrong-items trial: another item within reach and in sight, not yet tried at this point.
    SceneObject* WrongItemInReach(const FirstPersonPilot::Player& player,
                                  const SceneObject& target);
    void SetStep(double seconds);

    Engine& engine;
    int levelsToPlay;
    double timeout;
    std::FILE* out;
    AutoplayPace pace;
    AutoplayTrial trial;
    uint64_t failedLoadsAtStart;  // refused loads before the run began are not its own
    FirstPersonPilot pilot;
    VirtualClock* fastClock = nullptr;
    double normalStep = 0.0;
    // A new instruction is read before anything is done about it.
    std::string lastInstruction;
    double readUntil = 0.0;
    std::vector<LevelResult> results;
    bool recordedThisLevel = false;
    uint64_t levelScene = 0;  // the scene load that began the level being played
    double levelStart = 0.0;
    bool done = false;
    std::string failure;
    int clickCooldown = 0;
    Ref<SceneObject> currentTarget;
    int searchCooldown = 0;
    // The level's usable items, gathered once per scene load: the house does
    // not gain items while a level runs, and walking the whole scene each
    // time between tasks cost more than the rest of the autopilot.
    std::vector<Ref<Velmo_PickableItem>> items;
    uint64_t itemsScene = 0;
    // The newcomer looks round once per target.
    Ref<SceneObject> lookedRoundFor;
    // The time-out trial: the task point whose clock has run out already, and the revives.
    int timedOutPoint = -1;
    int revives = 0;
    int wrongUses = 0;
    // The wrong-items trial: the task point being played, what was tried at it, and
    // the wrong item being used now (given up after a while if it cannot be aimed at).
    int wrongItemsPoint = -1;
    std::vector<const SceneObject*> triedAtPoint;
    Ref<SceneObject> wrongItem;
    double wrongItemSince = 0.0;
};
