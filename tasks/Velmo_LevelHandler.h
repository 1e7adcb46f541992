#pragma once
// The task sequence of one level, on the level's content object. At each task
// point exactly one item is the target: tagged "Usable" (the use action only
// reaches that tag), shown, highlighted, with its instruction and optional
// footstep marker. Using it advances the sequence: the next point's hand,
// baby-item and mood entries are applied and the next item is set up. After
// the last point the level is won.
//
// With N = totalPointNumber the tables hold: items and instructions at least N
// entries, footsteps N or none, the three state tables N + 1 (entry j applies
// when point j begins, entry N once the last point is done). The load refuses
// other sizes; should a table still come up short at run time, that step is
// skipped and logged rather than read out of bounds. It also refuses a point
// that nothing could move on (an item without a kind, or a walk-in trigger
// before the last point) and a footstep marker away from its item.

#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/scene/Component.h"
#include "tasks/BabyItemState.h"
#include "tasks/BabyState.h"
#include "tasks/PlayerItemState.h"

class SceneObject;
template <typename T>
class TypeBuilder;

class Velmo_LevelHandler : public Component {
public:
    using PlayerItemState = ::PlayerItemState;
    using BabyItemState = ::BabyItemState;
    using BabyState = ::BabyState;

    static Ref<Velmo_LevelHandler> Instance;

    std::vector<Ref<SceneObject>> interactable_ItemsList;
    Ref<SceneObject> playerPosition;
    std::vector<Ref<SceneObject>> itemPosition;
    std::vector<Ref<SceneObject>> footSteps;
    // String table keys, one a task point (a text with a space is shown as written).
    std::vector<std::string> instructionText;
    int levelNumber = 0;
    int totalPointNumber = 0;
    bool canGotoNext = true;
    bool isTaskCompleted = false;
    bool canActiveNextObject = true;
    int arrayIndex = 0;
    std::vector<PlayerItemState> playerItemState;
    std::vector<BabyItemState> babyItemState;
    std::vector<BabyState> babyStae;

    void Start() override;
    void Validate(LoadContext& ctx, const std::string& jsonPath) const override;

    // The current target has been used: apply the next point's states and set it up.
    void GotoNextPoint();
    // The item of the point being played, or null before the first frame and after the win.
    SceneObject* CurrentItem() const;

    static void Reflect(TypeBuilder<Velmo_LevelHandler>& t);

private:
    void ValidateMarkers(LoadContext& ctx, const std::string& at) const;
    void LevelSetting();
    void AssignTagto_Item();
    void FootStepDiable_Method();
    // Mood, hands, baby's items: the entries at arrayIndex, in that order.
    void ApplyPointStates();
    void ShowFootStep();
    void WriteInstruction();
    // The item at `index`, or null (logged) when the list holds none there.
    SceneObject* ItemAt(int index, const char* step) const;

    Ref<SceneObject> babyInstance;
    bool finished = false;  // the last point was done
};
