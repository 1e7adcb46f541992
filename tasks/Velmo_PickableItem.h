#pragma once
// The bridge between the first-person use action and the task sequence: every
// object the mother can use names its kind here. The use action sends
// `PickUpItem` to the aimed object tagged "Usable"; the handler of the item's
// kind changes the scene (hides the item, opens a door, starts the video or
// the timed hand wash) and advances the sequence.
//
// Scene structure the handlers rely on, checked when the level loads:
//   OpenFridge, MicroOven_Open   the door's animator on the first child
//                                ("FridgeOpen"/"FridgeClose", "OvenOpen"/"OvenClose")
//   CloseFridge, MicroOven_Close that animator on the item itself
//   MicroOven_FoodHoter          the door's animator on the parent's first child;
//                                its own first child is shown when used
//   Tv                           a video player on the first child, which has a child
//   Dustbin                      a first child and a box collider
//   SleepingToy                  a Velmo_ObjectRotator
//   EatFood, PramBabyPick        a first child
//   Door                         the hinge's animator ("DoorOpen") on its parent
//   MicroOven                    a first child: what the heating leaves inside

#include <cstdint>
#include <span>
#include <string>

#include "platform/scene/Component.h"

class Animator;
class SceneObject;
struct EnumName;
template <typename T>
class TypeBuilder;

class Velmo_PickableItem : public Component {
public:
    // Stored as 32-bit integers or by name: the numbers are authored data.
    enum class ItemName : int32_t {
        Feader = 0,
        Fridge = 1,
        DirtyPamper = 2,
        CleanPamper = 3,
        Baby = 4,
        Door = 5,
        Dustbin = 6,
        Sink = 7,
        FoodPlate = 8,
        MicroOven = 9,
        DiningTable = 10,
        Food = 11,
        BabyPrime = 12,
        BabyCot = 13,
        TvRemote = 14,
        Tv = 15,
        OpenFridge = 16,
        CloseFridge = 17,
        EmptyPlate = 18,
        Sandwich = 19,
        Chicken = 20,
        MicroOven_Open = 21,
        MicroOven_Close = 22,
        MicroOven_FoodHoter = 23,
        HotFood = 24,
        EatFood = 25,
        BabyPick = 26,
        CotBabyDroper = 27,
        PramBabyPick = 28,
        SleepingToy = 29,
    };

    ItemName currentItem = ItemName::Feader;

    void Validate(LoadContext& ctx, const std::string& jsonPath) const override;

    // The use action's message: runs the handler of currentItem.
    void PickUpItem();
    // At the end of the microwave door's closing animation: the heating bar starts.
    void OvenClose_Event();

    void FeaderInteraction_Method();
    // Takes what is needed from the fridge in one go (the door need not be opened first).
    void FridgeInteraction_Method();
    void DirtyPamerInteraction_Method();
    void CleanPamerInteraction_Method();
    void BabyInteraction_Method();
    // Swings the door open on its hinge; walking out through it is the next point.
    void DoorInteraction_Method();
    void DustbinInteraction_Method();
    void SinkInteraction_Method();
    // A plate of food carried off (the baby's bowl, a plate of leftovers).
    void FoodPlateInteraction_Method();
    // Heats what she holds in the microwave in one go: the heating bar runs, and
    // what it leaves inside (the item's first child, the next target) shows when it is done.
    void MicroOvenInteraction_Method();
    void DinigTableInteraction_Method();
    void FoodInteraction_Method();
    void BabyPrimeInteraction_Method();
    void BabyCotInteraction_Method();
    void TvRemoteInteraction_Method();
    void TvInteraction_Method();
    void FridgeOpenInteraction_Method();
    void FridgeCloseInteraction_Method();
    void FoodPlateEmptyInteraction_Method();
    void SandwitchIntection_Method();
    void ChickenInteraction_Method();
    void OvenOpenInteraction_Method();
    void OvenCloseInteraction_Method();
    void FoodHoterInteraction_Method();
    void HotFoodInteraction_Method();
    void EatFoodInteraction_Method();
    void BabyPickInteraction_Method();
    void CotBabyDroperInteraction_Method();
    void PramBabyPickInteraction_Method();
    void SleepinToyInteraction_Method();

    bool IsItemInteracted() const { return isItemInteracted; }

    static void Reflect(TypeBuilder<Velmo_PickableItem>& t);

private:
    // Retires the item: untagged, on the layer rays skip, its highlight gone for good.
    void AssignUnTagged();
    void Hide();
    void Advance();
    SceneObject* FirstChild(const char* handler) const;
    Animator* DoorAnimator(SceneObject* holder, const char* handler) const;

    bool isItemInteracted = false;
};

std::span<const EnumName> EnumNames(Velmo_PickableItem::ItemName);
