/*
 * Turns one use of an item into its effect and then moves the level's task sequence on. PickUpItem
 * picks a handler by currentItem; the handler retires the item by hiding it, untagging it or both,
 * plays out what is special to its kind, and calls Advance, which makes the level handler set up
 * the next target. Some handlers refuse a use by returning before any of that, and the sequence
 * then stays where it is. The oven kinds also hold the next target back through
 * canActiveNextObject on the level handler until the heating is over. Validate checks at load the
 * children and animators that the handlers look up by position.
 */
#include "tasks/Velmo_PickableItem.h"

#include "gameplay/Velmo_GameManager.h"
#include "platform/animation/Animator.h"
#include "platform/core/Debug.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/render/VideoPlayer.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/TypeBuilder.h"
#include "services/KQSoundManager.h"
#include "tasks/Velmo_GlowMaterial.h"
#include "tasks/Velmo_LevelHandler.h"
#include "tasks/Velmo_ObjectRotator.h"
#include "tasks/Velmo_ReferenceManager.h"

using ItemName = Velmo_PickableItem::ItemName;

namespace {
// The numbers must equal the ItemName values, because NameOf compares against them, and the
// highest one is also the upper bound in Validate. A new kind needs a row here, a case in
// PickUpItem and a wider range check.
constexpr EnumName kItemNames[] = {
    {"Feader", 0},
    {"Fridge", 1},
    {"DirtyPamper", 2},
    {"CleanPamper", 3},
    {"Baby", 4},
    {"Door", 5},
    {"Dustbin", 6},
    {"Sink", 7},
    {"FoodPlate", 8},
    {"MicroOven", 9},
    {"DiningTable", 10},
    {"Food", 11},
    {"BabyPrime", 12},
    {"BabyCot", 13},
    {"TvRemote", 14},
    {"Tv", 15},
    {"OpenFridge", 16},
    {"CloseFridge", 17},
    {"EmptyPlate", 18},
    {"Sandwich", 19},
    {"Chicken", 20},
    {"MicroOven_Open", 21},
    {"MicroOven_Close", 22},
    {"MicroOven_FoodHoter", 23},
    {"HotFood", 24},
    {"EatFood", 25},
    {"BabyPick", 26},
    {"CotBabyDroper", 27},
    {"PramBabyPick", 28},
    {"SleepingToy", 29},
};

// Handlers and Validate share these names, so a bool renamed here is checked at load under the
// same name that is set at run time. The animator has to be renamed with it.
constexpr const char* kFridgeOpen = "FridgeOpen";
constexpr const char* kFridgeClose = "FridgeClose";
constexpr const char* kOvenOpen = "OvenOpen";
constexpr const char* kOvenClose = "OvenClose";
constexpr const char* kDoorOpen = "DoorOpen";

// The "?" fallback matters: Validate asks for the name before it has checked the range, so a value
// such as 42 arrives here and must still give a printable text.
std::string_view NameOf(ItemName item) {
    for (const EnumName& n : kItemNames)
        if (n.value == static_cast<int>(item)) return n.name;
    return "?";
}

void PlaySound(int kind) {
    if (KQSoundManager* sounds = KQSoundManager::Instance.Get()) sounds->Play(kind);
}

// Where a kind's door animator sits, and the bools it must have.
struct DoorNeed {
    ItemName item;
    // ParentFirstChild means a sibling, or the item itself when it is its parent's first child.
    enum { FirstChild, Self, ParentFirstChild } where;
    const char* open;
    const char* close;
};
// Each row repeats where that kind's handler looks for its animator, so a change to one has to be
// made in the other. Door has no row because its animator sits on the parent itself and needs a
// single bool; Validate covers it in its own case.
constexpr DoorNeed kDoorNeeds[] = {
    {ItemName::OpenFridge, DoorNeed::FirstChild, kFridgeOpen, kFridgeClose},
    {ItemName::CloseFridge, DoorNeed::Self, kFridgeOpen, kFridgeClose},
    {ItemName::MicroOven_Open, DoorNeed::FirstChild, kOvenOpen, kOvenClose},
    {ItemName::MicroOven_Close, DoorNeed::Self, kOvenOpen, kOvenClose},
    {ItemName::MicroOven_FoodHoter, DoorNeed::ParentFirstChild, kOvenOpen, kOvenClose},
};

// Both name and kind must match: a parameter with the right name but another kind counts as
// missing, since the handlers use SetBool and GetBool on it.
bool HasBool(const Animator& animator, std::string_view name) {
    for (const Animator::Parameter& p : animator.parameters)
        if (p.name == name && p.kind == Animator::ParameterKind::Bool) return true;
    return false;
}
}  // namespace

std::span<const EnumName> EnumNames(Velmo_PickableItem::ItemName) {
    return kItemNames;
}

VELMO_REGISTER_COMPONENT(Velmo_PickableItem);

void Velmo_PickableItem::Reflect(TypeBuilder<Velmo_PickableItem>& t) {
    using P = Velmo_PickableItem;
    // The handlers are ops in their own right beside PickUpItem. Called that way they do not look
    // at currentItem, so the caller has to pick one that fits the object.
    t.Field("currentItem", &P::currentItem)
        .Op("PickUpItem", &P::PickUpItem)
        .Op("OvenClose_Event", &P::OvenClose_Event)
        .Op("FeaderInteraction_Method", &P::FeaderInteraction_Method)
        .Op("FridgeInteraction_Method", &P::FridgeInteraction_Method)
        .Op("DirtyPamerInteraction_Method", &P::DirtyPamerInteraction_Method)
        .Op("CleanPamerInteraction_Method", &P::CleanPamerInteraction_Method)
        .Op("BabyInteraction_Method", &P::BabyInteraction_Method)
        .Op("DoorInteraction_Method", &P::DoorInteraction_Method)
        .Op("DustbinInteraction_Method", &P::DustbinInteraction_Method)
        .Op("SinkInteraction_Method", &P::SinkInteraction_Method)
        .Op("FoodPlateInteraction_Method", &P::FoodPlateInteraction_Method)
        .Op("MicroOvenInteraction_Method", &P::MicroOvenInteraction_Method)
        .Op("DinigTableInteraction_Method", &P::DinigTableInteraction_Method)
        .Op("FoodInteraction_Method", &P::FoodInteraction_Method)
        .Op("BabyPrimeInteraction_Method", &P::BabyPrimeInteraction_Method)
        .Op("BabyCotInteraction_Method", &P::BabyCotInteraction_Method)
        .Op("TvRemoteInteraction_Method", &P::TvRemoteInteraction_Method)
        .Op("TvInteraction_Method", &P::TvInteraction_Method)
        .Op("FridgeOpenInteraction_Method", &P::FridgeOpenInteraction_Method)
        .Op("FridgeCloseInteraction_Method", &P::FridgeCloseInteraction_Method)
        .Op("FoodPlateEmptyInteraction_Method", &P::FoodPlateEmptyInteraction_Method)
        .Op("SandwitchIntection_Method", &P::SandwitchIntection_Method)
        .Op("ChickenInteraction_Method", &P::ChickenInteraction_Method)
        .Op("OvenOpenInteraction_Method", &P::OvenOpenInteraction_Method)
        .Op("OvenCloseInteraction_Method", &P::OvenCloseInteraction_Method)
        .Op("FoodHoterInteraction_Method", &P::FoodHoterInteraction_Method)
        .Op("HotFoodInteraction_Method", &P::HotFoodInteraction_Method)
        .Op("EatFoodInteraction_Method", &P::EatFoodInteraction_Method)
        .Op("BabyPickInteraction_Method", &P::BabyPickInteraction_Method)
        .Op("CotBabyDroperInteraction_Method", &P::CotBabyDroperInteraction_Method)
        .Op("PramBabyPickInteraction_Method", &P::PramBabyPickInteraction_Method)
        .Op("SleepinToyInteraction_Method", &P::SleepinToyInteraction_Method);
}

void Velmo_PickableItem::Validate(LoadContext& ctx, const std::string& jsonPath) const {
    const std::string at = jsonPath + "/fields/currentItem";
    const std::string kind = std::string(NameOf(currentItem));
    const int value = static_cast<int>(currentItem);
    // A value outside the range matches no case in PickUpItem, so using the item would do nothing
    // and the level could not move on. The checks below depend on the kind, so they are skipped.
    if (value < 0 || value > static_cast<int>(ItemName::SleepingToy)) {
        ctx.Error(at, "expected an item kind from 0 to 29, got " + std::to_string(value));
        return;
    }
    const SceneObject& self = Owner();
    // Reports and carries on, so a single load lists everything the item lacks.
    auto need = [&](bool ok, const std::string& what) {
        if (!ok) ctx.Error(at, "a " + kind + " item needs " + what);
    };
    switch (currentItem) {
        case ItemName::Dustbin:
            need(self.ChildCount() > 0, "a first child to show when it is used");
            // The handler passes over a missing collider without logging it, so this is where its
            // absence shows.
            need(self.GetComponent<BoxCollider>() != nullptr, "a BoxCollider");
            break;
        case ItemName::Tv: {
            const SceneObject* screen = self.GetChild(0);
            // Two levels are checked: the video sits on the first child, and the part to be hidden
            // is that child's own first child.
            need(screen && screen->GetComponent<VideoPlayer>(), "a VideoPlayer on its first child");
            need(screen && screen->ChildCount() > 0,
                 "a child under its first child, hidden when it is used");
            break;
        }
        case ItemName::SleepingToy:
            need(self.GetComponent<Velmo_ObjectRotator>() != nullptr, "a Velmo_ObjectRotator");
            break;
        case ItemName::EatFood:
        case ItemName::PramBabyPick:
        case ItemName::MicroOven_FoodHoter:
            need(self.ChildCount() > 0, "a first child");
            break;
        case ItemName::MicroOven:
            need(self.ChildCount() > 0, "a first child: what the heating leaves inside");
            break;
        case ItemName::Door: {
            // The animator belongs to the parent, so a door item placed at the root fails here
            // too.
            const SceneObject* hinge = self.Parent();
            const Animator* animator = hinge ? hinge->GetComponent<Animator>() : nullptr;
            need(animator && HasBool(*animator, kDoorOpen),
                 std::string("the hinge's Animator on its parent with the bool \"") + kDoorOpen +
                     "\"");
            break;
        }
        default:
            break;
    }
    for (const DoorNeed& d : kDoorNeeds) {
        if (d.item != currentItem) continue;
        // For a food item that is the oven's third child, ParentFirstChild gives the oven's child
        // 0. A missing parent or child leaves holder null, which is reported below like a missing
        // Animator.
        const SceneObject* holder = d.where == DoorNeed::Self         ? &self
                                    : d.where == DoorNeed::FirstChild ? self.GetChild(0)
                                    : self.Parent()                   ? self.Parent()->GetChild(0)
                                                                      : nullptr;
        const char* place = d.where == DoorNeed::Self         ? "on itself"
                            : d.where == DoorNeed::FirstChild ? "on its first child"
                                                              : "on its parent's first child";
        const Animator* animator = holder ? holder->GetComponent<Animator>() : nullptr;
        // Both bools are required even where a handler sets just one: opening the fridge sets
        // "FridgeOpen" but first reads "FridgeClose".
        need(animator && HasBool(*animator, d.open) && HasBool(*animator, d.close),
             std::string("the door's Animator ") + place + " with the bools \"" + d.open +
                 "\" and \"" + d.close + "\"");
    }
}

void Velmo_PickableItem::PickUpItem() {
    // There is no default case, so a compiler with switch warnings on can point out a kind that
    // was added to ItemName but not here.
    switch (currentItem) {
        case ItemName::Feader:
            return FeaderInteraction_Method();
        case ItemName::Fridge:
            return FridgeInteraction_Method();
        case ItemName::DirtyPamper:
            return DirtyPamerInteraction_Method();
        case ItemName::CleanPamper:
            return CleanPamerInteraction_Method();
        case ItemName::Baby:
            return BabyInteraction_Method();
        case ItemName::Dustbin:
            return DustbinInteraction_Method();
        case ItemName::Sink:
            return SinkInteraction_Method();
        case ItemName::DiningTable:
            return DinigTableInteraction_Method();
        case ItemName::Food:
            return FoodInteraction_Method();
        case ItemName::BabyPrime:
            return BabyPrimeInteraction_Method();
        case ItemName::BabyCot:
            return BabyCotInteraction_Method();
        case ItemName::TvRemote:
            return TvRemoteInteraction_Method();
        case ItemName::Tv:
            return TvInteraction_Method();
        case ItemName::OpenFridge:
            return FridgeOpenInteraction_Method();
        case ItemName::CloseFridge:
            return FridgeCloseInteraction_Method();
        case ItemName::EmptyPlate:
            return FoodPlateEmptyInteraction_Method();
        case ItemName::Sandwich:
            return SandwitchIntection_Method();
        case ItemName::MicroOven_Open:
            return OvenOpenInteraction_Method();
        case ItemName::MicroOven_Close:
            return OvenCloseInteraction_Method();
        case ItemName::MicroOven_FoodHoter:
            return FoodHoterInteraction_Method();
        case ItemName::HotFood:
            return HotFoodInteraction_Method();
        case ItemName::EatFood:
            return EatFoodInteraction_Method();
        case ItemName::BabyPick:
            return BabyPickInteraction_Method();
        case ItemName::CotBabyDroper:
            return CotBabyDroperInteraction_Method();
        case ItemName::PramBabyPick:
            return PramBabyPickInteraction_Method();
        case ItemName::SleepingToy:
            return SleepinToyInteraction_Method();
        case ItemName::Door:
            return DoorInteraction_Method();
        case ItemName::FoodPlate:
            return FoodPlateInteraction_Method();
        case ItemName::MicroOven:
            return MicroOvenInteraction_Method();
        case ItemName::Chicken:
            return ChickenInteraction_Method();
    }
}

// ---------------------------------------------------------------- steps

void Velmo_PickableItem::AssignUnTagged() {
    // The tag takes the item away from the use action, and the layer lets rays pass through to
    // whatever lies behind it.
    Owner().tag = "Untagged";
    Owner().layer = Physics::kIgnoreRaycastLayer;
    if (Velmo_GlowMaterial* glow = GetComponent<Velmo_GlowMaterial>()) {
        // RemoveGlow comes first, while the component is still there to undo its own effect.
        glow->RemoveGlow();
        Destroy(glow);
    }
}

// Switches off the object, not this component's code: a handler that hides its item first still
// runs on to untag it and advance.
void Velmo_PickableItem::Hide() {
    Owner().SetActive(false);
}

// The next target is set up before this returns. Code placed after the call in a handler therefore
// acts on an object that may already have become the next target, which is why most handlers
// retire their item first. Without a sequence the item's own effect stays and just the step is
// lost.
void Velmo_PickableItem::Advance() {
    if (Velmo_LevelHandler* sequence = Velmo_LevelHandler::Instance.Get())
        sequence->GotoNextPoint();
    else
        Debug::LogError("Velmo_PickableItem on '" + Owner().Path() +
                        "': no task sequence is running; the use does not advance");
}

// Logs and returns null rather than stopping the use: callers skip the one step that needs the
// child and still advance, so a badly built item does not block the level.
SceneObject* Velmo_PickableItem::FirstChild(const char* handler) const {
    SceneObject* child = Owner().GetChild(0);
    if (!child)
        Debug::LogError(std::string(handler) + " on '" + Owner().Path() +
                        "': the item has no first child; that step is skipped");
    return child;
}

// Takes a null holder, so callers can pass a parent or child lookup straight in. The log reads the
// same whether the holder or its Animator is missing.
Animator* Velmo_PickableItem::DoorAnimator(SceneObject* holder, const char* handler) const {
    Animator* animator = holder ? holder->GetComponent<Animator>() : nullptr;
    if (!animator)
        Debug::LogError(std::string(handler) + " on '" + Owner().Path() +
                        "': no door Animator where the item needs one; that step is skipped");
    return animator;
}

// ---------------------------------------------------------------- handlers

void Velmo_PickableItem::FeaderInteraction_Method() {
    // Only hidden: tag, layer and glow are left as they were, unlike in the handlers that also
    // call AssignUnTagged.
    Hide();
    Advance();
}

void Velmo_PickableItem::FridgeInteraction_Method() {
    AssignUnTagged();
    Advance();
    PlaySound(kSoundFridgeDoor);
}

void Velmo_PickableItem::DirtyPamerInteraction_Method() {
    Hide();
    Advance();
}

void Velmo_PickableItem::CleanPamerInteraction_Method() {
    Hide();
    Advance();
}

void Velmo_PickableItem::BabyInteraction_Method() {
    AssignUnTagged();
    Advance();
}

void Velmo_PickableItem::DoorInteraction_Method() {
    AssignUnTagged();
    SceneObject* hinge = Owner().Parent();
    // If the animator is missing the door stays shut, but the sequence still goes on.
    if (Animator* door = DoorAnimator(hinge, "DoorInteraction_Method"))
        door->SetBool(kDoorOpen, true);
    Advance();
    PlaySound(kSoundFridgeDoor);
}

void Velmo_PickableItem::DustbinInteraction_Method() {
    if (SceneObject* lid = FirstChild("DustbinInteraction_Method")) lid->SetActive(true);
    // With the collider off the bin can no longer be hit, whatever tag the sequence gives it
    // during Advance.
    if (BoxCollider* box = GetComponent<BoxCollider>()) box->SetEnabled(false);
    // Advance first, retire after: the bin ends untagged even when it is also the next target.
    Advance();
    AssignUnTagged();
}

void Velmo_PickableItem::SinkInteraction_Method() {
    AssignUnTagged();
    if (Velmo_GameManager* manager = Velmo_GameManager::Instance.Get()) {
        // Set before the progress display is started, just as MicroOvenInteraction_Method clears
        // it before its own, so a display that reads the flag finds the value for this use.
        manager->isHandWashed = true;
        manager->ShowProgressStatus();
    }
    Advance();
}

void Velmo_PickableItem::FoodPlateInteraction_Method() {
    Hide();
    AssignUnTagged();
    Advance();
}

void Velmo_PickableItem::MicroOvenInteraction_Method() {
    // Untagging has to precede Advance here, or it would undo the tag if the sequence picked this
    // same object again.
    AssignUnTagged();
    Velmo_GameManager* manager = Velmo_GameManager::Instance.Get();
    Velmo_LevelHandler* sequence = Velmo_LevelHandler::Instance.Get();
    // What comes out hot is the next target: tagged now, shown when the heating is done.
    if (manager) manager->heatingShows = FirstChild("MicroOvenInteraction_Method");
    // The flag is down only for the length of Advance, which sets up one target while holding it
    // back. It goes up again straight after, so that later points show their items normally;
    // OvenCloseInteraction_Method instead leaves it down until an event.
    if (sequence) sequence->canActiveNextObject = false;
    PlaySound(kSoundOvenDoor);
    Advance();
    if (sequence) sequence->canActiveNextObject = true;
    if (manager) {
        // Comes after Advance, so the held-back target is already set up when the heating display
        // begins.
        manager->isHandWashed = false;
        manager->ShowProgressStatus();
    }
}

void Velmo_PickableItem::DinigTableInteraction_Method() {
    AssignUnTagged();
    Advance();
}

void Velmo_PickableItem::FoodInteraction_Method() {
    Hide();
    AssignUnTagged();
    Advance();
}

void Velmo_PickableItem::BabyPrimeInteraction_Method() {
    Hide();
    AssignUnTagged();
    Advance();
}

void Velmo_PickableItem::BabyCotInteraction_Method() {
    AssignUnTagged();
    Advance();
}

void Velmo_PickableItem::TvRemoteInteraction_Method() {
    Hide();
    AssignUnTagged();
    Advance();
}

void Velmo_PickableItem::TvInteraction_Method() {
    AssignUnTagged();
    if (SceneObject* screen = FirstChild("TvInteraction_Method")) {
        if (VideoPlayer* video = screen->GetComponent<VideoPlayer>()) {
            // The component is enabled first, and the explicit Play below then covers a
            // play-on-awake video that enabling did not start. A video without playOnAwake is
            // enabled but not started here.
            video->SetEnabled(true);
            // Enabling is what starts an authored play-on-awake video.
            if (video->playOnAwake && !video->IsPlaying()) video->Play();
        }
        // Sits outside the video check, so this child is hidden even when the VideoPlayer is
        // missing.
        if (SceneObject* standby = screen->GetChild(0)) standby->SetActive(false);
    }
    Advance();
}

void Velmo_PickableItem::FridgeOpenInteraction_Method() {
    Animator* door = DoorAnimator(Owner().GetChild(0), "FridgeOpenInteraction_Method");
    // No handler here sets "FridgeClose" back to false, so a fridge that has been closed once
    // refuses to be opened again. The return comes before the untagging, leaving the item and the
    // sequence untouched.
    if (door && door->GetBool(kFridgeClose)) return;
    AssignUnTagged();
    if (door) door->SetBool(kFridgeOpen, true);
    Advance();
    PlaySound(kSoundFridgeDoor);
}

void Velmo_PickableItem::FridgeCloseInteraction_Method() {
    AssignUnTagged();
    if (Animator* door = DoorAnimator(&Owner(), "FridgeCloseInteraction_Method")) {
        // Opening left "FridgeOpen" true, so it is cleared along with setting the other; otherwise
        // the animator would hold both at once.
        door->SetBool(kFridgeOpen, false);
        door->SetBool(kFridgeClose, true);
    }
    Advance();
    PlaySound(kSoundFridgeDoor);
}

void Velmo_PickableItem::FoodPlateEmptyInteraction_Method() {
    Hide();
    AssignUnTagged();
    Advance();
}

void Velmo_PickableItem::SandwitchIntection_Method() {
    Hide();
    AssignUnTagged();
    Advance();
}

void Velmo_PickableItem::ChickenInteraction_Method() {
    Hide();
    AssignUnTagged();
    Advance();
}

void Velmo_PickableItem::OvenOpenInteraction_Method() {
    Animator* door = DoorAnimator(Owner().GetChild(0), "OvenOpenInteraction_Method");
    // Two separate locks. The bool refuses an oven that has already been closed, and
    // isItemInteracted refuses a second use of this item, which still works when the animator is
    // missing and door is null.
    if ((door && door->GetBool(kOvenClose)) || isItemInteracted) return;
    AssignUnTagged();
    if (door) door->SetBool(kOvenOpen, true);
    Advance();
    isItemInteracted = true;
    PlaySound(kSoundOvenDoor);
}

void Velmo_PickableItem::OvenCloseInteraction_Method() {
    AssignUnTagged();
    if (Animator* door = DoorAnimator(&Owner(), "OvenCloseInteraction_Method")) {
        door->SetBool(kOvenOpen, false);
        door->SetBool(kOvenClose, true);
    }
    // The next target waits hidden until the heating is done.
    if (Velmo_LevelHandler* sequence = Velmo_LevelHandler::Instance.Get())
        sequence->canActiveNextObject = false;
    PlaySound(kSoundOvenDoor);
    // Runs with canActiveNextObject false, so the next item is prepared but not shown. The flag is
    // not raised again here: that is left to OvenClose_Event, and if the event never comes, later
    // targets are held back as well.
    Advance();
}

void Velmo_PickableItem::FoodHoterInteraction_Method() {
    isItemInteracted = true;
    SceneObject* parent = Owner().Parent();
    // The door is reached through the parent, because the food spot and the door are children of
    // the same oven. An item without a parent passes null and gets the logged fallback.
    Animator* door =
        DoorAnimator(parent ? parent->GetChild(0) : nullptr, "FoodHoterInteraction_Method");
    // Food goes in only while the door has not been closed; after that the use is refused and the
    // sequence stays put. A missing animator does not block it.
    if (door && door->GetBool(kOvenClose)) return;
    AssignUnTagged();
    if (SceneObject* food = FirstChild("FoodHoterInteraction_Method")) food->SetActive(true);
    Advance();
}

void Velmo_PickableItem::HotFoodInteraction_Method() {
    Hide();
    AssignUnTagged();
    Advance();
}

void Velmo_PickableItem::EatFoodInteraction_Method() {
    AssignUnTagged();
    // Hides the food but leaves the item itself visible, in contrast to the handlers that call
    // Hide.
    if (SceneObject* food = FirstChild("EatFoodInteraction_Method")) food->SetActive(false);
    Advance();
}

void Velmo_PickableItem::BabyPickInteraction_Method() {
    // Works on the one baby shared through the reference manager, not on a child of this item.
    // CotBabyDroperInteraction_Method shows the same object again, so the two belong together in a
    // level's order.
    const Velmo_ReferenceManager* refs = Velmo_ReferenceManager::Instance.Get();
    if (SceneObject* baby = refs ? refs->babyBoy.Get() : nullptr)
        baby->SetActive(false);
    else
        Debug::LogError("BabyPickInteraction_Method: no baby (Velmo_ReferenceManager.babyBoy)");
    AssignUnTagged();
    Advance();
}

void Velmo_PickableItem::CotBabyDroperInteraction_Method() {
    AssignUnTagged();
    const Velmo_ReferenceManager* refs = Velmo_ReferenceManager::Instance.Get();
    // Without a reference manager or a baby the error is logged and the sequence advances all the
    // same, with no baby appearing.
    if (SceneObject* baby = refs ? refs->babyBoy.Get() : nullptr)
        baby->SetActive(true);
    else
        Debug::LogError(
            "CotBabyDroperInteraction_Method: no baby (Velmo_ReferenceManager.babyBoy)");
    Advance();
}

void Velmo_PickableItem::PramBabyPickInteraction_Method() {
    // The baby hidden here is this item's own first child; the shared babyBoy is not touched.
    if (SceneObject* baby = FirstChild("PramBabyPickInteraction_Method")) baby->SetActive(false);
    AssignUnTagged();
    Advance();
}

void Velmo_PickableItem::SleepinToyInteraction_Method() {
    // Enabling makes a difference only if the rotator was authored disabled. Validate checks that
    // it exists, not that it starts off.
    if (Velmo_ObjectRotator* rotator = GetComponent<Velmo_ObjectRotator>())
        rotator->SetEnabled(true);
    AssignUnTagged();
    Advance();
}

// The second half of closing the oven, registered as an op so that it can be called by name once
// the door has shut. It starts the progress display and then lifts the hold that
// OvenCloseInteraction_Method placed on showing targets. It does not advance the sequence, which
// has already moved on.
void Velmo_PickableItem::OvenClose_Event() {
    if (Velmo_GameManager* manager = Velmo_GameManager::Instance.Get())
        manager->ShowProgressStatus();
    if (Velmo_LevelHandler* sequence = Velmo_LevelHandler::Instance.Get())
        sequence->canActiveNextObject = true;
}
