#pragma once
// A call of the baby's that comes while the level's main chain runs: a second,
// short task beside the current one. Once task point `afterPoint` is being
// played and `delaySeconds` more have passed, the object this sits on shows
// (its first child), is tagged "Usable" and glows, and the HUD tells what the
// baby wants and how long she waits. Using it within `seconds` answers it: the
// level's coins get `bonusCoins` more. Letting the time run out, or finishing
// the level first, ignores it: the level's rating loses a star (never below one).
// The wait counts the level's own time: it stands still while the level is
// paused, lost or covered by an advert, like the countdown.
//
// Authored on the level's own object, active, with a collider to be used by
// and its look in its first child (hidden until the call).

#include <string>
#include <vector>

#include "platform/scene/Component.h"

template <typename T>
class TypeBuilder;

class Velmo_ParallelNeed : public Component {
public:
    enum class State { Waiting, Calling, Answered, Ignored };

    int afterPoint = 0;  // 0: the level's first task point
    float delaySeconds = 2.0f;
    float seconds = 20.0f;
    int bonusCoins = 100;
    std::string instruction;

    State Current() const { return state; }
    float SecondsLeft() const { return left; }
    // The call the baby is making now, if any (the first by the scene's order).
    static Velmo_ParallelNeed* Calling();

    // The use action's message.
    void PickUpItem();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void Validate(LoadContext& ctx, const std::string& jsonPath) const override;

    static void Reflect(TypeBuilder<Velmo_ParallelNeed>& t);

private:
    void Call();
    void End(State how);
    void ShowLook(bool shown);
    static bool LevelClockRuns();

    State state = State::Waiting;
    float waited = 0.0f;
    float left = 0.0f;
    int shownSeconds = -1;  // the whole seconds the HUD shows
    static std::vector<Velmo_ParallelNeed*> live;
};
