#pragma once
// An upright capsule: `height` from end to end along the object's vertical
// axis, `radius` around it. The walking body of the player is one.

#include "platform/physics/Collider.h"

template <typename T>
class TypeBuilder;

class CapsuleCollider : public Collider {
public:
    ColliderValue<float> radius = 0.5f;
    ColliderValue<float> height = 2.0f;

    Bounds WorldBounds() const override;
    float RaycastDistance(const Ray& ray, float maxDistance, Vector3& normal) const override;
    Vector3 PushOut(Vector3 bodyCenter, float radius, float bottom, float top) const override;
    float WorldRadius() const;
    // The two centres of the end spheres, in world space.
    void Segment(Vector3& a, Vector3& b) const;

    static void Reflect(TypeBuilder<CapsuleCollider>& t);
};
