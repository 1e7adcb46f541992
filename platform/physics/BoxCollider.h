#pragma once
// An oriented box: `size` in local units around `center`, turned and scaled with its object.

#include <cstdint>

#include "platform/physics/Collider.h"

template <typename T>
class TypeBuilder;

class BoxCollider : public Collider {
public:
    ColliderValue<Vector3> size = Vector3::One();

    Bounds WorldBounds() const override;
    float RaycastDistance(const Ray& ray, float maxDistance, Vector3& normal) const override;
    Vector3 PushOut(Vector3 bodyCenter, float radius, float bottom, float top) const override;
    // A tilted box pushes in its own x/z plane, which runs out of its bounds.
    bool PushesOnlyWithinBounds() const override { return World().upright; }
    Vector3 WorldHalfExtents() const { return World().half; }

    static void Reflect(TypeBuilder<BoxCollider>& t);

private:
    // The box in world space, kept while the transform's world values and the
    // authored centre and size stay what they were when it was worked out:
    // furniture is asked about many times a frame and almost never moves.
    struct WorldBox {
        uint64_t version = 0;
        Vector3 center, size;  // the authored values it was made from
        Vector3 worldCenter, half;
        Quaternion rotation, inverse;
        Bounds bounds;
        bool upright = false;  // its own up is the world's (turned about the vertical only)
    };
    const WorldBox& World() const;
    mutable WorldBox world;
};
