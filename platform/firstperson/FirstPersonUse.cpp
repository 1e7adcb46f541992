#include "platform/firstperson/FirstPersonUse.h"

#include <cmath>

#include "platform/core/Reflection.h"
#include "platform/firstperson/FirstPersonInput.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/scene/LoadContext.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/TypeBuilder.h"

VELMO_REGISTER_COMPONENT(FirstPersonUse);

namespace {
// A hit this close short of the point aimed at is the item's own surface.
constexpr float kSurfaceSlack = 0.05f;
// Steps along the axis at which an item's box is looked at for its point nearest the axis.
constexpr int kCuts = 8;

bool Within(const SceneObject* o, const SceneObject& root) {
    for (; o; o = o->Parent())
        if (o == &root) return true;
    return false;
}

Vector3 Clamp(Vector3 p, const Bounds& b) {
    return {Mathf::Clamp(p.x, b.min.x, b.max.x), Mathf::Clamp(p.y, b.min.y, b.max.y),
            Mathf::Clamp(p.z, b.min.z, b.max.z)};
}
}  // namespace

void FirstPersonUse::Reflect(TypeBuilder<FirstPersonUse>& t) {
    t.Field("view", &FirstPersonUse::view)
        .Field("reach", &FirstPersonUse::reach)
        .Field("usableTag", &FirstPersonUse::usableTag)
        .Field("aimConeDegrees", &FirstPersonUse::aimConeDegrees)
        .Op("Use", &FirstPersonUse::Use);
}

void FirstPersonUse::Update() {
    const FirstPersonInput* input = GetComponent<FirstPersonInput>();
    // The order matters: Use runs only on a press, and only a failed one counts as missed. Direct
    // calls to Use never change the count.
    if (input && input->UsePressed() && !Use()) ++missedUses;
}

SceneObject* FirstPersonUse::Aimed() const {
    const Transform& from = view ? view->transform : GetTransform();
    const auto hit = Physics::Current().Raycast(from.Position(), from.Forward(), reach,
                                                Physics::kDefaultRaycastLayers, &Owner());
    return hit ? &hit->collider->Owner() : nullptr;
}

SceneObject* FirstPersonUse::InCone() const {
    if (!(aimConeDegrees > 0.0f)) return nullptr;
    const Transform& from = view ? view->transform : GetTransform();
    const Vector3 eye = from.Position();
    const Vector3 axis = from.Forward();
    const float cosCone = std::cos(std::fmin(aimConeDegrees, 89.0f) * Mathf::Deg2Rad);
    const Physics& physics = Physics::Current();
    const std::vector<Collider*>& colliders = physics.Colliders();
    SceneObject* best = nullptr;
    float bestCos = cosCone;
    for (size_t i = 0; i < colliders.size(); ++i) {
        const Collider* c = colliders[i];
        SceneObject& o = c->Owner();
        if (!o.CompareTag(usableTag) || !c->IsActiveAndEnabled()) continue;
        if (o.layer < 0 || o.layer > 31 || !(Physics::kDefaultRaycastLayers & (1u << o.layer)))
            continue;
        if (Within(&o, Owner())) continue;
        // The point of its box that looks nearest the axis: the box cut at steps along the
        // axis, each cut's point nearest the axis, the one at the smallest angle kept.
        const Bounds& box = physics.KeptBounds(i);
        float near = INFINITY, far = -INFINITY;
        for (int k = 0; k < 8; ++k) {
            const Vector3 corner{k & 1 ? box.max.x : box.min.x, k & 2 ? box.max.y : box.min.y,
                                 k & 4 ? box.max.z : box.min.z};
            const float t = Vector3::Dot(corner - eye, axis);
            near = std::fmin(near, t);
            far = std::fmax(far, t);
        }
        if (far <= 0.0f) continue;  // behind the eye
        near = std::fmax(near, 0.0f);
        Vector3 to;
        float distance = 0.0f, cosAngle = -1.0f;
        for (int step = 0; step <= kCuts; ++step) {
            const float t = near + (far - near) * static_cast<float>(step) / kCuts;
            const Vector3 v = Clamp(eye + axis * t, box) - eye;
            const float d = v.Magnitude();
            if (d < 1e-4f) continue;
            if (const float cosHere = Vector3::Dot(v, axis) / d; cosHere > cosAngle) {
                cosAngle = cosHere;
                to = v;
                distance = d;
            }
        }
        // Within reach where the box comes nearest.
        if (distance < 1e-4f || (Clamp(eye, box) - eye).Magnitude() > reach) continue;
        if (cosAngle <= bestCos) continue;
        // In sight: the first thing on the way there is the item itself, or nothing short of it.
        const auto hit = physics.Raycast(eye, to * (1.0f / distance), distance + kSurfaceSlack,
                                         Physics::kDefaultRaycastLayers, &Owner());
        if (hit && hit->distance < distance - kSurfaceSlack && !Within(&hit->collider->Owner(), o))
            continue;
        best = &o;
        bestCos = cosAngle;
    }
    return best;
}

SceneObject* FirstPersonUse::Target() const {
    SceneObject* o = Aimed();
    if (o && o->CompareTag(usableTag)) return o;
    return InCone();
}

bool FirstPersonUse::AimsAtUsable() const {
    return Target() != nullptr;
}

bool FirstPersonUse::Use() {
    SceneObject* o = Target();
    if (!o) return false;
    o->SendMessage("PickUpItem", Value(Ref<Object>(&Owner())));
    return true;
}

void FirstPersonUse::Validate(LoadContext& ctx, const std::string& jsonPath) const {
    if (aimConeDegrees < 0.0f || aimConeDegrees > 45.0f)
        ctx.Error(jsonPath + "/fields/aimConeDegrees", "expected an angle in 0..45 degrees");
}
