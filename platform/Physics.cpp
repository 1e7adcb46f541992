#include "platform/Physics.h"

#include <algorithm>
#include <cmath>

#include "platform/Collider.h"
#include "platform/Rigidbody.h"
#include "platform/SceneObject.h"

namespace {

// A ray made ready for quick tests against many boxes: the divisions are
// made once per ray instead of once per box.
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
    // shape's own. The box is widened a little so that rounding never turns
    // away a ray that the exact test would let touch the shape's surface.
    bool MayHit(const Bounds& b, float limit) const {
        constexpr float kMargin = 1e-3f;
        const float lo[3] = {b.min.x - kMargin, b.min.y - kMargin, b.min.z - kMargin};
        const float hi[3] = {b.max.x + kMargin, b.max.y + kMargin, b.max.z + kMargin};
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
    for (Collider* c : colliders) Unlink(*c);
}

Physics& Physics::Current() {
    return Engine::Current().Service<Physics>();
}

void Physics::Add(Collider& c) {
    if (c.world == this) return;
    if (c.world) c.world->Remove(c);
    c.world = this;
    c.slot = colliders.size();
    colliders.push_back(&c);
    Kept k;
    k.shape = c.Shape();
    kept.push_back(k);
    Transform& t = c.GetTransform();
    c.nextOnTransform = t.colliders;
    t.colliders = &c;
}

void Physics::Remove(Collider& c) {
    if (c.world != this) return;
    const size_t at = c.slot;
    colliders.erase(colliders.begin() + static_cast<std::ptrdiff_t>(at));
    kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(at));
    for (size_t i = at; i < colliders.size(); ++i) colliders[i]->slot = i;
    Unlink(c);
}

void Physics::Unlink(Collider& c) {
    Collider** link = &c.GetTransform().colliders;
    while (*link && *link != &c) link = &(*link)->nextOnTransform;
    if (*link) *link = c.nextOnTransform;
    c.nextOnTransform = nullptr;
    c.world = nullptr;
}

void Physics::TransformMoved(Collider& first) {
    for (Collider* c = &first; c; c = c->nextOnTransform) c->world->kept[c->slot].moved = true;
}

const Bounds& Physics::KeptBounds(size_t i) const {
    Kept& k = kept[i];
    bool fresh = !k.moved;
    for (int j = 0; j < 2 && fresh; ++j) {
        if (k.shape.vectors[j] && !(*k.shape.vectors[j] == k.vectors[j])) fresh = false;
        if (k.shape.scalars[j] && !(*k.shape.scalars[j] == k.scalars[j])) fresh = false;
    }
    if (fresh) return k.bounds;
    for (int j = 0; j < 2; ++j) {
        if (k.shape.vectors[j]) k.vectors[j] = *k.shape.vectors[j];
        if (k.shape.scalars[j]) k.scalars[j] = *k.shape.scalars[j];
    }
    // Asking makes the transform up to date, so its next change is told again.
    k.bounds = colliders[i]->WorldBounds();
    k.moved = false;
    return k.bounds;
}

std::optional<RaycastHit> Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance,
                                           unsigned layerMask, const SceneObject* ignore,
                                           bool hitTriggers) const {
    const Vector3 dir = direction.Normalized();
    if (dir.SqrMagnitude() < 0.5f || maxDistance <= 0.0f) return std::nullopt;
    const Ray ray{origin, dir};
    const RayForBoxes quick(ray);
    std::optional<RaycastHit> best;
    for (size_t i = 0; i < colliders.size(); ++i) {
        // The kept bounds first: most colliders are turned away there
        // without a look at the collider or its object.
        const float limit = best ? best->distance : maxDistance;
        if (!quick.MayHit(KeptBounds(i), limit)) continue;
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
        best = RaycastHit{c, origin + dir * t, normal, t};
    }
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
    // (the player, a few bodies), so each trigger is tried against the movers
    // only, with every box computed once a frame. No handler runs until every
    // pair is known, so the colliders stay as they are until then; the
    // handlers get weak handles, as one may enable, disable or destroy colliders.
    if (sceneLoadsSeen != engine.SceneLoadCount()) {
        sceneLoadsSeen = engine.SceneLoadCount();
        bodiesChanged = true;  // objects may have moved under other parents
    }
    if (bodiesChanged) {
        bodiesChanged = false;
        movingColliders.clear();
        for (Collider* c : colliders)
            if (IsMoving(*c)) movingColliders.emplace_back(c);
    }
    entries.clear();
    movers.clear();
    for (Collider* c : colliders) {
        bool moving = false;
        for (const Ref<Collider>& m : movingColliders) moving = moving || m.Get() == c;
        if (moving) movers.push_back(entries.size());
        entries.push_back({c, (moving || c->isTrigger) ? c->WorldBounds() : Bounds{}, moving});
    }
    touchingNow.clear();
    std::vector<std::pair<Ref<Collider>, Ref<Collider>>> entered;
    auto consider = [&](const TriggerEntry& t, TriggerEntry& o) {
        Collider* trigger = t.collider;
        Collider* other = o.collider;
        if (other == trigger || &other->Owner() == &trigger->Owner()) return;
        if (other->isTrigger) {
            if (!o.moving) return;  // a still trigger's own pass covers the pair
            if (t.moving && other->InstanceId() < trigger->InstanceId())
                return;  // two movers: once
        }
        if (!o.moving && !other->isTrigger) o.bounds = other->WorldBounds();
        if (!t.bounds.Intersects(o.bounds)) return;
        const auto key = std::make_pair(trigger->InstanceId(), other->InstanceId());
        touchingNow.push_back(key);  // each ordered pair comes up once a frame
        if (!std::binary_search(touching.begin(), touching.end(), key))
            entered.emplace_back(trigger, other);
    };
    for (TriggerEntry& t : entries) {
        if (!t.collider->isTrigger) continue;
        if (t.moving) {
            for (TriggerEntry& o : entries) consider(t, o);
        } else {
            for (size_t m : movers) consider(t, entries[m]);
        }
    }
    std::sort(touchingNow.begin(), touchingNow.end());
    touching.swap(touchingNow);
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
}
