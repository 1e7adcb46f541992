/*
 * Answers what physics asks of a sphere: its bounds, a ray's hit distance and the push that frees
 * a walking body. Each answer starts from the same world centre and radius, so they agree at any
 * scale.
 */
#include "platform/physics/SphereCollider.h"

#include <cmath>

#include "platform/physics/ColliderValueCodec.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/TypeBuilder.h"

VELMO_REGISTER_COMPONENT(SphereCollider);

void SphereCollider::Reflect(TypeBuilder<SphereCollider>& t) {
    t.Field("center", &SphereCollider::center)
        .Field("isTrigger", &SphereCollider::isTrigger)
        .Field("radius", &SphereCollider::radius);
}

float SphereCollider::WorldRadius() const {
    const Vector3 s = GetTransform().LossyScale();
    // Absolute values keep a mirrored object's radius positive: radius 0.5 at scale (1, -2, 1)
    // gives 1.
    return radius * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
}

Bounds SphereCollider::WorldBounds() const {
    const Vector3 c = WorldCenter();
    const float r = WorldRadius();
    return {c - Vector3(r, r, r), c + Vector3(r, r, r)};
}

// Shared by the capsule's end caps.
float RaySphere(const Ray& ray, Vector3 c, float r, float maxDistance, Vector3& normal) {
    const Vector3 oc = ray.origin - c;
    const float b = Vector3::Dot(oc, ray.direction);
    // The ray's direction must have unit length. From 5 in front of a sphere of radius 1, b = -5,
    // cc = 24 and disc = 1, so t = 4.
    const float cc = oc.SqrMagnitude() - r * r;
    if (cc <= 0.0f) {  // starts inside
        normal = -ray.direction;
        return 0.0f;
    }
    const float disc = b * b - cc;
    if (disc < 0.0f) return -1.0f;
    const float t = -b - std::sqrt(disc);
    if (t < 0.0f || t > maxDistance) return -1.0f;
    normal = (ray.origin + ray.direction * t - c).Normalized();
    return t;
}

float SphereCollider::RaycastDistance(const Ray& ray, float maxDistance, Vector3& normal) const {
    return RaySphere(ray, WorldCenter(), WorldRadius(), maxDistance, normal);
}

Vector3 SphereCollider::PushOut(Vector3 body, float bodyRadius, float bottom, float top) const {
    const Vector3 c = WorldCenter();
    const float r = WorldRadius();
    if (top <= c.y - r || bottom >= c.y + r) return {};
    Vector3 d{body.x - c.x, 0, body.z - c.z};
    const float dist = d.Magnitude();
    // The full radius counts at every height, as for an upright cylinder.
    const float need = r + bodyRadius;
    if (dist >= need) return {};
    // On the axis there is no direction to push along, and dividing by dist would blow up, so +X
    // is chosen.
    if (dist < 1e-5f) return {need, 0, 0};
    return d * ((need - dist) / dist);
}
