#pragma once
// A collision shape on a scene object: a solid obstacle, or a trigger volume
// that reports when something enters it. Colliders join the physics world
// while they are enabled on an active object.

#include "platform/Component.h"
#include "platform/Math.h"

class Physics;
class Transform;

// A world-space bounding box, for overlaps and quick rejection.
struct Bounds {
    Vector3 min;
    Vector3 max;
    bool Intersects(const Bounds& o) const {
        return min.x <= o.max.x && max.x >= o.min.x && min.y <= o.max.y && max.y >= o.min.y &&
               min.z <= o.max.z && max.z >= o.min.z;
    }
};

struct Ray {
    Vector3 origin;
    Vector3 direction;  // unit length
};

class Collider : public Component {
public:
    Vector3 center;  // in the object's local space
    bool isTrigger = false;

    ~Collider() override;
    void OnEnable() override;
    void OnDisable() override;

    // The authored values the shape's world bounds are made from, besides the
    // transform: the physics world keeps copies and compares them before it
    // trusts the bounds it kept, as nothing tells it when they are written.
    struct ShapeFields {
        const Vector3* vectors[2] = {nullptr, nullptr};
        const float* scalars[2] = {nullptr, nullptr};
    };
    virtual ShapeFields Shape() const = 0;

    virtual Bounds WorldBounds() const = 0;
    // Distance along the ray to the first contact, or a negative value for none.
    virtual float RaycastDistance(const Ray& ray, float maxDistance, Vector3& normal) const = 0;
    // Pushes a vertical cylinder (a walking body) out of this shape in the
    // horizontal plane; returns the push to apply to the body's position.
    virtual Vector3 PushOut(Vector3 bodyCenter, float radius, float bottom, float top) const = 0;

    Vector3 WorldCenter() const;

private:
    friend class Physics;
    friend class Transform;
    // While in a physics world: its slot there, and the next collider on the
    // same transform, so that a move of the transform marks the slot.
    Physics* world = nullptr;
    size_t slot = 0;
    Collider* nextOnTransform = nullptr;
};
