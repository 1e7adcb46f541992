#pragma once
// The physics world: the enabled colliders, ray casts and trigger-entry
// events. Enough for a player walking through furnished rooms and aiming at
// things; there is no simulation of falling or bouncing bodies.
//
// Trigger events: when a trigger collider and another collider start to
// overlap and one of the two objects carries a Rigidbody (or is the walking
// body of the player), every component of each object gets OnTriggerEnter with
// the other collider. Overlaps are checked once a frame, before Update.

#include <optional>
#include <utility>
#include <vector>

#include "platform/core/Math.h"
#include "platform/physics/Collider.h"
#include "platform/physics/ColliderGrid.h"
#include "platform/scene/Engine.h"

struct RaycastHit {
    Collider* collider = nullptr;
    Vector3 point;
    Vector3 normal;
    float distance = 0.0f;
};

class Physics final : public EngineService {
public:
    // Layer 2 is the one that ray casts skip by default.
    static constexpr int kIgnoreRaycastLayer = 2;
    static constexpr unsigned kDefaultRaycastLayers = ~(1u << kIgnoreRaycastLayer);

    explicit Physics(Engine& engine);
    ~Physics() override;
    static Physics& Current();

    // Colliders of `ignore` and of everything under it are passed through (the
    // caster's own body).
    std::optional<RaycastHit> Raycast(Vector3 origin, Vector3 direction, float maxDistance,
                                      unsigned layerMask = kDefaultRaycastLayers,
                                      const SceneObject* ignore = nullptr,
                                      bool hitTriggers = true) const;

    void Add(Collider& c);
    void Remove(Collider& c);
    const std::vector<Collider*>& Colliders() const;
    // The world bounds of Colliders()[i], as WorldBounds() gives them, kept
    // until the collider's transform or authored values change.
    const Bounds& KeptBounds(size_t i) const;
    // The solid colliders, in order, whose PushOut of a walking body (a
    // vertical cylinder) can be other than zero; the others are passed over
    // on their kept bounds. Valid until the next call.
    const std::vector<Collider*>& SolidsNear(Vector3 bodyCenter, float radius, float bottom,
                                             float top) const;

    // Marks an object as a walking body for trigger events (the player).
    void SetCharacterBody(Collider* body) {
        characterBody = body;
        bodiesChanged = true;
    }
    // A rigid body came or went: which colliders move is worked out again.
    void BodiesChanged() { bodiesChanged = true; }

    // A trigger check with nothing moved, come or gone since the last one
    // finds the same pairs touching and none new, so it ends at once.
    void CheckTriggers();

private:
    bool IsMoving(const Collider& c) const;
    Engine& engine;
    int hook = 0;
    // Removal leaves a null here, closed by CloseHoles() before anything reads the lists.
    mutable std::vector<Collider*> colliders;
    mutable size_t holes = 0;
    void CloseHoles() const;
    // Beside `colliders`, one for one: their world bounds and kinds, kept
    // until the collider's transform goes stale (it tells us) or any
    // collider's authored values are written (`colliderValueWrites`). A ray
    // cast or a push-out asks about every collider, and most are furniture
    // that never moves; working each out again was most of it.
    struct Kept {
        Bounds bounds;
        // The bounds widened a little for the ray casts' quick test, per axis.
        float rayLo[3] = {0, 0, 0}, rayHi[3] = {0, 0, 0};
        bool moved = true;         // on `movedSlots`, to be worked out again
        bool pushesWithin = true;  // PushesOnlyWithinBounds()
        bool trigger = false;      // isTrigger
        bool moving = false;       // for the trigger check, set and cleared there
    };
    mutable std::vector<Kept> kept;
    mutable std::vector<size_t> movedSlots;
    mutable uint64_t valueWritesSeen = 0;
    // Counts the colliders that joined, left or moved; the trigger check
    // notes the count it saw.
    mutable uint64_t changes = 0;
    uint64_t changesChecked = ~uint64_t{0};
    // The kept bounds by place: ray casts, push-outs and the trigger check
    // ask it for the colliders near them instead of going through them all.
    // Made again at the next question when slots were renumbered.
    mutable ColliderGrid grid;
    mutable bool gridStale = false;
    mutable std::vector<uint32_t> candidates;
    mutable std::vector<Collider*> solidsNear;
    friend class Collider;  // a collider marks its own slot when its transform moves
    void Unlink(Collider& c);
    void MarkMoved(size_t slot) const;
    void RefreshAll() const;
    // Instance ids of the (trigger, other) pairs overlapping at the last
    // check, sorted; the next check's list is made in `touchingNow`.
    std::vector<std::pair<uint64_t, uint64_t>> touching, touchingNow;
    // Kept between checks so a frame's check makes no allocations.
    std::vector<size_t> movers;
    std::vector<uint32_t> nearSlots;
    std::vector<std::pair<size_t, size_t>> pairs;  // (trigger, other) slots
    // The pairs that began to touch, for their handlers; taken out while they
    // run, so a check inside a handler makes its own.
    std::vector<std::pair<Ref<Collider>, Ref<Collider>>> enteredKept;
    Ref<Collider> characterBody;
    // Which colliders move, kept between frames: finding out walks each
    // collider's parents for a Rigidbody, too slow to do every frame.
    std::vector<Ref<Collider>> movingColliders;
    bool bodiesChanged = true;
    uint64_t sceneLoadsSeen = 0;
};
