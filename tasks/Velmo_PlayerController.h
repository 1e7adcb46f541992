#pragma once
// The mother's arms and hands in first person. At each task point it shows the
// hand-held copy of what she holds (the room's object is hidden by the item
// itself), stains her hand when she takes a dirty diaper, moves her to the
// sink for the timed hand wash and back, locks and restores the look and input
// controls around the timed actions, and wins the level when she walks into a
// trigger tagged "Usable".

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "platform/scene/Component.h"

class Camera;
struct EnumName;
class Collider;
class SceneObject;
template <typename T>
class TypeBuilder;
template <typename T>
class FieldTable;

class Velmo_PlayerController : public Component {
public:
    // The named hand-held copies; each should also be listed in itemList.
    struct Items {
        Ref<SceneObject> Hand_EmptyPlate;
        Ref<SceneObject> Hand_FoodSandwichPlate;
        Ref<SceneObject> Hand_HotFoodSandwichPlate;
        Ref<SceneObject> Hand_Pram;
        Ref<SceneObject> Hand_Baby;
        Ref<SceneObject> Hand_TvRemote;
        Ref<SceneObject> Hand_Clean_Pampers;
        Ref<SceneObject> Hand_Dirty_Pamper;
        Ref<SceneObject> Hand_Feader;
        Ref<SceneObject> BabyCot;

        static void Reflect(FieldTable<Items>& t);
    };

    enum class PlayerItem : int32_t {
        FEADER = 0,
        DIRTYPAMPER = 1,
        CLEANPAMPER = 2,
        LUNCH = 3,
        LAYOUT = 4,
        BABYCOT = 5,
        TV_REMOTE = 6,
    };

    // Vertical look limits of the kit while the mother walks freely, and the
    // pitch the view is held at while she pushes the pram.
    static constexpr float kLookMinimum = -85.0f;
    static constexpr float kLookMaximum = 85.0f;
    static constexpr float kPramLookAngle = -30.0f;
    // Near planes of the hands camera: close while the hands reach into the sink.
    static constexpr float kWashingNearPlane = 0.1f;
    static constexpr float kNormalNearPlane = 0.45f;
    static constexpr double kControlsBackDelay = 0.5;  // real seconds after the bar is full

    static Ref<Velmo_PlayerController> Instance;

    std::vector<Ref<SceneObject>> itemList;
    Items playerHandItems;
    std::vector<Vector3> motherHandPosition;
    std::vector<Vector3> motherHandRotation;
    bool isItemHave = false;
    bool isInputStuck = false;
    Ref<SceneObject> fpsCamera;
    Ref<SceneObject> sinkPlayerPosition;
    Ref<SceneObject> playerHandBody;
    Ref<Camera> motherCamera;
    Ref<SceneObject> motherHandParent;
    PlayerItem currentPlayerItem = PlayerItem::FEADER;

    void Awake() override;
    void Update() override;
    void OnTriggerEnter(Collider& other) override;
    void Validate(LoadContext& ctx, const std::string& jsonPath) const override;

    // Applies the hand state of the sequencer's current point.
    void PlayerInteractionWithItem();
    // A timed action's progress bar is full: hands, camera and controls come back.
    void ProgressBarCompleted();
    // The hand-wash bar starts: to the sink, hands into the basin.
    void MotherHandWashing();
    // Bound in scene data: the look goes off while the microwave is watched.
    void OvenStaring();
    // Bound in scene data: the mother may move again while the microwave runs.
    void MicroOvenRunning();

    static void Reflect(TypeBuilder<Velmo_PlayerController>& t);

private:
    Routine FPSCameraEnabled();
    // Puts the dirty-hand texture on the mother's hand mesh.
    void StainHand();

    Vector3 motherOriginalPosition;
    Quaternion motherOriginalRotation;
    std::optional<uint64_t> appliedSettings;  // the player settings' version the view shows
};

std::span<const EnumName> EnumNames(Velmo_PlayerController::PlayerItem);
