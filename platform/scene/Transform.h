#pragma once
// Position, rotation and scale of a scene object, local to its parent, and the
// world values derived from them through the parent chain.
//
// The world values are kept between questions: ray casts, push-outs and
// trigger checks ask for the same still furniture many times a frame. Writing
// a local value (or reparenting) marks this transform and everything under it
// stale; the next question works the chain out again from the nearest
// up-to-date ancestor. A stale transform's children are always stale too,
// so marking stops where it finds one already marked.

#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>

#include "platform/core/Math.h"
#include "platform/core/ScenePool.h"

class SceneObject;
class Transform;
struct Matrix4x4;

// Something that keeps a copy of a transform's world values (a collider's
// bounds in the physics world) and must hear when they go stale. Watchers are
// chained through the watched transform, so marking costs nothing without one.
class TransformWatcher {
public:
    virtual void WorldValuesStale() = 0;

protected:
    virtual ~TransformWatcher() = default;

private:
    friend class Transform;
    TransformWatcher* nextWatcher = nullptr;
};

// A local value of a transform. It reads as the plain value (a Vector3 or a
// Quaternion) and is assigned like one; an assignment marks the world values
// of its transform stale. It is not copied on its own: `Vector3 p =
// t.localPosition` takes the value, `.Get()` reads a part of it.
template <typename T>
class TransformLocal {
public:
    TransformLocal(const TransformLocal&) = delete;
    TransformLocal& operator=(const TransformLocal& other) { return *this = other.value; }
    TransformLocal& operator=(const T& v);

    operator const T&() const { return value; }
    const T& Get() const { return value; }
    bool operator==(const T& o) const { return value == o; }

    template <typename U>
    auto operator*(const U& o) const -> decltype(std::declval<const T&>() * o) {
        return value * o;
    }
    template <typename U>
    auto operator+(const U& o) const -> decltype(std::declval<const T&>() + o) {
        return value + o;
    }
    template <typename U>
    auto operator-(const U& o) const -> decltype(std::declval<const T&>() - o) {
        return value - o;
    }

private:
    friend class Transform;
    TransformLocal(Transform& t, const T& v) : owner(t), value(v) {}
    Transform& owner;
    T value;
};

class Transform {
public:
    explicit Transform(SceneObject& object)
        : localPosition(*this, Vector3()),
          localRotation(*this, Quaternion()),
          localScale(*this, Vector3::One()),
          owner(object) {}

    TransformLocal<Vector3> localPosition;
    TransformLocal<Quaternion> localRotation;
    TransformLocal<Vector3> localScale;

    SceneObject& Owner() const { return owner; }
    Transform* Parent() const;

    Vector3 Position() const { return World().origin; }
    void SetPosition(Vector3 worldPoint);
    Quaternion Rotation() const { return World().rotation; }
    void SetRotation(Quaternion worldRotation);
    Vector3 LossyScale() const { return World().lossyScale; }

    Vector3 LocalEulerAngles() const { return localRotation.Get().EulerAngles(); }
    void SetLocalEulerAngles(Vector3 e) { localRotation = Quaternion::Euler(e); }
    Vector3 EulerAngles() const { return Rotation().EulerAngles(); }
    void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }

    Vector3 Forward() const { return Rotation() * Vector3::Forward(); }
    Vector3 Right() const { return Rotation() * Vector3::Right(); }
    Vector3 Up() const { return Rotation() * Vector3::Up(); }

    Vector3 TransformPoint(Vector3 local) const { return World().Point(local); }
    Vector3 InverseTransformPoint(Vector3 worldPoint) const {
        return WorldToLocal().Point(worldPoint);
    }
    void Rotate(Vector3 axis, float degrees);  // about a world axis through the object
    void LookAt(Vector3 worldTarget, Vector3 up = Vector3::Up());

    // Object to world, for a renderer.
    Matrix4x4 LocalToWorldMatrix() const;
    // Changes whenever the world values may have changed, and never comes back
    // to an earlier number: what is derived from them (a collider's world
    // box) is kept with the number it was derived at.
    uint64_t WorldVersion() const { return World().version; }

    // Watchers are told, each once, whenever the world values go stale.
    void AddWatcher(TransformWatcher& watcher);
    void RemoveWatcher(TransformWatcher& watcher);

private:
    template <typename T>
    friend class TransformLocal;
    friend class SceneObject;

    // An affine map: x, y and z scale the three axes, then `origin` is added.
    struct Affine {
        Vector3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
        Vector3 origin;
        Vector3 Point(Vector3 v) const { return x * v.x + y * v.y + z * v.z + origin; }
        Vector3 Direction(Vector3 v) const { return x * v.x + y * v.y + z * v.z; }
    };
    struct WorldValues : Affine {
        Quaternion rotation;
        Vector3 lossyScale{1, 1, 1};
        uint64_t version = 0;
    };

    const WorldValues& World() const {
        if (stale) Refresh();
        return cache->world;
    }
    void Refresh() const;
    const Affine& WorldToLocal() const;
    // This transform and everything under it.
    void MarkStale();

    // Made on the first question: many objects are never asked about (UI
    // elements, empty groups), and a scene's objects stay small and close
    // together for the per-frame steps that never look at transforms.
    struct Cache {
        // From the scene pool: a load makes one for most of its objects.
        static void* operator new(std::size_t size) { return ScenePool::Allocate(size); }
        static void operator delete(void* block, std::size_t size) noexcept {
            ScenePool::Free(block, size);
        }
        WorldValues world;
        Affine worldToLocal;  // for InverseTransformPoint, made on first use
        bool inverseStale = true;
    };

    SceneObject& owner;
    mutable std::unique_ptr<Cache> cache;
    mutable bool stale = true;
    // Told when the world values go stale (the colliders in a physics world
    // keep their bounds until then).
    TransformWatcher* watchers = nullptr;
};

template <typename T>
TransformLocal<T>& TransformLocal<T>::operator=(const T& v) {
    value = v;
    owner.MarkStale();
    return *this;
}
