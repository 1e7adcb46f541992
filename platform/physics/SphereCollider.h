#pragma once
// A sphere of `radius` around `center`, scaled by its object's largest scale.

#include "platform/physics/Collider.h"

template <typename T>
class TypeBuilder;

class SphereCollider : public Collider {
public:
    ColliderValue<float> radius = 0.5f;

    Bounds WorldBounds() const override;
    float RaycastDistance(const Ray& ray, float maxDistance, Vector3& normal) const override;
    Vector3 PushOut(Vector3 bodyCenter, float radius, float bottom, float top) const override;
    float WorldRadius() const;

    static void Reflect(TypeBuilder<SphereCollider>& t);
};
