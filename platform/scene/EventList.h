#pragma once
// Authored calls: what a button's click, a slider's change or an animation
// event does, set up in scene data as operations of components on target
// objects, looked up by name in the reflection registry when invoked.

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Reflection.h"

class SceneObject;

// One authored call: an operation of a component on a target object, with its argument.
struct EventCall {
    Ref<SceneObject> target;
    std::string component;
    std::string operation;
    Value argument;
};

// A list of calls set up in scene data (a button's clicks, a slider's changes,
// an animation event). Invoked in order; it may be empty.
class EventList {
public:
    std::vector<EventCall> calls;
    void Invoke() const;
    // Passes `argument` to calls authored without one (a slider's new value).
    void Invoke(const Value& argument) const;
    bool Empty() const { return calls.empty(); }
    void AddListener(std::function<void()> listener) { listeners.push_back(std::move(listener)); }
    void RemoveAllListeners() { listeners.clear(); }

private:
    // Calls added from code (tests, the front end); run after the authored ones.
    std::vector<std::function<void()>> listeners;
};
