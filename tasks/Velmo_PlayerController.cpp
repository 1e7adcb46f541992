/*
 * Turns the task sequence's current index into what the mother's hands show, and runs the camera
 * and rig side of the timed actions. PlayerInteractionWithItem reads a hand state from the level
 * handler and applies the matching row of a table. MotherHandWashing and ProgressBarCompleted form
 * a pair around the shared rig, near plane and look component, with the controls returning later
 * in a routine. Awake records the rig's resting pose, so it has to run before the wash moves the
 * rig. Scene references are looked up when needed, and a missing one skips its step, in some cases
 * with a logged error.
 */
#include "tasks/Velmo_PlayerController.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "gameplay/Velmo_GameManager.h"
#include "platform/animation/Animator.h"
#include "platform/core/Debug.h"
#include "platform/firstperson/FirstPersonInput.h"
#include "platform/firstperson/FirstPersonLook.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Engine.h"
#include "platform/scene/PlayerSettings.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/TypeBuilder.h"
#include "platform/ui/UIImage.h"
#include "tasks/Velmo_LevelHandler.h"
#include "tasks/Velmo_ReferenceManager.h"

Ref<Velmo_PlayerController> Velmo_PlayerController::Instance;

VELMO_REGISTER_COMPONENT(Velmo_PlayerController);

namespace {
// The numbers repeat PlayerItem's values by hand and the size is fixed, so a new enumerator needs
// both a row and a larger count.
constexpr std::array<EnumName, 7> kPlayerItemNames{{
    {"FEADER", 0},
    {"DIRTYPAMPER", 1},
    {"CLEANPAMPER", 2},
    {"LUNCH", 3},
    {"LAYOUT", 4},
    {"BABYCOT", 5},
    {"TV_REMOTE", 6},
}};

// Validate, MotherHandWashing and ProgressBarCompleted share this name, and it has to match the
// animator's parameter exactly.
constexpr std::string_view kWashingBool = "isWashing";

// An unset reference is passed over silently, so use this only where a missing object needs no
// error.
void SetShown(const Ref<SceneObject>& object, bool shown) {
    if (SceneObject* o = object.Get()) o->SetActive(shown);
}

// The hand-held copy each hand state shows or hides, by the state's number.
// Null, the hand wash and the freezer change nothing beyond emptying the hands.
using HandItems = Velmo_PlayerController::Items;
struct HandStep {
    // A pointer to member lets one static table serve whichever controller applies it; null means
    // the state has no copy.
    Ref<SceneObject> HandItems::*copy;
    const char* copyName;
    bool shown;
};
// Rows are found by the state's number, so their order matters: state 3 shows Hand_Dirty_Pamper
// and state 4 hides it. Too few rows would still compile, with the rest filled by nulls.
const std::array<HandStep, 21> kHandSteps{{
    {nullptr, "", false},
    {&HandItems::Hand_Feader, "Hand_Feader", true},
    {&HandItems::Hand_Feader, "Hand_Feader", false},
    {&HandItems::Hand_Dirty_Pamper, "Hand_Dirty_Pamper", true},
    {&HandItems::Hand_Dirty_Pamper, "Hand_Dirty_Pamper", false},
    {&HandItems::Hand_Clean_Pampers, "Hand_Clean_Pampers", true},
    {&HandItems::Hand_Clean_Pampers, "Hand_Clean_Pampers", false},
    {nullptr, "", false},
    {nullptr, "", false},
    {nullptr, "", false},
    {&HandItems::Hand_EmptyPlate, "Hand_EmptyPlate", true},
    {&HandItems::Hand_FoodSandwichPlate, "Hand_FoodSandwichPlate", true},
    {&HandItems::Hand_HotFoodSandwichPlate, "Hand_HotFoodSandwichPlate", true},
    {&HandItems::Hand_FoodSandwichPlate, "Hand_FoodSandwichPlate", false},
    {&HandItems::Hand_HotFoodSandwichPlate, "Hand_HotFoodSandwichPlate", false},
    {&HandItems::Hand_Pram, "Hand_Pram", true},
    {&HandItems::Hand_Pram, "Hand_Pram", false},
    {&HandItems::Hand_Baby, "Hand_Baby", true},
    {&HandItems::Hand_Baby, "Hand_Baby", false},
    {&HandItems::Hand_TvRemote, "Hand_TvRemote", true},
    {&HandItems::Hand_TvRemote, "Hand_TvRemote", false},
}};

// Gives null both for an unset camera and for one without the component, so callers need a single
// check.
FirstPersonLook* LookOn(const Ref<SceneObject>& camera) {
    SceneObject* o = camera.Get();
    return o ? o->GetComponent<FirstPersonLook>() : nullptr;
}
}  // namespace

std::span<const EnumName> EnumNames(Velmo_PlayerController::PlayerItem) {
    return kPlayerItemNames;
}

void Velmo_PlayerController::Items::Reflect(FieldTable<Items>& t) {
    t.Field("Hand_EmptyPlate", &Items::Hand_EmptyPlate)
        .Field("Hand_FoodSandwichPlate", &Items::Hand_FoodSandwichPlate)
        .Field("Hand_HotFoodSandwichPlate", &Items::Hand_HotFoodSandwichPlate)
        .Field("Hand_Pram", &Items::Hand_Pram)
        .Field("Hand_Baby", &Items::Hand_Baby)
        .Field("Hand_TvRemote", &Items::Hand_TvRemote)
        .Field("Hand_Clean_Pampers", &Items::Hand_Clean_Pampers)
        .Field("Hand_Dirty_Pamper", &Items::Hand_Dirty_Pamper)
        .Field("Hand_Feader", &Items::Hand_Feader)
        .Field("BabyCot", &Items::BabyCot);
}

void Velmo_PlayerController::Reflect(TypeBuilder<Velmo_PlayerController>& t) {
    t.Field("itemList", &Velmo_PlayerController::itemList)
        .Field("playerHandItems", &Velmo_PlayerController::playerHandItems)
        .Field("motherHandPosition", &Velmo_PlayerController::motherHandPosition)
        .Field("motherHandRotation", &Velmo_PlayerController::motherHandRotation)
        .Field("isItemHave", &Velmo_PlayerController::isItemHave)
        .Field("isInputStuck", &Velmo_PlayerController::isInputStuck)
        .Field("fpsCamera", &Velmo_PlayerController::fpsCamera)
        .Field("sinkPlayerPosition", &Velmo_PlayerController::sinkPlayerPosition)
        .Field("playerHandBody", &Velmo_PlayerController::playerHandBody)
        .Field("motherCamera", &Velmo_PlayerController::motherCamera)
        .Field("motherHandParent", &Velmo_PlayerController::motherHandParent)
        .Field("currentPlayerItem", &Velmo_PlayerController::currentPlayerItem)
        .Op("PlayerInteractionWithItem", &Velmo_PlayerController::PlayerInteractionWithItem)
        .Op("ProgressBarCompleted", &Velmo_PlayerController::ProgressBarCompleted)
        .Op("MotherHandWashing", &Velmo_PlayerController::MotherHandWashing)
        .Op("OvenStaring", &Velmo_PlayerController::OvenStaring)
        .Op("MicroOvenRunning", &Velmo_PlayerController::MicroOvenRunning);
}

void Velmo_PlayerController::Awake() {
    // The first controller to wake claims Instance; a later one leaves it alone while it is set.
    if (!Instance) Instance = this;
    if (SceneObject* rig = motherHandParent.Get()) {
        // The pose is kept in local space, so restoring it puts the hands right relative to their
        // parent wherever she has walked since.
        motherOriginalPosition = rig->transform.localPosition;
        motherOriginalRotation = rig->transform.localRotation;
    }
}

void Velmo_PlayerController::Validate(LoadContext& ctx, const std::string& jsonPath) const {
    const std::string fields = jsonPath + "/fields";
    SceneObject* rig = motherHandParent.Get();
    // A controller without a hand rig is accepted, and the checks below apply only once one is
    // set.
    if (!rig) return;
    if (motherHandPosition.empty())
        ctx.Error(fields + "/motherHandPosition",
                  "expected at least one entry: the hand rig's local position at the sink");
    const Animator* animator = rig->GetComponent<Animator>();
    // Both kind and name must match: a trigger called "isWashing", or a rig without an Animator,
    // is reported as well.
    const bool hasWashing =
        animator && std::any_of(animator->parameters.begin(), animator->parameters.end(),
                                [](const Animator::Parameter& p) {
                                    return p.kind == Animator::ParameterKind::Bool &&
                                           p.name == kWashingBool;
                                });
    if (!hasWashing)
        ctx.Error(fields + "/motherHandParent",
                  "the hand rig '" + rig->Path() +
                      "' needs an Animator with the bool parameter \"isWashing\"");
}

// Empties the hands first and then applies one row, so a copy shown at an earlier point does not
// linger if it is in itemList. The hiding comes before the checks, so a point without a valid
// state leaves the hands empty.
void Velmo_PlayerController::PlayerInteractionWithItem() {
    for (const Ref<SceneObject>& item : itemList) SetShown(item, false);

    const Velmo_LevelHandler* level = Velmo_LevelHandler::Instance.Get();
    if (!level) return;
    const int index = level->arrayIndex;
    // The negative test has to precede the cast to an unsigned size. With 12 states, indices 0 to
    // 11 pass, while -1 and 12 are logged and skipped.
    if (index < 0 || index >= static_cast<int>(level->playerItemState.size())) {
        Debug::LogError("Velmo_PlayerController: no hand state for task point " +
                        std::to_string(index) + " (playerItemState holds " +
                        std::to_string(level->playerItemState.size()) + "); skipped");
        return;
    }
    const PlayerItemState state = level->playerItemState[static_cast<size_t>(index)];
    // The state is authored data and the table read below has no bounds check of its own, so
    // unknown numbers must be turned away here.
    if (!IsKnownPlayerItemState(state)) {
        Debug::LogError("Velmo_PlayerController: unknown hand state " +
                        std::to_string(static_cast<int>(state)) + " at task point " +
                        std::to_string(index) + "; skipped");
        return;
    }
    const HandStep& step = kHandSteps[static_cast<size_t>(state)];
    if (step.copy) {
        // The parentheses are needed because a call binds tighter than the member-pointer
        // operator. Rows that hide a copy matter for one left out of itemList, which the loop
        // above does not reach.
        if (SceneObject* copy = (playerHandItems.*step.copy).Get())
            copy->SetActive(step.shown);
        else
            Debug::LogError(std::string("Velmo_PlayerController: playerHandItems.") +
                            step.copyName + " is not set; task point " + std::to_string(index) +
                            " shows nothing for it");
    }
    if (state == PlayerItemState::PlayerDrityPamperPick) {
        StainHand();
    } else if (state == PlayerItemState::PlayerBabyPramPick) {
        // Pushing the pram, the view is held pitched down; arms and baby are in the pram copy.
        if (FirstPersonLook* look = LookOn(fpsCamera))
            look->SetVerticalLimits(kPramLookAngle, kPramLookAngle);
        SetShown(playerHandBody, false);
        if (const Velmo_ReferenceManager* refs = Velmo_ReferenceManager::Instance.Get())
            SetShown(refs->babyBoy, false);
    } else if (state == PlayerItemState::PlayerBabyPramDrop) {
        // Undoes the arms and the look limits of the pram state, which last through any states in
        // between. The baby is not shown again here.
        SetShown(playerHandBody, true);
        if (FirstPersonLook* look = LookOn(fpsCamera))
            look->SetVerticalLimits(kLookMinimum, kLookMaximum);
    }
}

void Velmo_PlayerController::StainHand() {
    const Velmo_ReferenceManager* refs = Velmo_ReferenceManager::Instance.Get();
    SceneObject* hand = refs ? refs->playerHand.Get() : nullptr;
    MeshRenderer* mesh = hand ? hand->GetComponentInChildren<MeshRenderer>(true) : nullptr;
    // A mesh can only be found through a valid hand and refs, so this one test covers all three
    // and makes the use of refs below valid.
    if (!mesh) {
        Debug::LogError("Velmo_PlayerController: the mother's hand has no mesh to stain; skipped");
        return;
    }
    // Nothing sets the clean texture back: the stain lasts for the rest of the level.
    mesh->material().mainTexture = refs->dirtyHand;
}

void Velmo_PlayerController::MotherHandWashing() {
    SceneObject* rig = motherHandParent.Get();
    if (rig) {
        // Only the first entry is used; further positions in the list have no effect here.
        if (!motherHandPosition.empty())
            rig->transform.localPosition = motherHandPosition.front();
        else
            Debug::LogError("Velmo_PlayerController: motherHandPosition is empty; the hands stay");
        if (Animator* animator = rig->GetComponent<Animator>())
            animator->SetBool(kWashingBool, true);
    }
    // Geometry nearer than the near plane is cut away, so at the normal 0.45 hands closer than
    // that would vanish; 0.1 keeps them in view.
    if (Camera* camera = motherCamera.Get()) camera->nearClipPlane = kWashingNearPlane;
    // Reduced motion: the mother washes where she stands, facing the sink she used,
    // instead of the view jumping to the sink's spot and turning to it.
    const bool still = PlayerSettings::Current().IsOn(PlayerSetting::ReduceMotion);
    // This moves the whole player in world space, and ProgressBarCompleted restores only the rig's
    // local pose, not this position.
    if (SceneObject* sink = sinkPlayerPosition.Get(); sink && !still)
        GetTransform().SetPosition(sink->transform.Position());
    if (SceneObject* camera = fpsCamera.Get()) {
        // The look goes off with or without reduced motion; only the turn below depends on that
        // setting.
        if (FirstPersonLook* look = camera->GetComponent<FirstPersonLook>())
            look->SetEnabled(false);
        // The quarter turn is relative to the camera's parent, so the final direction also depends
        // on how the body is facing.
        if (!still) camera->transform.localRotation = Quaternion::Euler(0.0f, 90.0f, 0.0f);
    }
}

void Velmo_PlayerController::Update() {
    // The player's field of view, taken up at the first frame and whenever it changes.
    const PlayerSettings& settings = PlayerSettings::Current();
    // The optional starts empty, so the first frame always gets past this test; after that a frame
    // costs one comparison until the version changes.
    if (appliedSettings && *appliedSettings == settings.Version()) return;
    appliedSettings = settings.Version();
    if (SceneObject* view = fpsCamera.Get())
        if (Camera* camera = view->GetComponent<Camera>())
            camera->fieldOfView = settings.Get(PlayerSetting::FieldOfView);
}

// Writes resting values without asking which action ran, so it also suits a timed action that
// never moved the hands.
void Velmo_PlayerController::ProgressBarCompleted() {
    if (SceneObject* rig = motherHandParent.Get()) {
        rig->transform.localPosition = motherOriginalPosition;
        rig->transform.localRotation = motherOriginalRotation;
        if (Animator* animator = rig->GetComponent<Animator>())
            animator->SetBool(kWashingBool, false);
    }
    if (const Velmo_ReferenceManager* refs = Velmo_ReferenceManager::Instance.Get())
        SetShown(refs->sinkWaterParticle, false);
    if (Camera* camera = motherCamera.Get()) camera->nearClipPlane = kNormalNearPlane;
    // Hands and near plane are back at once, while the controls wait for the routine.
    StartRoutine(FPSCameraEnabled());
}

Routine Velmo_PlayerController::FPSCameraEnabled() {
    // Real time is used so that the wait does not stretch or stall with the game's time scale.
    co_await WaitForSecondsRealtime(kControlsBackDelay);
    if (FirstPersonLook* look = LookOn(fpsCamera)) look->SetEnabled(true);
    // The input component is looked up on this controller's own object, unlike the look, which
    // sits on the camera.
    if (FirstPersonInput* input = GetComponent<FirstPersonInput>()) input->SetEnabled(true);
    // The panel goes last, so the full bar stays visible until the controls are back.
    if (const Velmo_GameManager* manager = Velmo_GameManager::Instance.Get())
        if (UIImage* panel = manager->progressPanel.Get()) panel->Owner().SetActive(false);
}

void Velmo_PlayerController::OvenStaring() {
    // The look stays off until something enables it again, as FPSCameraEnabled does after
    // ProgressBarCompleted.
    if (FirstPersonLook* look = LookOn(fpsCamera)) look->SetEnabled(false);
}

void Velmo_PlayerController::MicroOvenRunning() {
    // Restores movement only; a look switched off by OvenStaring stays off.
    if (FirstPersonInput* input = GetComponent<FirstPersonInput>()) input->SetEnabled(true);
}

void Velmo_PlayerController::OnTriggerEnter(Collider& other) {
    // The tag alone decides, not the kind of object, so anything tagged this way that has a
    // trigger ends the level when she enters it.
    if (!other.Owner().CompareTag("Usable")) return;
    if (Velmo_GameManager* manager = Velmo_GameManager::Instance.Get()) manager->LevelCompleted();
}
