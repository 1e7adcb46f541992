#pragma once
// The one reflection registry behind scene-file fields, delayed calls by name,
// by-name messages and authored event lists. Each component type registers its
// name, a factory, its authored fields and its callable operations (none or
// one fixed argument) in one line in its .cpp:
//
//   VELMO_REGISTER_COMPONENT(Velmo_GameManager)
//
// which calls the type's `static void Reflect(TypeBuilder<T>&)` when it has one.

#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "platform/core/Object.h"

class Component;
class LoadContext;

// The fixed argument of an authored call.
struct Value {
    std::variant<std::monostate, bool, int, float, std::string, Ref<Object>> data;
    Value() = default;
    Value(bool b) : data(b) {}
    Value(int i) : data(i) {}
    Value(float f) : data(f) {}
    Value(std::string s) : data(std::move(s)) {}
    Value(const char* s) : data(std::string(s)) {}
    Value(Ref<Object> o) : data(std::move(o)) {}
};

enum class ArgKind { None, Bool, Int, Float, String, Object };
const char* ArgKindName(ArgKind kind);

struct FieldInfo {
    std::string name;
    // Reads `json` into the field of `owner`; reports problems through the context.
    std::function<void(void* owner, const nlohmann::ordered_json& json, LoadContext& ctx,
                       const std::string& path)>
        read;
    // Only for a value that holds no references and shares nothing (numbers,
    // names, vectors, colours, plain records and lists of them): a copy of the
    // field as `owner` has it, and its assignment to another owner. A load
    // keeps the copy to build the same object again without reading the JSON.
    std::function<std::shared_ptr<const void>(const void* owner)> copyOut;
    std::function<void(void* owner, const void* value)> copyIn;
};

struct OpInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::function<void(Component& target, const Value& argument)> call;
    // What the file must carry for a call of this operation to work (kind, name).
    std::vector<std::pair<std::string, std::string>> needs;
};

struct TypeInfo {
    std::string name;
    std::type_index id = typeid(void);
    int slot = -1;  // dense number of the type in the registry, from 0
    std::function<std::unique_ptr<Component>()> create;
    std::function<bool(const Component&)> isInstance;
    bool hasUpdate = true;
    bool hasLateUpdate = true;
    std::vector<FieldInfo> fields;
    std::vector<OpInfo> ops;
    std::vector<std::string> bases;  // registered base types whose fields and ops this one takes

    const FieldInfo* FindField(std::string_view fieldName) const;
    const OpInfo* FindOp(std::string_view opName) const;
};

class TypeRegistry {
public:
    static TypeRegistry& Get();

    TypeInfo& Add(TypeInfo info);
    const TypeInfo* Find(std::string_view name) const;
    const TypeInfo* Find(std::type_index id) const;
    std::vector<const TypeInfo*> All() const;

    template <typename T>
    bool Register(const char* name);

private:
    void ResolveBases() const;
    std::vector<std::unique_ptr<TypeInfo>> types;
    mutable bool basesResolved = false;
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, TypeInfo*, NameHash, std::equal_to<>> byName;
    std::unordered_map<std::type_index, TypeInfo*> byId;
};

#define VELMO_CONCAT_INNER(a, b) a##b
#define VELMO_CONCAT(a, b) VELMO_CONCAT_INNER(a, b)
#define VELMO_REGISTER_COMPONENT(T)                                               \
    [[maybe_unused]] static const bool VELMO_CONCAT(velmoRegistered_, __LINE__) = \
        TypeRegistry::Get().Register<T>(#T)
