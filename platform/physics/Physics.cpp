#include "platform/physics/Physics.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/Collider.h"
#include "platform/physics/ColliderGrid.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/SceneObject.h"

namespace {

// A ray made ready for quick tests against many boxes: the divisions are
// made once per ray instead of once per box.
constexpr float kMargin = 1e-3f;

struct RayForBoxes {
    float origin[3];
    float inverse[3];  // 1 / direction, per axis
    bool parallel[3];  // direction too small to divide by on that axis

    explicit RayForBoxes(const Ray& ray) {
        const float o[3] = {ray.origin.x, ray.origin.y, ray.origin.z};
        const float d[3] = {ray.direction.x, ray.direction.y, ray.direction.z};
        for (int i = 0; i < 3; ++i) {
            origin[i] = o[i];
            parallel[i] = std::fabs(d[i]) < 1e-8f;
            inverse[i] = parallel[i] ? 0.0f : 1.0f / d[i];
        }
    }

    // Whether the ray can meet the box within `limit`: the quick test before a
    // shape's own. The box is widened a little (`lo`, `hi`: the kept bounds
    // less and plus kMargin) so that rounding never turns away a ray that the
    // exact test would let touch the shape's surface.
    bool MayHit(const float (&lo)[3], const float (&hi)[3], float limit) const {
        float tMin = 0.0f, tMax = limit + kMargin;
        for (int i = 0; i < 3; ++i) {
            if (parallel[i]) {
                if (origin[i] < lo[i] || origin[i] > hi[i]) return false;
                continue;
            }
            const float t1 = (lo[i] - origin[i]) * inverse[i];
            const float t2 = (hi[i] - origin[i]) * inverse[i];
            tMin = std::max(tMin, std::min(t1, t2));
            tMax = std::min(tMax, std::max(t1, t2));
        }
        return tMin <= tMax;
    }
};

}  // namespace

Physics::Physics(Engine& e) : engine(e) {
    hook = engine.AddFrameHook(FramePhase::Physics, [this] { CheckTriggers(); });
}

Physics::~Physics() {
    engine.RemoveFrameHook(hook);
    for (Collider* c : colliders)
        if (c) Unlink(*c);
}

Physics& Physics::Current() {
    return Engine::Current().Service<Physics>();
}

void Physics::Add(Collider& c) {
    if (c.world == this) return;
    if (c.world) c.world->Remove(c);
    c.world = this;
    ++changes;
    c.slot = colliders.size();
    colliders.push_back(&c);
    kept.push_back(Kept{});
    movedSlots.push_back(c.slot);
    c.GetTransform().AddWatcher(c);
}

void Physics::Remove(Collider& c) {
    if (c.world != this) return;
    // A hole, closed by the next look at the world: a scene's teardown removes every collider
    // one by one, and closing each gap at once shifted all later slots each time.
    colliders[c.slot] = nullptr;
    ++holes;
    ++changes;
    Unlink(c);
}

void Physics::CloseHoles() const {
    if (holes == 0) return;
    // The colliders that stay keep their order (ray casts try them in it), and what is kept of
    // each moves along with it.
    size_t to = 0;
    for (size_t from = 0; from < colliders.size(); ++from) {
        if (!colliders[from]) continue;
        if (to != from) {
            colliders[to] = colliders[from];
            kept[to] = kept[from];
        }
        colliders[to]->slot = to;
        ++to;
    }
    colliders.resize(to);
    kept.resize(to);
    movedSlots.clear();
    for (size_t i = 0; i < to; ++i)
        if (kept[i].moved) movedSlots.push_back(i);
    holes = 0;
    // The slots were renumbered: the index is made again from the kept bounds.
    gridStale = true;
}

void Physics::Unlink(Collider& c) {
    c.GetTransform().RemoveWatcher(c);
    c.world = nullptr;
}

void Physics::MarkMoved(size_t slot) const {
    if (kept[slot].moved) return;
    kept[slot].moved = true;
    ++changes;
    movedSlots.push_back(slot);
}

const std::vector<Collider*>& Physics::Colliders() const {
    CloseHoles();
    return colliders;
}

void Physics::RefreshAll() const {
    CloseHoles();
    const uint64_t writes = colliderValueWrites.load(std::memory_order_relaxed);
    if (writes != valueWritesSeen) {
        valueWritesSeen = writes;
        for (size_t i = 0; i < kept.size(); ++i) MarkMoved(i);
    }
    for (size_t m = 0; m < movedSlots.size(); ++m) {
        const size_t i = movedSlots[m];
        const Bounds b = colliders[i]->WorldBounds();
        // The transform up to date (whatever the shape asked), so that its
        // next change marks the slot: a stale transform does not tell again.
        colliders[i]->GetTransform().WorldVersion();
        kept[i].bounds = b;
        kept[i].rayLo[0] = b.min.x - kMargin, kept[i].rayLo[1] = b.min.y - kMargin,
        kept[i].rayLo[2] = b.min.z - kMargin;
        kept[i].rayHi[0] = b.max.x + kMargin, kept[i].rayHi[1] = b.max.y + kMargin,
        kept[i].rayHi[2] = b.max.z + kMargin;
        kept[i].moved = false;
        kept[i].pushesWithin = colliders[i]->PushesOnlyWithinBounds();
        kept[i].trigger = colliders[i]->isTrigger;
        // A push-out that may reach past the bounds is asked wherever the body is.
        if (!gridStale) grid.Set(static_cast<uint32_t>(i), b, !kept[i].pushesWithin);
    }
    movedSlots.clear();
    if (gridStale) {
        gridStale = false;
        grid.Clear();
        for (size_t i = 0; i < kept.size(); ++i)
            grid.Set(static_cast<uint32_t>(i), kept[i].bounds, !kept[i].pushesWithin);
    }
}

const Bounds& Physics::KeptBounds(size_t i) const {
    RefreshAll();
    return kept[i].bounds;
}

const std::vector<Collider*>& Physics::SolidsNear(Vector3 body, float radius, float bottom,
                                                  float top) const {
    RefreshAll();
    solidsNear.clear();
    // The shapes' own first tests, on the same bounds: above or below the
    // body, or clear of it sideways (by the box's own margin).
    const float reach = radius + 1e-4f;
    candidates.clear();
    grid.Near(body.x - reach, body.z - reach, body.x + reach, body.z + reach, candidates);
    std::sort(candidates.begin(), candidates.end());  // the world's order, as the pushes add up
    for (const uint32_t i : candidates) {
        const Kept& k = kept[i];
        const Bounds& b = k.bounds;
        if (top <= b.min.y || bottom >= b.max.y) continue;
        if (k.pushesWithin && (body.x <= b.min.x - reach || body.x >= b.max.x + reach ||
                               body.z <= b.min.z - reach || body.z >= b.max.z + reach))
            continue;
        if (k.trigger) continue;
        solidsNear.push_back(colliders[i]);
    }
    return solidsNear;
}

std::optional<RaycastHit> Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance,
                                           unsigned layerMask, const SceneObject* ignore,
                                           bool hitTriggers) const {
    const Vector3 dir = direction.Normalized();
    if (dir.SqrMagnitude() < 0.5f || maxDistance <= 0.0f) return std::nullopt;
    const Ray ray{origin, dir};
    const RayForBoxes quick(ray);
    // The cells along the ray, nearest first. Within them the colliders are
    // asked in any order, so the answer is made the one of a pass over every
    // collider in order: the nearest contact, the later slot of two at one
    // distance. Past a cell that holds a contact nothing nearer is left.
    RefreshAll();
    std::optional<RaycastHit> best;
    uint32_t bestSlot = 0;
    grid.AlongRay(
        origin, dir, maxDistance + kMargin, [&](const std::vector<uint32_t>& slots, float tExit) {
            for (const uint32_t i : slots) {
                const float limit = best ? best->distance : maxDistance;
                if (!quick.MayHit(kept[i].rayLo, kept[i].rayHi, limit)) continue;
                Collider* c = colliders[i];
                const int layer = c->Owner().layer;
                if (layer < 0 || layer > 31 || !(layerMask & (1u << layer))) continue;
                if (!hitTriggers && c->isTrigger) continue;
                if (ignore) {
                    bool inside = false;
                    for (const SceneObject* o = &c->Owner(); o && !inside; o = o->Parent())
                        inside = o == ignore;
                    if (inside) continue;
                }
                Vector3 normal;
                const float t = c->RaycastDistance(ray, limit, normal);
                if (t < 0.0f || t > limit) continue;
                if (best && t == best->distance && i < bestSlot) continue;
                best = RaycastHit{c, origin + dir * t, normal, t};
                bestSlot = i;
            }
            return !(best && best->distance < tExit);
        });
    return best;
}

bool Physics::IsMoving(const Collider& c) const {
    if (&c == characterBody.Get()) return true;
    for (SceneObject* o = &c.Owner(); o; o = o->Parent())
        if (o->GetComponent<Rigidbody>()) return true;
    return false;
}

void Physics::CheckTriggers() {
    // Only pairs with a moving side can start to touch, and movers are few
    // (the player, a few bodies), so only what is near a mover is tried, on
    // the kept boxes. No handler runs until every
    // pair is known, so the colliders stay as they are until then; the
    // handlers get weak handles, as one may enable, disable or destroy colliders.
    if (sceneLoadsSeen != engine.SceneLoadCount()) {
        sceneLoadsSeen = engine.SceneLoadCount();
        bodiesChanged = true;  // objects may have moved under other parents
    }
    if (!bodiesChanged && changes == changesChecked &&
        colliderValueWrites.load(std::memory_order_relaxed) == valueWritesSeen)
        return;  // the same pairs touch as at the last check, and none is new
    CloseHoles();
    if (bodiesChanged) {
        bodiesChanged = false;
        movingColliders.clear();
        for (Collider* c : colliders)
            if (IsMoving(*c)) movingColliders.emplace_back(c);
    }
    RefreshAll();
    movers.clear();
    for (const Ref<Collider>& m : movingColliders)
        if (Collider* c = m.Get(); c && c->world == this) movers.push_back(c->slot);
    std::sort(movers.begin(), movers.end());
    movers.erase(std::unique(movers.begin(), movers.end()), movers.end());
    for (size_t m : movers) kept[m].moving = true;
    touchingNow.clear();
    std::vector<std::pair<Ref<Collider>, Ref<Collider>>> entered = std::move(enteredKept);
    entered.clear();
    // The pairs whose kept boxes meet, found through the index: a moving
    // trigger against what is near it, a mover against the still triggers
    // near it. They are taken in order of (trigger, other) slots, the order
    // the events go out in.
    pairs.clear();
    const auto near = [&](size_t slot) {
        const Bounds& b = kept[slot].bounds;
        nearSlots.clear();
        grid.Near(b.min.x, b.min.z, b.max.x, b.max.z, nearSlots);
    };
    for (size_t m : movers) {
        near(m);
        for (const uint32_t o : nearSlots) {
            if (kept[m].trigger) pairs.emplace_back(m, o);
            if (kept[o].trigger && !kept[o].moving) pairs.emplace_back(o, m);
        }
    }
    std::sort(pairs.begin(), pairs.end());
    for (const auto& [t, o] : pairs) {
        if (o == t || !kept[t].bounds.Intersects(kept[o].bounds)) continue;
        Collider* trigger = colliders[t];
        Collider* other = colliders[o];
        if (&other->Owner() == &trigger->Owner()) continue;
        if (kept[o].trigger) {
            if (!kept[o].moving) continue;  // a still trigger's own pass covers the pair
            if (kept[t].moving && other->InstanceId() < trigger->InstanceId())
                continue;  // two movers: once
        }
        const auto key = std::make_pair(trigger->InstanceId(), other->InstanceId());
        touchingNow.push_back(key);  // each ordered pair comes up once a frame
        if (!std::binary_search(touching.begin(), touching.end(), key))
            entered.emplace_back(trigger, other);
    }
    for (size_t m : movers) kept[m].moving = false;
    std::sort(touchingNow.begin(), touchingNow.end());
    touching.swap(touchingNow);
    // What the handlers below move, enable or disable is new to the next check.
    changesChecked = changes;
    for (auto& [tr, other] : entered) {
        auto notify = [](Collider* at, Collider* with) {
            SceneObject& obj = at->Owner();
            if (!obj.ActiveInHierarchy()) return;
            for (size_t i = 0; i < obj.Components().size(); ++i) {
                Component& comp = *obj.Components()[i];
                if (comp.IsActiveAndEnabled()) comp.OnTriggerEnter(*with);
            }
        };
        if (tr && other) notify(tr.Get(), other.Get());
        if (tr && other) notify(other.Get(), tr.Get());
    }
    entered.clear();
    enteredKept = std::move(entered);
}
