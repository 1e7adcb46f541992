#pragma once
// A collision shape on a scene object: a solid obstacle, or a trigger volume
// that reports when something enters it. Colliders join the physics world
// while they are enabled on an active object.

#include <atomic>
#include <cstdint>

#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/Transform.h"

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

// Counts the writes of every collider's authored values (centre, size,
// radius, height, trigger flag): the physics world keeps each collider's
// world bounds and kind and looks here before it trusts them. Such writes
// are rare after a load.
inline std::atomic<uint64_t> colliderValueWrites{0};

// An authored value of a collider. It reads as the plain value and is
// assigned like one; an assignment is counted in `colliderValueWrites`, so
// that no kept bounds outlive it. `.Get()` reads a part of it.
template <typename T>
class ColliderValue {
public:
    ColliderValue() = default;
    ColliderValue(const T& v) : value(v) {}  // NOLINT: reads as the plain value
    ColliderValue(const ColliderValue&) = delete;
    ColliderValue& operator=(const ColliderValue& other) { return *this = other.value; }
    ColliderValue& operator=(const T& v) {
        value = v;
        colliderValueWrites.fetch_add(1, std::memory_order_relaxed);
        return *this;
    }
    operator const T&() const { return value; }
    const T& Get() const { return value; }
    bool operator==(const T& o) const { return value == o; }

private:
    T value{};
};

struct Ray {
    Vector3 origin;
    Vector3 direction;  // unit length
};

class Collider : public Component, private TransformWatcher {
public:
    ColliderValue<Vector3> center;  // in the object's local space
    ColliderValue<bool> isTrigger = false;

    ~Collider() override;
    void OnEnable() override;
    void OnDisable() override;

    virtual Bounds WorldBounds() const = 0;
    // Distance along the ray to the first contact, or a negative value for none.
    virtual float RaycastDistance(const Ray& ray, float maxDistance, Vector3& normal) const = 0;
    // Pushes a vertical cylinder (a walking body) out of this shape in the
    // horizontal plane; returns the push to apply to the body's position.
    virtual Vector3 PushOut(Vector3 bodyCenter, float radius, float bottom, float top) const = 0;
    // Whether PushOut leaves a body alone once its cylinder is clear of
    // WorldBounds() in the horizontal plane (and by a hair more).
    virtual bool PushesOnlyWithinBounds() const { return true; }

    Vector3 WorldCenter() const;

private:
    friend class Physics;
    // A move of the transform marks the slot, so the world works the bounds out again.
    void WorldValuesStale() override;
    // While in a physics world: its slot there.
    Physics* world = nullptr;
    size_t slot = 0;
};
