/*
 * Holds the registered component types and answers lookups by name or type id. Registration stores
 * each TypeInfo as given, with its bases as mere names; the next lookup copies inherited fields
 * and operations into the types. A base may therefore register after the types that name it, as
 * long as no lookup comes in between. Each TypeInfo sits behind a unique_ptr, so the pointers
 * handed out survive later registrations.
 */
#include "platform/core/Reflection.h"

#include <functional>
#include <string_view>

#include "platform/core/Debug.h"

const char* ArgKindName(ArgKind kind) {
    switch (kind) {
        case ArgKind::None:
            return "no argument";
        case ArgKind::Bool:
            return "true or false";
        case ArgKind::Int:
            return "an integer";
        case ArgKind::Float:
            return "a number";
        case ArgKind::String:
            return "a string";
        case ArgKind::Object:
            return "an object path";
    }
    return "?";
}

const FieldInfo* TypeInfo::FindField(std::string_view fieldName) const {
    for (const FieldInfo& f : fields)
        if (f.name == fieldName) return &f;
    return nullptr;
}

const OpInfo* TypeInfo::FindOp(std::string_view opName) const {
    for (const OpInfo& o : ops)
        if (o.name == opName) return &o;
    return nullptr;
}

TypeRegistry& TypeRegistry::Get() {
    static TypeRegistry registry;
    return registry;
}

TypeInfo& TypeRegistry::Add(TypeInfo info) {
    // The next lookup runs ResolveBases again, so the new type gets its inherited members too.
    basesResolved = false;
    if (auto it = byName.find(info.name); it != byName.end()) {
        Debug::LogError("Component type '" + info.name + "' registered twice; the first stays");
        return *it->second;
    }
    // The slot is the index in `types`: the third type gets 2. A duplicate has returned above, so
    // the numbers stay dense.
    info.slot = static_cast<int>(types.size());
    types.push_back(std::make_unique<TypeInfo>(std::move(info)));
    TypeInfo* t = types.back().get();
    byName[t->name] = t;
    byId.emplace(t->id, t);
    return *t;
}

void TypeRegistry::ResolveBases() const {
    if (basesResolved) return;
    basesResolved = true;
    std::unordered_map<const TypeInfo*, bool> done;
    std::function<void(TypeInfo&)> resolve = [&](TypeInfo& t) {
        if (done[&t]) return;
        done[&t] = true;  // also guards against a cycle in authored bases
        for (const std::string& baseName : t.bases) {
            auto it = byName.find(baseName);
            if (it == byName.end()) {
                Debug::LogError("Component type '" + t.name + "' inherits unknown type '" +
                                baseName + "'");
                continue;
            }
            // The base is completed first, so what it inherits comes along: with C from B from A,
            // B takes A's fields before C copies B's.
            resolve(*it->second);
            // A field the type already has wins over the base's, and among several bases the one
            // listed first wins.
            for (const FieldInfo& f : it->second->fields)
                if (!t.FindField(f.name)) t.fields.push_back(f);
            for (const OpInfo& o : it->second->ops)
                if (!t.FindOp(o.name)) t.ops.push_back(o);
        }
        t.bases.clear();
    };
    for (const auto& t : types) resolve(*t);
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
    ResolveBases();
    auto it = byName.find(name);
    return it == byName.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Find(std::type_index id) const {
    ResolveBases();
    auto it = byId.find(id);
    return it == byId.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::All() const {
    ResolveBases();
    std::vector<const TypeInfo*> out;
    for (const auto& t : types) out.push_back(t.get());
    return out;
}
