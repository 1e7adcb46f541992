#pragma once
// The base of everything the scene owns (scene objects and components) and the
// weak handle `Ref<T>` that game code keeps to them. A Ref reads as empty once
// its target is destroyed, so a static `Instance` left over from an unloaded
// scene counts as empty without any bookkeeping in the game.

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

#include "platform/core/ScenePool.h"

class Object;

// Shared between an object and every Ref to it; outlives the object.
struct ObjectLife {
    Object* target = nullptr;
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    uint64_t InstanceId() const { return instanceId; }
    // Made when the first Ref is taken: most objects of a loaded scene never
    // get one, and a load makes thousands of them.
    const std::shared_ptr<ObjectLife>& Life() const {
        if (!life)
            life = std::allocate_shared<ObjectLife>(ScenePoolAllocator<ObjectLife>(),
                                                    ObjectLife{const_cast<Object*>(this)});
        return life;
    }
    // True from the moment destruction is requested until the object is gone.
    bool IsDestroyRequested() const { return destroyRequested; }

protected:
    friend class Engine;
    bool destroyRequested = false;

private:
    mutable std::shared_ptr<ObjectLife> life;
    uint64_t instanceId;
};

template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) {
        if (target) {
            life = static_cast<const Object*>(target)->Life();
            ptr = target;
        }
    }
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.Get())) {}

    T* Get() const { return life && life->target ? ptr : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* o) const { return Get() == o; }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    void Reset() {
        life.reset();
        ptr = nullptr;
    }

private:
    std::shared_ptr<ObjectLife> life;
    T* ptr = nullptr;
};
