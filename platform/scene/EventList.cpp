/*
 * Runs authored calls by looking up their component type and operation by name at each invoke,
 * then the listeners added from code. A call whose target, type, operation or component can't be
 * found is skipped silently.
 */
#include "platform/scene/EventList.h"

#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"

static void InvokeCall(const EventCall& call, const Value& fallback, bool useFallback) {
    SceneObject* target = call.target.Get();
    if (!target) return;  // the target was destroyed since the list was authored
    const TypeInfo* type = TypeRegistry::Get().Find(call.component);
    if (!type) return;
    const OpInfo* op = type->FindOp(call.operation);
    if (!op) return;
    for (const auto& c : target->Components()) {
        // The first matching component not yet destroyed takes the call, and the search ends
        // there.
        if (c->Engine_().destroyed || !type->isInstance(*c)) continue;
        // A slider sending 0.5 passes 0.5 to a call authored without an argument; one authored
        // with 2 still gets 2.
        const bool bare = std::holds_alternative<std::monostate>(call.argument.data);
        op->call(*c, useFallback && bare ? fallback : call.argument);
        return;
    }
}

void EventList::Invoke() const {
    // Copies: a call may change the list's owner (a button that disables itself).
    const std::vector<EventCall> snapshot = calls;
    const auto extra = listeners;
    for (const EventCall& call : snapshot) InvokeCall(call, Value(), false);
    for (const auto& l : extra) l();
}

void EventList::Invoke(const Value& argument) const {
    const std::vector<EventCall> snapshot = calls;
    const auto extra = listeners;
    for (const EventCall& call : snapshot) InvokeCall(call, argument, true);
    for (const auto& l : extra) l();
}
