#pragma once
// Registration helpers for component types and authored structs, and the
// readers that turn scene-file JSON into field values. Include this in .cpp
// files only: it brings in the JSON library.
//
//   void Velmo_GameManager::Reflect(TypeBuilder<Velmo_GameManager>& t) {
//       t.Field("levelTime", &Velmo_GameManager::levelTime)
//        .Op("LevelCompleted", &Velmo_GameManager::LevelCompleted);
//   }
//
// An authored struct (a level record) lists its fields the same way through
// `static void Reflect(FieldTable<S>&)`.

#include <array>
#include <climits>
#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Reflection.h"
#include "platform/scene/Component.h"
#include "platform/scene/EventList.h"
#include "platform/scene/LoadContext.h"
#include "platform/scene/SceneObject.h"

// Ordered: objects keep the file order of their keys (messages follow the file), and a
// small object is one vector instead of a tree of nodes, which parses faster.
using Json = nlohmann::ordered_json;

std::string DescribeJson(const Json& j);

// An enumeration whose scene-file values may be written as names provides, next
// to its declaration, `std::span<const EnumName> EnumNames(E)` (found by ADL).
struct EnumName {
    std::string_view name;
    int value;
};

template <typename T, typename = void>
struct FieldCodec;

template <typename T>
concept HasEnumNames = requires(T e) {
    EnumNames(e);
};

template <typename T>
class FieldTable;

template <typename T>
concept ReflectedStruct = requires(FieldTable<T>& f) {
    T::Reflect(f);
};

template <typename T>
void ReadField(const Json& j, T& out, LoadContext& ctx, const std::string& path) {
    FieldCodec<T>::Read(j, out, ctx, path);
}

template <>
struct FieldCodec<bool> {
    static void Read(const Json& j, bool& out, LoadContext& ctx, const std::string& path) {
        if (!j.is_boolean())
            return ctx.Error(path, "expected true or false, got " + DescribeJson(j));
        out = j.get<bool>();
    }
};

template <>
struct FieldCodec<int> {
    static void Read(const Json& j, int& out, LoadContext& ctx, const std::string& path) {
        if (!j.is_number_integer())
            return ctx.Error(path, "expected an integer, got " + DescribeJson(j));
        if (j.is_number_unsigned() ? j.get<uint64_t>() > static_cast<uint64_t>(INT_MAX)
                                   : (j.get<int64_t>() < INT_MIN || j.get<int64_t>() > INT_MAX))
            return ctx.Error(path, "expected a 32-bit integer, got " + DescribeJson(j));
        out = static_cast<int>(j.get<int64_t>());
    }
};

template <>
struct FieldCodec<float> {
    static void Read(const Json& j, float& out, LoadContext& ctx, const std::string& path) {
        if (!j.is_number()) return ctx.Error(path, "expected a number, got " + DescribeJson(j));
        const double d = j.get<double>();
        if (!std::isfinite(d) || std::fabs(d) > 3.0e38)
            return ctx.Error(path, "expected a finite number, got " + DescribeJson(j));
        out = static_cast<float>(d);
    }
};

template <>
struct FieldCodec<double> {
    static void Read(const Json& j, double& out, LoadContext& ctx, const std::string& path) {
        if (!j.is_number()) return ctx.Error(path, "expected a number, got " + DescribeJson(j));
        const double d = j.get<double>();
        if (!std::isfinite(d))
            return ctx.Error(path, "expected a finite number, got " + DescribeJson(j));
        out = d;
    }
};

template <>
struct FieldCodec<std::string> {
    static void Read(const Json& j, std::string& out, LoadContext& ctx, const std::string& path) {
        if (!j.is_string()) return ctx.Error(path, "expected a string, got " + DescribeJson(j));
        out = j.get_ref<const std::string&>();  // into the field's own buffer, no temporary
    }
};

// Fixed-size float tuples: vectors, colours and Euler rotations.
template <size_t N>
bool ReadFloats(const Json& j, std::array<float, N>& out, size_t minimum, LoadContext& ctx,
                const std::string& path, const char* what) {
    if (!j.is_array() || j.size() < minimum || j.size() > N) {
        ctx.Error(path, std::string("expected ") + what + ", got " + DescribeJson(j));
        return false;
    }
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) {
            ctx.Error(path + "/" + std::to_string(i),
                      "expected a number, got " + DescribeJson(j[i]));
            return false;
        }
        out[i] = j[i].get<float>();
    }
    return true;
}

template <>
struct FieldCodec<Vector2> {
    static void Read(const Json& j, Vector2& out, LoadContext& ctx, const std::string& path) {
        std::array<float, 2> v{};
        if (ReadFloats(j, v, 2, ctx, path, "[x, y]")) out = {v[0], v[1]};
    }
};

template <>
struct FieldCodec<Vector3> {
    static void Read(const Json& j, Vector3& out, LoadContext& ctx, const std::string& path) {
        std::array<float, 3> v{};
        if (ReadFloats(j, v, 3, ctx, path, "[x, y, z]")) out = {v[0], v[1], v[2]};
    }
};

// Rotations are authored as Euler angles in degrees.
template <>
struct FieldCodec<Quaternion> {
    static void Read(const Json& j, Quaternion& out, LoadContext& ctx, const std::string& path) {
        std::array<float, 3> v{};
        if (ReadFloats(j, v, 3, ctx, path, "Euler angles [x, y, z]"))
            out = Quaternion::Euler(v[0], v[1], v[2]);
    }
};

// A wrapper that must see every write to its value (a transform's local
// values mark the transform stale, a collider's shape values are counted) is
// read as the plain value and then assigned.
template <typename Wrapper, typename T>
struct AssignedFieldCodec {
    static void Read(const Json& j, Wrapper& out, LoadContext& ctx, const std::string& path) {
        T value = out;
        FieldCodec<T>::Read(j, value, ctx, path);
        out = value;
    }
};

template <typename T>
struct FieldCodec<TransformLocal<T>> : AssignedFieldCodec<TransformLocal<T>, T> {};

// [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
template <>
struct FieldCodec<Color> {
    static void Read(const Json& j, Color& out, LoadContext& ctx, const std::string& path);
};

template <typename E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static void Read(const Json& j, E& out, LoadContext& ctx, const std::string& path) {
        if constexpr (HasEnumNames<E>) {
            if (j.is_string()) {
                const std::string& s = j.get_ref<const std::string&>();
                for (const EnumName& n : EnumNames(E{})) {
                    if (n.name == s) {
                        out = static_cast<E>(n.value);
                        return;
                    }
                }
                std::string known;
                for (const EnumName& n : EnumNames(E{}))
                    known += (known.empty() ? "" : ", ") + std::string(n.name);
                return ctx.Error(path,
                                 "unknown name " + DescribeJson(j) + " (known: " + known + ")");
            }
        }
        int v = 0;
        if (!j.is_number_integer()) {
            return ctx.Error(path, std::string("expected ") +
                                       (HasEnumNames<E> ? "a name or an integer" : "an integer") +
                                       ", got " + DescribeJson(j));
        }
        FieldCodec<int>::Read(j, v, ctx, path);
        out = static_cast<E>(v);
    }
};

template <typename T>
struct FieldCodec<std::vector<T>> {
    static void Read(const Json& j, std::vector<T>& out, LoadContext& ctx,
                     const std::string& path) {
        if (!j.is_array()) return ctx.Error(path, "expected a list, got " + DescribeJson(j));
        out.clear();
        out.resize(j.size());
        LoadContext::PathLease at(ctx, path);
        for (size_t i = 0; i < j.size(); ++i) {
            at.Index(i);
            ReadField(j[i], out[i], ctx, at);
        }
    }
};

// A reference to an object of the same file by its path "A/B/C"; null for none.
template <>
struct FieldCodec<Ref<SceneObject>> {
    static void Read(const Json& j, Ref<SceneObject>& out, LoadContext& ctx,
                     const std::string& path);
};

SceneObject* ResolveObjectPath(const Json& j, LoadContext& ctx, const std::string& path);

// A reference to a component: the object's path, or {"object": path} — the
// first component of the field's type on that object is taken.
template <typename T>
struct FieldCodec<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static void Read(const Json& j, Ref<T>& out, LoadContext& ctx, const std::string& path) {
        out.Reset();
        if (j.is_null()) return;
        const Json* target = &j;
        if (j.is_object()) {
            if (!j.contains("object"))
                return ctx.Error(path, "expected an object path or {\"object\": path}");
            target = &j["object"];
        }
        if (!target->is_string())
            return ctx.Error(path, "expected an object path, got " + DescribeJson(*target));
        ctx.Defer([target, &out, &ctx, path] {
            SceneObject* o = ResolveObjectPath(*target, ctx, path);
            if (!o) return;
            T* c = o->GetComponent<T>();
            if (!c) {
                ctx.Error(path, "object '" + target->get<std::string>() +
                                    "' has no component of the field's type");
                return;
            }
            out = c;
        });
    }
};

template <>
struct FieldCodec<EventList> {
    static void Read(const Json& j, EventList& out, LoadContext& ctx, const std::string& path);
};

template <typename T>
class FieldTable;

// Whether a field's value can be copied from one owner to another and mean
// the same: no reference to resolve, nothing shared. A record is plain when
// every field it lists is.
template <typename M>
bool IsPlainValue();

template <typename T>
class FieldTable {
public:
    template <typename M, typename C>
    FieldTable& Field(std::string name, M C::*member) {
        static_assert(std::is_base_of_v<C, T>);
        FieldInfo info{
            std::move(name),
            [member](void* owner, const Json& j, LoadContext& ctx, const std::string& path) {
                ReadField(j, static_cast<T*>(owner)->*member, ctx, path);
            },
            {},
            {}};
        if constexpr (std::is_copy_constructible_v<M> && std::is_copy_assignable_v<M>) {
            if (IsPlainValue<M>()) {
                info.copyOut = [member](const void* owner) -> std::shared_ptr<const void> {
                    return std::make_shared<const M>(static_cast<const T*>(owner)->*member);
                };
                info.copyIn = [member](void* owner, const void* value) {
                    static_cast<T*>(owner)->*member = *static_cast<const M*>(value);
                };
            } else {
                allPlain = false;
            }
        } else {
            allPlain = false;
        }
        fields.push_back(std::move(info));
        return *this;
    }
    std::vector<FieldInfo> fields;
    bool allPlain = true;
};

template <typename M>
struct PlainValueOf {
    static bool Get() {
        return std::is_arithmetic_v<M> || std::is_enum_v<M> || std::is_same_v<M, std::string> ||
               std::is_same_v<M, Vector2> || std::is_same_v<M, Vector3> ||
               std::is_same_v<M, Quaternion> || std::is_same_v<M, Color>;
    }
};
template <typename U>
struct PlainValueOf<std::vector<U>> {
    static bool Get() { return IsPlainValue<U>(); }
};
template <typename M>
bool IsPlainValue() {
    if constexpr (ReflectedStruct<M>) {
        static const bool plain = [] {
            FieldTable<M> t;
            M::Reflect(t);
            return t.allPlain;
        }();
        return plain;
    } else {
        return PlainValueOf<M>::Get();
    }
}

// One authored field as a load read it: the reader, the value it read and
// where. A load keeps these to build the same objects again without the keys.
struct FieldRead {
    const FieldInfo* field;
    const Json* value;
    std::string path;
    std::shared_ptr<const void> copy;  // the value as read, for a field that has copyIn
};

// Reads a JSON object into a value through its field table; unknown names are
// errors. `reads`, when given, gets each field read, in order.
void ReadFieldsInto(void* owner, const std::vector<FieldInfo>& fields, const Json& j,
                    LoadContext& ctx, const std::string& path, std::string_view typeName,
                    std::vector<FieldRead>* reads = nullptr);

template <ReflectedStruct S>
struct FieldCodec<S> {
    static void Read(const Json& j, S& out, LoadContext& ctx, const std::string& path) {
        static const std::vector<FieldInfo> fields = [] {
            FieldTable<S> t;
            S::Reflect(t);
            return std::move(t.fields);
        }();
        ReadFieldsInto(&out, fields, j, ctx, path, "record");
    }
};

// A record that several owners share (one material shown by many renderers):
// authored like the record itself, or null for none.
template <ReflectedStruct S>
struct FieldCodec<std::shared_ptr<S>> {
    static void Read(const Json& j, std::shared_ptr<S>& out, LoadContext& ctx,
                     const std::string& path) {
        out.reset();
        if (j.is_null()) return;
        auto made = std::make_shared<S>();
        FieldCodec<S>::Read(j, *made, ctx, path);
        out = std::move(made);
    }
};

// The fixed argument of a registered operation.
template <typename A>
struct OpArg {
    using D = std::decay_t<A>;
    static constexpr ArgKind kind = std::is_same_v<D, bool>                       ? ArgKind::Bool
                                    : std::is_same_v<D, int> || std::is_enum_v<D> ? ArgKind::Int
                                    : std::is_same_v<D, float>                    ? ArgKind::Float
                                    : std::is_same_v<D, std::string>              ? ArgKind::String
                                                                                  : ArgKind::Object;
    static D From(const Value& v) {
        if constexpr (std::is_same_v<D, bool>) {
            const bool* b = std::get_if<bool>(&v.data);
            return b ? *b : false;
        } else if constexpr (std::is_same_v<D, int> || std::is_enum_v<D>) {
            const int* i = std::get_if<int>(&v.data);
            return static_cast<D>(i ? *i : 0);
        } else if constexpr (std::is_same_v<D, float>) {
            if (const float* f = std::get_if<float>(&v.data)) return *f;
            if (const int* i = std::get_if<int>(&v.data)) return static_cast<float>(*i);
            return 0.0f;
        } else if constexpr (std::is_same_v<D, std::string>) {
            const std::string* s = std::get_if<std::string>(&v.data);
            return s ? *s : std::string();
        } else {
            static_assert(std::is_pointer_v<D>, "object arguments are passed as pointers");
            const Ref<Object>* r = std::get_if<Ref<Object>>(&v.data);
            return r ? dynamic_cast<D>(r->Get()) : nullptr;
        }
    }
};

template <typename T>
class TypeBuilder : public FieldTable<T> {
public:
    explicit TypeBuilder(TypeInfo& t) : info(t) {}

    template <typename R, typename C>
    TypeBuilder& Op(std::string name, R (C::*fn)()) {
        static_assert(std::is_base_of_v<C, T>);
        info.ops.push_back({std::move(name),
                            ArgKind::None,
                            [fn](Component& c, const Value&) { (static_cast<T&>(c).*fn)(); },
                            {}});
        return *this;
    }
    template <typename R, typename C, typename A>
    TypeBuilder& Op(std::string name, R (C::*fn)(A)) {
        static_assert(std::is_base_of_v<C, T>);
        info.ops.push_back(
            {std::move(name),
             OpArg<A>::kind,
             [fn](Component& c, const Value& v) { (static_cast<T&>(c).*fn)(OpArg<A>::From(v)); },
             {}});
        return *this;
    }
    // The operation declared last opens something of the file by name (a
    // screen): content that binds it must carry that name.
    TypeBuilder& Needs(std::string kind, std::string name) {
        if (!info.ops.empty()) info.ops.back().needs.emplace_back(std::move(kind), std::move(name));
        return *this;
    }
    // Takes over the fields and operations that a registered base type declares.
    // Ops and fields of the derived type win over the base's of the same name.
    TypeBuilder& Inherit(std::string_view baseName);

    template <typename M, typename C>
    TypeBuilder& Field(std::string name, M C::*member) {
        FieldTable<T>::Field(std::move(name), member);
        return *this;
    }

private:
    TypeInfo& info;
};

template <typename T>
concept ReflectedComponent = requires(TypeBuilder<T>& b) {
    T::Reflect(b);
};

template <typename T>
TypeBuilder<T>& TypeBuilder<T>::Inherit(std::string_view baseName) {
    // Resolved when the registry is first read: the base may register later.
    info.bases.emplace_back(baseName);
    return *this;
}

template <typename T>
bool TypeRegistry::Register(const char* name) {
    static_assert(std::is_base_of_v<Component, T>);
    TypeInfo info;
    info.name = name;
    info.id = typeid(T);
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
        info.create = [] { return std::unique_ptr<Component>(new T()); };
    info.isInstance = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
    info.hasUpdate = ComponentHooks<T>::hasUpdate;
    info.hasLateUpdate = ComponentHooks<T>::hasLateUpdate;
    TypeInfo& added = Add(std::move(info));
    if constexpr (ReflectedComponent<T>) {
        TypeBuilder<T> b(added);
        T::Reflect(b);
        added.fields.insert(added.fields.end(), b.fields.begin(), b.fields.end());
    }
    return true;
}
