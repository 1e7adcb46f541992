#pragma once
// A behaviour attached to a scene object. The engine calls its hooks:
//   Awake        once, when its object is first active in the hierarchy
//   OnEnable     each time it becomes enabled AND its object active in the hierarchy
//   Start        once, before its first per-frame step
//   Update       every frame while enabled and active
//   LateUpdate   every frame, after the routines have run
//   OnTriggerEnter  when a trigger volume is entered (see the physics layer)
//   OnDisable    when it stops being enabled-and-active (also before destruction)
//   OnDestroy    once, when it is destroyed (at the end of the frame), if it was awoken
// Hooks that a component overrides must be public: the engine looks at which
// ones a type declares so that it only steps components that have a step.

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "platform/core/ScenePool.h"

class Engine;
class SceneObject;
class Transform;
class Collider;
class LoadContext;
struct TypeInfo;

class Component : public Object {
public:
    Component() = default;
    ~Component() override;
    // From the scene pool: loads make and end thousands at a time.
    static void* operator new(std::size_t size) { return ScenePool::Allocate(size); }
    static void operator delete(void* block, std::size_t size) noexcept {
        ScenePool::Free(block, size);
    }

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // Checks authored values once a scene file is read and its references are
    // resolved; problems go to `ctx` under `jsonPath` and the scene is refused.
    virtual void Validate(LoadContext& /*ctx*/, const std::string& /*jsonPath*/) const {}

    SceneObject& Owner() const { return *owner; }
    // The engine of its object.
    Engine& GetEngine() const;
    Transform& GetTransform() const;
    const TypeInfo* Type() const { return type; }
    std::string_view TypeName() const;

    bool Enabled() const { return enabled; }
    void SetEnabled(bool value);
    // Enabled and on an object that is active in the hierarchy.
    bool IsActiveAndEnabled() const { return isLive; }

    template <typename T>
    T* GetComponent() const;

    // Timed routines: run at once up to the first wait. Refused (empty handle,
    // a log line) while the object is inactive, as the routine could never end cleanly.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle& handle);
    void StopAllRoutines();

    // Delayed call of one of this type's registered operations by name, in
    // seconds of game time. Pending calls survive deactivation and end with the component.
    void Invoke(std::string_view operation, float delaySeconds);
    void CancelInvoke();
    void CancelInvoke(std::string_view operation);
    bool IsInvoking(std::string_view operation) const;

    // What the engine keeps per component; not for game code.
    struct EngineState {
        bool awoken = false;
        bool started = false;
        bool destroyed = false;  // OnDestroy has run
        bool hasUpdate = true;
        bool hasLateUpdate = true;
        int updateSlot = -1;
        int lateUpdateSlot = -1;
        int startSlot = -1;  // index in the engine's start list while a Start is pending
        int listSlot = -1;   // index in the ComponentList of its type while on it
        std::vector<std::shared_ptr<RoutineState>> routines;
    };
    EngineState& Engine_() { return engineState; }

    // The registry's number for this component's own type; -1 for a type
    // that is not registered.
    int TypeSlot() const { return typeSlot; }

private:
    friend class SceneObject;
    friend class Engine;
    SceneObject* owner = nullptr;
    const TypeInfo* type = nullptr;
    int typeSlot = -1;
    bool enabled = true;
    bool isLive = false;
    EngineState engineState;
};

// `c` as a T, or null when it is not one: dynamic_cast, asked once per
// registered type and remembered. Lookups by type (GetComponent, searches of
// the scene) test every component they pass; a failed dynamic_cast walks the
// class tree and compares type names each time.
template <typename T>
T* ComponentAs(Component* c) {
    static_assert(std::is_base_of_v<Component, T>);
    const int slot = c->TypeSlot();
    if (slot < 0) return dynamic_cast<T*>(c);
    static std::vector<signed char> isT;  // by slot: 1 a T, -1 not, 0 not asked yet
    if (static_cast<size_t>(slot) >= isT.size()) isT.resize(static_cast<size_t>(slot) + 1, 0);
    signed char& known = isT[static_cast<size_t>(slot)];
    if (known == 0) known = dynamic_cast<T*>(c) ? 1 : -1;
    return known > 0 ? static_cast<T*>(c) : nullptr;
}

// Which per-frame hooks a type declares; an inherited empty hook is not stepped.
template <typename T>
struct ComponentHooks {
    static constexpr bool hasUpdate = !std::is_same_v<decltype(&T::Update), void (Component::*)()>;
    static constexpr bool hasLateUpdate =
        !std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>;
};
