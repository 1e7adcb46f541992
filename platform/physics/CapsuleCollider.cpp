/*
 * Answers the physics questions about a capsule by reducing it to a line segment with a radius.
 * Segment and WorldRadius work out that form from the transform on each call, and both the bounds
 * and the ray test are built on it. PushOut needs less: it takes the height range from the bounds
 * and treats the shape as a vertical cylinder around its centre.
 */
#include "platform/physics/CapsuleCollider.h"

#include <cmath>

#include "platform/physics/ColliderValueCodec.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/TypeBuilder.h"

VELMO_REGISTER_COMPONENT(CapsuleCollider);

float RaySphere(const Ray& ray, Vector3 c, float r, float maxDistance, Vector3& normal);

void CapsuleCollider::Reflect(TypeBuilder<CapsuleCollider>& t) {
    t.Field("center", &CapsuleCollider::center)
        .Field("isTrigger", &CapsuleCollider::isTrigger)
        .Field("radius", &CapsuleCollider::radius)
        .Field("height", &CapsuleCollider::height);
}

// The wider of the x and z scales decides, so radius 0.5 under scale (2, 1, 3) gives 1.5.
float CapsuleCollider::WorldRadius() const {
    const Vector3 s = GetTransform().LossyScale();
    return radius * std::max(std::fabs(s.x), std::fabs(s.z));
}

void CapsuleCollider::Segment(Vector3& a, Vector3& b) const {
    const float r = WorldRadius();
    // Height 2 with radius 0.5 at scale 1 leaves 0.5 each way. A height below the diameter is held
    // at 0, so both ends meet and the shape is a sphere.
    const float half = std::max(0.0f, height * std::fabs(GetTransform().LossyScale().y) * 0.5f - r);
    const Vector3 c = WorldCenter();
    const Vector3 up = GetTransform().Up();
    a = c - up * half;
    b = c + up * half;
}

Bounds CapsuleCollider::WorldBounds() const {
    Vector3 a, b;
    Segment(a, b);
    const float r = WorldRadius();
    const Vector3 e{r, r, r};
    return {Vector3(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)) - e,
            Vector3(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)) + e};
}

float CapsuleCollider::RaycastDistance(const Ray& ray, float maxDistance, Vector3& normal) const {
    Vector3 a, b;
    Segment(a, b);
    const float r = WorldRadius();
    float best = -1.0f;
    Vector3 n;
    // The side: a ray against the infinite cylinder, kept where it lies between the caps.
    const Vector3 axis = b - a;
    const float len2 = axis.SqrMagnitude();
    // A sphere has no side and no axis to divide by; the caps alone answer then.
    if (len2 > 1e-10f) {
        const Vector3 ao = ray.origin - a;
        const Vector3 axn = axis / std::sqrt(len2);
        // Without their parts along the axis, ray and cylinder become a line and a circle, solved
        // as a quadratic in t.
        const Vector3 dPerp = ray.direction - axn * Vector3::Dot(ray.direction, axn);
        const Vector3 oPerp = ao - axn * Vector3::Dot(ao, axn);
        const float qa = dPerp.SqrMagnitude();
        const float qb = 2.0f * Vector3::Dot(dPerp, oPerp);
        const float qc = oPerp.SqrMagnitude() - r * r;
        const float disc = qb * qb - 4 * qa * qc;
        if (qa > 1e-10f && disc >= 0.0f) {
            // The smaller root is where the ray enters; it is negative, and refused below, when
            // the ray starts inside the cylinder.
            const float t = (-qb - std::sqrt(disc)) / (2 * qa);
            const Vector3 p = ray.origin + ray.direction * t;
            const float along = Vector3::Dot(p - a, axn);
            if (t >= 0.0f && t <= maxDistance && along >= 0.0f && along * along <= len2) {
                best = t;
                n = (p - (a + axn * along)).Normalized();
            }
        }
    }
    for (const Vector3& cap : {a, b}) {
        Vector3 capNormal;
        const float t = RaySphere(ray, cap, r, maxDistance, capNormal);
        if (t >= 0.0f && (best < 0.0f || t < best)) {
            best = t;
            n = capNormal;
        }
    }
    // On a miss the caller's normal stays untouched.
    if (best >= 0.0f) normal = n;
    return best;
}

Vector3 CapsuleCollider::PushOut(Vector3 body, float bodyRadius, float bottom, float top) const {
    const Bounds bb = WorldBounds();
    if (top <= bb.min.y || bottom >= bb.max.y) return {};
    const Vector3 c = WorldCenter();
    Vector3 d{body.x - c.x, 0, body.z - c.z};
    const float dist = d.Magnitude();
    const float need = WorldRadius() + bodyRadius;
    if (dist >= need) return {};
    // On the axis there is no direction to push in and dist cannot divide, so +x is taken.
    if (dist < 1e-5f) return {need, 0, 0};
    // With need 0.8 and dist 0.6, d is scaled by a third: a push of 0.2.
    return d * ((need - dist) / dist);
}
