#include "platform/Physics.h"

#include <algorithm>

#include "platform/Collider.h"
#include "platform/Rigidbody.h"
#include "platform/SceneObject.h"

Physics::Physics(Engine& e) : engine(e) {
    hook = engine.AddFrameHook(FramePhase::Physics, [this] { CheckTriggers(); });
}

Physics::~Physics() {
    engine.RemoveFrameHook(hook);
}

Physics& Physics::Current() {
    return Engine::Current().Service<Physics>();
}

void Physics::Add(Collider& c) {
    if (std::find(colliders.begin(), colliders.end(), &c) == colliders.end())
        colliders.push_back(&c);
}

void Physics::Remove(Collider& c) {
    std::erase(colliders, &c);
}

std::optional<RaycastHit> Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance,
                                           unsigned layerMask, const SceneObject* ignore,
                                           bool hitTriggers) const {
    const Vector3 dir = direction.Normalized();
    if (dir.SqrMagnitude() < 0.5f || maxDistance <= 0.0f) return std::nullopt;
    const Ray ray{origin, dir};
    std::optional<RaycastHit> best;
    for (Collider* c : colliders) {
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
        const float limit = best ? best->distance : maxDistance;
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
    // Snapshots: a trigger handler may enable, disable or destroy colliders.
    std::vector<Ref<Collider>> all(colliders.begin(), colliders.end());
    std::set<std::pair<uint64_t, uint64_t>> now;
    std::vector<std::pair<Ref<Collider>, Ref<Collider>>> entered;
    for (const Ref<Collider>& tr : all) {
        Collider* trigger = tr.Get();
        if (!trigger || !trigger->isTrigger) continue;
        const Bounds tb = trigger->WorldBounds();
        for (const Ref<Collider>& other : all) {
            Collider* o = other.Get();
            if (!o || o == trigger || &o->Owner() == &trigger->Owner()) continue;
            if (o->isTrigger && o->InstanceId() < trigger->InstanceId())
                continue;  // each trigger pair once
            if (!IsMoving(*trigger) && !IsMoving(*o)) continue;
            if (!tb.Intersects(o->WorldBounds())) continue;
            const auto key = std::make_pair(trigger->InstanceId(), o->InstanceId());
            now.insert(key);
            if (!touching.count(key)) entered.emplace_back(tr, other);
        }
    }
    touching = std::move(now);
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
