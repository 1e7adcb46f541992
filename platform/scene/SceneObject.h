#pragma once
// An object of the scene: a name, an active flag, a tag, a layer, a place in
// the hierarchy, a transform and its components. The engine owns it; game code
// activates, deactivates, tags and destroys it.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Object.h"
#include "platform/scene/Component.h"
#include "platform/core/ScenePool.h"
#include "platform/scene/Transform.h"

class Engine;
struct TypeInfo;
struct Value;

class SceneObject : public Object {
public:
    explicit SceneObject(std::string name);
    ~SceneObject() override;
    // From the scene pool: loads make and end thousands at a time.
    static void* operator new(std::size_t size) { return ScenePool::Allocate(size); }
    static void operator delete(void* block, std::size_t size) noexcept {
        ScenePool::Free(block, size);
    }

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    Transform transform;

    bool ActiveSelf() const { return activeSelf; }
    bool ActiveInHierarchy() const { return activeInHierarchy; }
    void SetActive(bool value);
    bool CompareTag(std::string_view t) const { return tag == t; }

    // The engine that made this object and runs its hooks.
    Engine& GetEngine() const { return *engine; }

    SceneObject* Parent() const { return parent; }
    int ChildCount() const { return static_cast<int>(children.size()); }
    // Null for an index outside 0..ChildCount()-1.
    SceneObject* GetChild(int index) const;
    const std::vector<SceneObject*>& Children() const { return children; }
    // Keeps the world position when `keepWorld` is set.
    void SetParent(SceneObject* newParent, bool keepWorld = false);
    SceneObject* FindChild(std::string_view childName) const;
    // "A/B/C" from the scene root.
    std::string Path() const;

    template <typename T>
    T* GetComponent() const;
    template <typename T>
    std::vector<T*> GetComponents() const;
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <typename T>
    T* AddComponent();
    // Adds a component made by a registered type's factory.
    Component* AddComponent(const TypeInfo& type);
    const std::vector<std::unique_ptr<Component>>& Components() const { return components; }

    // Calls the operation named `operation` on every component of this object
    // whose type registers it; nothing when the object is inactive.
    void SendMessage(std::string_view operation);
    void SendMessage(std::string_view operation, const Value& argument);

private:
    friend class Engine;
    // `type`: the registered type of `component` when the caller knows it.
    Component* Attach(std::unique_ptr<Component> component, bool hasUpdate, bool hasLateUpdate,
                      const TypeInfo* type = nullptr);
    template <typename T>
    void Collect(std::vector<T*>& out, bool includeInactive) const;

    Engine* engine = nullptr;
    bool activeSelf = true;
    bool activeInHierarchy = false;  // set by the engine when the object joins a scene
    bool inScene = false;
    bool surviveSceneLoads = false;
    size_t ownedSlot = 0;  // where the engine keeps it, for a removal without a search
    SceneObject* parent = nullptr;
    std::vector<SceneObject*> children;
    std::vector<std::unique_ptr<Component>> components;
};

template <typename T>
T* Component::GetComponent() const {
    return owner->GetComponent<T>();
}

template <typename T>
T* SceneObject::GetComponent() const {
    for (const auto& c : components)
        if (auto* t = ComponentAs<T>(c.get()); t && !c->Engine_().destroyed) return t;
    return nullptr;
}

template <typename T>
std::vector<T*> SceneObject::GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components)
        if (auto* t = ComponentAs<T>(c.get()); t && !c->Engine_().destroyed) out.push_back(t);
    return out;
}

template <typename T>
void SceneObject::Collect(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy) return;
    for (const auto& c : components)
        if (auto* t = ComponentAs<T>(c.get()); t && !c->Engine_().destroyed) out.push_back(t);
    for (SceneObject* child : children) child->Collect(out, includeInactive);
}

template <typename T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
    // The same order as GetComponentsInChildren, stopping at the first.
    if (!includeInactive && !activeInHierarchy) return nullptr;
    for (const auto& c : components)
        if (auto* t = ComponentAs<T>(c.get()); t && !c->Engine_().destroyed) return t;
    for (SceneObject* child : children)
        if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <typename T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    Collect(out, includeInactive);
    return out;
}

template <typename T>
T* SceneObject::AddComponent() {
    static_assert(std::is_base_of_v<Component, T>);
    return static_cast<T*>(Attach(std::make_unique<T>(), ComponentHooks<T>::hasUpdate,
                                  ComponentHooks<T>::hasLateUpdate));
}
