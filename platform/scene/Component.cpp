/*
 * Passes a component's requests on to the engine and keeps the routines it has started. A change
 * of the enabled flag goes to its owner's engine, which decides whether hooks run; routines and
 * delayed calls go to the current engine. GetEngine and GetTransform need an owner.
 */
#include "platform/scene/Component.h"

#include "platform/core/Debug.h"
#include "platform/core/Reflection.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"

Component::~Component() = default;

Engine& Component::GetEngine() const {
    return owner->GetEngine();
}

Transform& Component::GetTransform() const {
    return owner->transform;
}

std::string_view Component::TypeName() const {
    return type ? std::string_view(type->name) : "(unregistered)";
}

void Component::SetEnabled(bool value) {
    if (enabled == value) return;
    enabled = value;
    if (owner) owner->GetEngine().OnEnabledChanged(*this);
}

RoutineHandle Component::StartRoutine(Routine routine) {
    if (!owner || !owner->ActiveInHierarchy() || engineState.destroyed) {
        Debug::LogWarning("A routine of " + std::string(TypeName()) + " on '" +
                          (owner ? owner->name : std::string("?")) +
                          "' was not started: its object is inactive");
        return {};
    }
    auto& list = engineState.routines;
    std::erase_if(list, [](const std::shared_ptr<RoutineState>& s) { return s->finished; });
    RoutineHandle h = Engine::Current().Routines().Start(this, std::move(routine));
    // Start has already run the routine up to its first wait, so one that never waits is finished
    // here and is not kept.
    if (h.IsRunning()) list.push_back(h.state);
    return h;
}

void Component::StopRoutine(RoutineHandle& handle) {
    handle.Stop();
}

void Component::StopAllRoutines() {
    // Moved out first, so the loop's list stays fixed whatever stopping a routine sets off.
    auto list = std::move(engineState.routines);
    engineState.routines.clear();
    for (auto& r : list) Engine::Current().Routines().Stop(r);
}

void Component::Invoke(std::string_view operation, float delaySeconds) {
    Engine::Current().Invoke(*this, operation, delaySeconds);
}

void Component::CancelInvoke() {
    Engine::Current().CancelInvoke(*this, "");
}

void Component::CancelInvoke(std::string_view operation) {
    // The engine takes an empty name to mean every call, so it is ignored here.
    if (!operation.empty()) Engine::Current().CancelInvoke(*this, operation);
}

bool Component::IsInvoking(std::string_view operation) const {
    return Engine::Current().IsInvoking(*this, operation);
}
