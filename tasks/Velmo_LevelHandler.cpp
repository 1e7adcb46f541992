/*
 * Runs a level as a row of task points. Each point has an item to use, an instruction line, an
 * optional footstep marker and states for the hands and the baby, all picked from parallel lists
 * by arrayIndex. Start sets up the starting point and then moves arrayIndex one ahead, so during
 * play it names the next point and the current one is arrayIndex - 1. Each GotoNextPoint call
 * applies the states at arrayIndex, then either wins the level or opens that point and steps on.
 * Validate checks at load that the lists fit together, and the play-time steps still log and skip
 * a missing entry.
 */
#include "tasks/Velmo_LevelHandler.h"

#include <cmath>
#include <limits>
#include <vector>

#include "gameplay/Velmo_GameManager.h"
#include "platform/core/Debug.h"
#include "platform/firstperson/NavWaypoint.h"
#include "platform/physics/Collider.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/StringTable.h"
#include "platform/scene/TypeBuilder.h"
#include "platform/ui/UIText.h"
#include "progress/Velmo_AppDataManager.h"
#include "tasks/Velmo_BabyController.h"
#include "tasks/Velmo_FootstepMarker.h"
#include "tasks/Velmo_GlowMaterial.h"
#include "tasks/Velmo_PickableItem.h"
#include "tasks/Velmo_PlayerController.h"
#include "tasks/Velmo_ReferenceManager.h"

// The first handler to start holds this; a later one does not replace it while it is set.
Ref<Velmo_LevelHandler> Velmo_LevelHandler::Instance;

VELMO_REGISTER_COMPONENT(Velmo_LevelHandler);

namespace {
using ItemName = Velmo_PickableItem::ItemName;

// The first point's item of these kinds is left alone at the start.
bool SetUpAtStart(ItemName item) {
    // For these three kinds LevelSetting skips AssignTagto_Item, so the item gets no "Usable" tag,
    // activation or glow at the start. Reached later through GotoNextPoint, the same kinds are set
    // up like the others.
    return item != ItemName::Door && item != ItemName::DiningTable && item != ItemName::EatFood;
}

// True when index is a real position in the list: with 3 entries, 0 to 2 pass while -1 and 3 fail.
// An empty list holds nothing.
template <typename T>
bool Holds(const std::vector<T>& list, int index) {
    return index >= 0 && static_cast<size_t>(index) < list.size();
}
}  // namespace

void Velmo_LevelHandler::Reflect(TypeBuilder<Velmo_LevelHandler>& t) {
    using L = Velmo_LevelHandler;
    // Validate spells these field names again in its error paths, so a rename has to be made in
    // both places.
    t.Field("interactable_ItemsList", &L::interactable_ItemsList)
        .Field("playerPosition", &L::playerPosition)
        .Field("itemPosition", &L::itemPosition)
        .Field("footSteps", &L::footSteps)
        .Field("instructionText", &L::instructionText)
        .Field("levelNumber", &L::levelNumber)
        .Field("totalPointNumber", &L::totalPointNumber)
        .Field("canGotoNext", &L::canGotoNext)
        .Field("isTaskCompleted", &L::isTaskCompleted)
        .Field("canActiveNextObject", &L::canActiveNextObject)
        .Field("arrayIndex", &L::arrayIndex)
        .Field("playerItemState", &L::playerItemState)
        .Field("babyItemState", &L::babyItemState)
        .Field("babyStae", &L::babyStae)
        .Op("GotoNextPoint", &L::GotoNextPoint);
}

// Reports problems under the JSON path of the field concerned. After a bad point count it stops,
// since the other checks are measured against that count; otherwise it carries on, and later
// checks step over entries already reported as missing.
void Velmo_LevelHandler::Validate(LoadContext& ctx, const std::string& jsonPath) const {
    const std::string at = jsonPath + "/fields/";
    const int n = totalPointNumber;
    const std::string points = std::to_string(n) + " task point" + (n == 1 ? "" : "s");
    if (n < 1) {
        ctx.Error(at + "totalPointNumber", "expected at least 1 task point, got " + points);
        return;
    }
    // Longer lists are accepted; only a shortage is an error.
    auto atLeast = [&](size_t size, size_t wanted, const char* field, const char* what) {
        if (size < wanted)
            ctx.Error(at + field, "expected " + std::string(what) + std::to_string(wanted) +
                                      " entries for " + points + ", got " + std::to_string(size));
    };
    // With 3 points the state lists need 4 entries: Start applies entry 0, and the three
    // GotoNextPoint calls apply 1, 2 and 3, the last of them on winning.
    const size_t points1 = static_cast<size_t>(n) + 1;
    atLeast(interactable_ItemsList.size(), static_cast<size_t>(n), "interactable_ItemsList",
            "at least ");
    atLeast(instructionText.size(), static_cast<size_t>(n), "instructionText", "at least ");
    // An instruction is a key of the string table (a text with a space is
    // shown as it is written, in every language).
    if (StringTable& strings = StringTable::Get(); strings.Loaded())
        for (size_t i = 0; i < instructionText.size(); ++i)
            if (StringTable::LooksLikeKey(instructionText[i]) && !strings.Has(instructionText[i]))
                ctx.Error(
                    at + "instructionText/" + std::to_string(i),
                    "no text for \"" + instructionText[i] + "\" in " +
                        (strings.Folder() / (std::string(StringTable::kBaseLanguage) + ".json"))
                            .string());
    // One entry per point plus the one applied once the last point is done.
    atLeast(playerItemState.size(), points1, "playerItemState", "at least ");
    atLeast(babyItemState.size(), points1, "babyItemState", "at least ");
    atLeast(babyStae.size(), points1, "babyStae", "at least ");
    // Markers are all or nothing: an empty list means a level without them, and ShowFootStep then
    // stays silent. Otherwise the count must match exactly, unlike the lists above.
    if (!footSteps.empty() && footSteps.size() != static_cast<size_t>(n))
        ctx.Error(at + "footSteps", "expected " + std::to_string(n) + " footstep markers for " +
                                        points + " or none, got " +
                                        std::to_string(footSteps.size()));
    if (arrayIndex < 0 || arrayIndex >= n)
        ctx.Error(at + "arrayIndex", "expected a starting point from 0 to " +
                                         std::to_string(n - 1) + ", got " +
                                         std::to_string(arrayIndex));
    // The smaller of the two sizes keeps the loops inside a list that is too short, and leaves
    // entries beyond the last point unchecked.
    const size_t items = std::min(interactable_ItemsList.size(), static_cast<size_t>(n));
    for (size_t i = 0; i < items; ++i)
        if (!interactable_ItemsList[i])
            ctx.Error(at + "interactable_ItemsList/" + std::to_string(i),
                      "expected the item of task point " + std::to_string(i) + ", got none");
    for (size_t i = 0; i < footSteps.size(); ++i)
        if (!footSteps[i])
            ctx.Error(at + "footSteps/" + std::to_string(i),
                      "expected a footstep marker, got none");
    // Takes each state list with its own test function; an unknown state is reported by its
    // number, as it has no name to show.
    auto known = [&](const auto& list, auto isKnown, const char* field) {
        for (size_t i = 0; i < list.size(); ++i)
            if (!isKnown(list[i]))
                ctx.Error(at + field + "/" + std::to_string(i),
                          "unknown state " + std::to_string(static_cast<int>(list[i])));
    };
    known(playerItemState, IsKnownPlayerItemState, "playerItemState");
    known(babyItemState, IsKnownBabyItemState, "babyItemState");
    known(babyStae, IsKnownBabyState, "babyStae");
    // A starting index out of range or an empty first entry has been reported above, so both are
    // passed over here. The first item needs its Velmo_PickableItem because LevelSetting reads the
    // kind from it.
    if (Holds(interactable_ItemsList, arrayIndex)) {
        const SceneObject* first = interactable_ItemsList[static_cast<size_t>(arrayIndex)].Get();
        if (first && !first->GetComponent<Velmo_PickableItem>())
            ctx.Error(
                at + "interactable_ItemsList/" + std::to_string(arrayIndex),
                "the first task point's item '" + first->name + "' has no Velmo_PickableItem");
    }
    // Each later point needs something that moves the level on: an item with a
    // kind, or, as the last point, a trigger that wins the level when walked into.
    for (size_t i = static_cast<size_t>(std::max(arrayIndex + 1, 0)); i < items; ++i) {
        const SceneObject* item = interactable_ItemsList[i].Get();
        if (!item || item->GetComponent<Velmo_PickableItem>()) continue;
        const Collider* trigger = item->GetComponent<Collider>();
        // Only a collider marked as a trigger counts as something to walk into; a solid one does
        // not move the level on.
        const bool walkIn = trigger && trigger->isTrigger;
        if (!walkIn)
            ctx.Error(at + "interactable_ItemsList/" + std::to_string(i),
                      "the item '" + item->Path() +
                          "' has no Velmo_PickableItem and is no trigger to walk into: nothing "
                          "would move the level on from task point " +
                          std::to_string(i));
        else if (i + 1 != static_cast<size_t>(n))
            ctx.Error(at + "interactable_ItemsList/" + std::to_string(i),
                      "the trigger '" + item->Path() +
                          "' wins the level when walked into, so it can only be the last task "
                          "point (" +
                          std::to_string(n - 1) + "), not point " + std::to_string(i));
    }
    ValidateMarkers(ctx, at);
}

// Compares floor positions only (x and z), so a difference in height between marker, waypoint and
// item is never an error. Without a "Waypoints" object, or with no waypoints directly under it,
// there is nothing to compare and the check is skipped.
void Velmo_LevelHandler::ValidateMarkers(LoadContext& ctx, const std::string& at) const {
    // A marker leads the player to its own point's item: it stands on the house's
    // waypoint nearest that item (the waypoints of a file are under "Waypoints").
    SceneObject* graph = ctx.findObject ? ctx.findObject("Waypoints") : nullptr;
    if (!graph) return;
    std::vector<NavWaypoint*> waypoints;
    for (SceneObject* w : graph->Children())
        if (NavWaypoint* point = w->GetComponent<NavWaypoint>()) waypoints.push_back(point);
    if (waypoints.empty()) return;
    // Every marker of every level is checked at each load of the house: the waypoints'
    // places are read once, and the nearest found as NavWaypoint::Nearest finds it (the
    // first of equals).
    std::vector<Vector3> places;
    places.reserve(waypoints.size());
    for (const NavWaypoint* w : waypoints) places.push_back(w->GetTransform().Position());
    // The two lists may differ in length, which Validate reports by itself; only pairs that exist
    // are compared.
    const size_t markers = std::min(footSteps.size(), interactable_ItemsList.size());
    for (size_t i = 0; i < markers; ++i) {
        const SceneObject* marker = footSteps[i].Get();
        const SceneObject* item = interactable_ItemsList[i].Get();
        if (!marker || !item) continue;
        const Vector3 p = item->transform.Position();
        size_t nearest = 0;
        float nearestDistance = std::numeric_limits<float>::max();
        for (size_t k = 0; k < places.size(); ++k) {
            const float dx = places[k].x - p.x, dz = places[k].z - p.z;
            const float d = std::sqrt(dx * dx + dz * dz);
            // The strict comparison keeps the first of two equally near waypoints; with <= the
            // last would win and the result could differ from NavWaypoint::Nearest.
            if (d < nearestDistance) {
                nearestDistance = d;
                nearest = k;
            }
        }
        // If no distance compared as smaller (NaN coordinates, for example), nearest is still its
        // initial 0 and was not really chosen, so no error may be built on it.
        if (!(nearestDistance < std::numeric_limits<float>::max())) continue;  // none nearer
        const Vector3 m = marker->transform.Position();
        const Vector3 w = places[nearest];
        // Up to 0.1 units off is accepted: a marker at (1.05, 2.00) passes for a waypoint at
        // (1.00, 2.00), one at (1.20, 2.00) does not.
        if (std::hypot(m.x - w.x, m.z - w.z) <= 0.1f) continue;
        char where[160];
        std::snprintf(where, sizeof where, " stands at (%.2f, %.2f), away from its item '%s'",
                      static_cast<double>(m.x), static_cast<double>(m.z), item->Path().c_str());
        char wanted[160];
        std::snprintf(wanted, sizeof wanted,
                      ": expected it on %s (%.2f, %.2f), the waypoint nearest the item",
                      waypoints[nearest]->Owner().Path().c_str(), static_cast<double>(w.x),
                      static_cast<double>(w.z));
        ctx.Error(at + "footSteps/" + std::to_string(i),
                  "the footstep marker '" + marker->Path() + "'" + where + wanted);
    }
}

// Returns null, after logging, both for an index outside the list and for an empty entry, so
// callers only need to test the result. The step text names the caller in the log.
SceneObject* Velmo_LevelHandler::ItemAt(int index, const char* step) const {
    SceneObject* item = Holds(interactable_ItemsList, index)
                            ? interactable_ItemsList[static_cast<size_t>(index)].Get()
                            : nullptr;
    if (!item)
        Debug::LogError(std::string("Velmo_LevelHandler on '") + Owner().Path() + "': " + step +
                        ": no item for task point " + std::to_string(index) + " (" +
                        std::to_string(interactable_ItemsList.size()) +
                        " in interactable_ItemsList); skipped");
    return item;
}

void Velmo_LevelHandler::Start() {
    if (!Instance) Instance = this;
    const Velmo_ReferenceManager* refs = Velmo_ReferenceManager::Instance.Get();
    SceneObject* player = refs ? refs->player.Get() : nullptr;
    // Only the position is taken over, not the rotation. Without a player or a start position the
    // player stays put.
    if (player && playerPosition)
        player->transform.SetPosition(playerPosition->transform.Position());
    // Flat patches on the floor are hard to see from afar: each stands up as a beacon.
    for (const Ref<SceneObject>& marker : footSteps)
        if (SceneObject* m = marker.Get(); m && !m->GetComponent<Velmo_FootstepMarker>())
            m->AddComponent<Velmo_FootstepMarker>();
    // LevelSetting has to come last: it advances arrayIndex, and the three calls before it still
    // need the index of the starting point.
    WriteInstruction();
    ShowFootStep();
    ApplyPointStates();
    LevelSetting();
}

// Pushes the states of point arrayIndex to the baby and the hands, so it must run before
// arrayIndex is advanced. A level without a baby or without hands just skips that part.
void Velmo_LevelHandler::ApplyPointStates() {
    // The hands and the baby read the entries at arrayIndex themselves.
    if (Velmo_BabyController* baby = Velmo_BabyController::Instance.Get()) baby->CheckBabyState();
    if (Velmo_PlayerController* hands = Velmo_PlayerController::Instance.Get())
        hands->PlayerInteractionWithItem();
    if (Velmo_BabyController* baby = Velmo_BabyController::Instance.Get())
        baby->BabyInteractionWithItem();
}

void Velmo_LevelHandler::WriteInstruction() {
    Velmo_GameManager* manager = Velmo_GameManager::Instance.Get();
    // The manager's instructionText is the text element on screen; this class's member of the same
    // name is the list of lines to show in it.
    UIText* text = manager ? manager->instructionText.Get() : nullptr;
    if (!text) return;
    if (!Holds(instructionText, arrayIndex)) {
        Debug::LogError("Velmo_LevelHandler on '" + Owner().Path() +
                        "': no instruction for task point " + std::to_string(arrayIndex) +
                        "; skipped");
        return;
    }
    const std::string& instruction = instructionText[static_cast<size_t>(arrayIndex)];
    text->SetText(StringTable::LooksLikeKey(instruction) ? StringTable::Get().Text(instruction)
                                                         : instruction);
}

void Velmo_LevelHandler::ShowFootStep() {
    // With the footstep setting off or no markers in the level this is a normal case, so nothing
    // is logged; a gap in a list that does have markers is.
    if (Velmo_AppDataManager::SHOW_FOOTSTEP() != 1 || footSteps.empty()) return;
    SceneObject* marker =
        Holds(footSteps, arrayIndex) ? footSteps[static_cast<size_t>(arrayIndex)].Get() : nullptr;
    if (marker)
        marker->SetActive(true);
    else
        Debug::LogError("Velmo_LevelHandler on '" + Owner().Path() +
                        "': no footstep marker for task point " + std::to_string(arrayIndex) +
                        "; skipped");
}

// Sets up the starting point without touching the tags of the other items, which only
// GotoNextPoint clears.
void Velmo_LevelHandler::LevelSetting() {
    if (SceneObject* item = ItemAt(arrayIndex, "LevelSetting")) {
        const Velmo_PickableItem* pickable = item->GetComponent<Velmo_PickableItem>();
        if (!pickable)
            Debug::LogError("Velmo_LevelHandler on '" + Owner().Path() + "': the first item '" +
                            item->name + "' has no Velmo_PickableItem; it is not set up");
        else if (SetUpAtStart(pickable->currentItem))
            AssignTagto_Item();
    }
    // Advances even when the item was missing or left alone, so the next GotoNextPoint opens the
    // following point instead of this one again.
    arrayIndex += 1;
    // A level with a single point gets here at once: arrayIndex becomes 1, which equals
    // totalPointNumber.
    if (arrayIndex >= totalPointNumber) canGotoNext = false;
}

void Velmo_LevelHandler::AssignTagto_Item() {
    SceneObject* item = ItemAt(arrayIndex, "AssignTagto_Item");
    if (!item) return;
    item->tag = "Usable";
    // Activation comes before the glow so that the pulse can start right away. If the item stays
    // hidden, AddGlow still marks it, and the pulse begins when it is shown.
    if (canActiveNextObject) item->SetActive(true);
    if (Velmo_GlowMaterial* glow = item->GetComponent<Velmo_GlowMaterial>()) glow->AddGlow();
}

// Hides every marker, whatever the footstep setting, so a marker shown earlier also goes away.
void Velmo_LevelHandler::FootStepDiable_Method() {
    for (const Ref<SceneObject>& marker : footSteps)
        if (marker) marker->SetActive(false);
}

// The item of the point being played, or null before Start has set up the first point and after
// the win. With 3 points, arrayIndex is 3 both during the last point and after the win; finished
// tells the two apart.
SceneObject* Velmo_LevelHandler::CurrentItem() const {
    // Point arrayIndex - 1 is being played; the win leaves arrayIndex at N with canGotoNext off.
    if (arrayIndex < 1 || finished) return nullptr;
    return Holds(interactable_ItemsList, arrayIndex - 1)
               ? interactable_ItemsList[static_cast<size_t>(arrayIndex - 1)].Get()
               : nullptr;
}

// Called once the current point is done. With 3 points starting at 0, Start leaves arrayIndex at
// 1; the first call opens point 1, the second opens point 2, and the third finds 3 >= 3 and wins.
void Velmo_LevelHandler::GotoNextPoint() {
    // Stands before the end test so that the extra last state entry is applied on the win too.
    ApplyPointStates();
    if (arrayIndex >= totalPointNumber) {
        canGotoNext = false;
        finished = true;
        if (Velmo_GameManager* manager = Velmo_GameManager::Instance.Get())
            manager->LevelCompleted();
        return;
    }
    // No item from an earlier point may stay usable.
    for (const Ref<SceneObject>& item : interactable_ItemsList)
        if (item) item->tag = "Untagged";
    // Has to follow the loop above, which would otherwise wipe the new item's "Usable" tag.
    AssignTagto_Item();
    // Hiding all markers must come before showing the new one, or the new one would be hidden as
    // well.
    FootStepDiable_Method();
    ShowFootStep();
    WriteInstruction();
    // Last, because the item, marker and instruction above are all looked up with the index of the
    // point being opened.
    arrayIndex += 1;
}
