#include "tasks/Velmo_PlayerController.h"

#include <array>

#include "platform/Collider.h"
#include "platform/Debug.h"
#include "platform/Engine.h"
#include "platform/FirstPersonInput.h"
#include "platform/FirstPersonLook.h"
#include "platform/SceneObject.h"
#include "platform/TypeBuilder.h"

Ref<Velmo_PlayerController> Velmo_PlayerController::Instance;

VELMO_REGISTER_COMPONENT(Velmo_PlayerController);

namespace {
constexpr std::array<EnumName, 7> kPlayerItemNames{{
    {"FEADER", 0},
    {"DIRTYPAMPER", 1},
    {"CLEANPAMPER", 2},
    {"LUNCH", 3},
    {"LAYOUT", 4},
    {"BABYCOT", 5},
    {"TV_REMOTE", 6},
}};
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
        .Field("motherHandParent", &Velmo_PlayerController::motherHandParent)
        .Field("currentPlayerItem", &Velmo_PlayerController::currentPlayerItem)
        .Op("PlayerInteractionWithItem", &Velmo_PlayerController::PlayerInteractionWithItem)
        .Op("ProgressBarCompleted", &Velmo_PlayerController::ProgressBarCompleted)
        .Op("MotherHandWashing", &Velmo_PlayerController::MotherHandWashing)
        .Op("OvenStaring", &Velmo_PlayerController::OvenStaring)
        .Op("MicroOvenRunning", &Velmo_PlayerController::MicroOvenRunning);
}

void Velmo_PlayerController::Awake() {
    if (!Instance) Instance = this;
    if (SceneObject* rig = motherHandParent.Get()) {
        motherOriginalPosition = rig->transform.localPosition;
        motherOriginalRotation = rig->transform.localRotation;
    }
}

void Velmo_PlayerController::Validate(LoadContext&, const std::string&) const {}

// Reads the sequencer's hand table; filled in once the sequencer is in the tree.
void Velmo_PlayerController::PlayerInteractionWithItem() {}

void Velmo_PlayerController::ProgressBarCompleted() {}

void Velmo_PlayerController::MotherHandWashing() {}

void Velmo_PlayerController::OvenStaring() {
    if (SceneObject* camera = fpsCamera.Get())
        if (FirstPersonLook* look = camera->GetComponent<FirstPersonLook>())
            look->SetEnabled(false);
}

void Velmo_PlayerController::MicroOvenRunning() {
    if (FirstPersonInput* input = GetComponent<FirstPersonInput>()) input->SetEnabled(true);
}

void Velmo_PlayerController::OnTriggerEnter(Collider&) {}

Routine Velmo_PlayerController::FPSCameraEnabled() {
    co_await WaitForSecondsRealtime(kControlsBackDelay);
}
