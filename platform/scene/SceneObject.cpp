/*
 * Changes an object's active flag, parent and components, and sends named operations to its
 * components. The first three changes are made in the object and then passed to the engine through
 * a pointer that the constructor leaves null, so the object must have its engine by then.
 * SendMessage finds its targets through the type that Attach stored in the component.
 */
#include "platform/scene/SceneObject.h"

#include <algorithm>

#include "platform/core/Reflection.h"
#include "platform/scene/Engine.h"

SceneObject::SceneObject(std::string objectName) : name(std::move(objectName)), transform(*this) {}

SceneObject::~SceneObject() = default;

void SceneObject::SetActive(bool value) {
    if (activeSelf == value) return;
    activeSelf = value;
    engine->OnActiveChanged(*this);
}

SceneObject* SceneObject::GetChild(int index) const {
    if (index < 0 || index >= ChildCount()) return nullptr;
    return children[static_cast<size_t>(index)];
}

void SceneObject::SetParent(SceneObject* newParent, bool keepWorld) {
    if (newParent == parent) return;
    for (SceneObject* p = newParent; p; p = p->parent)
        if (p == this) return;  // would make a cycle
    // Read before the parent changes, since the old chain of parents is what these world values
    // come through.
    const Vector3 worldPos = transform.Position();
    const Quaternion worldRot = transform.Rotation();
    if (parent) std::erase(parent->children, this);
    parent = newParent;
    if (parent) parent->children.push_back(this);
    transform.MarkStale();  // the world values now come through another chain
    if (keepWorld) {
        transform.SetPosition(worldPos);
        transform.SetRotation(worldRot);
    }
    engine->OnParentChanged(*this);
}

SceneObject* SceneObject::FindChild(std::string_view childName) const {
    for (SceneObject* c : children)
        if (c->name == childName) return c;
    return nullptr;
}

std::string SceneObject::Path() const {
    return parent ? parent->Path() + "/" + name : name;
}

Component* SceneObject::Attach(std::unique_ptr<Component> component, bool hasUpdate,
                               bool hasLateUpdate, const TypeInfo* type) {
    Component* c = component.get();
    c->owner = this;
    // The typeid of the object itself gives its most derived type. A type that is not registered
    // leaves null and slot -1, and SendMessage passes over such a component.
    c->type = type ? type : TypeRegistry::Get().Find(std::type_index(typeid(*c)));
    c->typeSlot = c->type ? c->type->slot : -1;
    c->engineState.hasUpdate = hasUpdate;
    c->engineState.hasLateUpdate = hasLateUpdate;
    components.push_back(std::move(component));
    engine->OnAttached(*c);
    return c;
}

Component* SceneObject::AddComponent(const TypeInfo& type) {
    if (!type.create) return nullptr;
    return Attach(type.create(), type.hasUpdate, type.hasLateUpdate, &type);
}

void SceneObject::SendMessage(std::string_view operation) {
    SendMessage(operation, Value());
}

void SceneObject::SendMessage(std::string_view operation, const Value& argument) {
    if (!activeInHierarchy) return;
    // Indices: a handler may add components.
    for (size_t i = 0; i < components.size(); ++i) {
        // The reference stays good when a handler adds components: the vector may move its
        // pointers, but the components stay where they are. An added one is reached by this same
        // loop.
        Component& c = *components[i];
        if (c.Engine_().destroyed || !c.Type()) continue;
        if (const OpInfo* op = c.Type()->FindOp(operation)) op->call(c, argument);
    }
}
