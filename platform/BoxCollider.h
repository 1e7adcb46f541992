#pragma once
// An oriented box: `size` in local units around `center`, turned and scaled with its object.

#include "platform/Collider.h"

template <typename T>
class TypeBuilder;

class BoxCollider : public Collider {
public:
    Vector3 size = Vector3::One();

    Bounds WorldBounds() const override;
    float RaycastDistance(const Ray& ray, float maxDistance, Vector3& normal) const override;
    Vector3 PushOut(Vector3 bodyCenter, float radius, float bottom, float top) const override;
    Vector3 WorldHalfExtents() const;

    static void Reflect(TypeBuilder<BoxCollider>& t);
};
