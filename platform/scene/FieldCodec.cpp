// The readers of the field kinds every component shares: colours, object
// references, event lists and a type's table of fields.

#include <charconv>
#include <string_view>

#include "platform/scene/EventList.h"
#include "platform/scene/LoadContext.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/TypeBuilder.h"

// Words for the "got ..." part of an error message. Long values are kept short: a string is cut
// after 40 characters and a list gives just its length.
std::string DescribeJson(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return "a boolean (" + j.dump() + ")";
        case Json::value_t::string: {
            std::string s = j.get<std::string>();
            if (s.size() > 40) s = s.substr(0, 40) + "...";
            return "a string (\"" + s + "\")";
        }
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float:
            return "a number (" + j.dump() + ")";
        case Json::value_t::array:
            return "a list of " + std::to_string(j.size());
        case Json::value_t::object:
            return "an object";
        default:
            return "an unsupported value";
    }
}

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // A value no digit can have, so the caller can test for it with a sign check.
    return -1;
}

// "#rrggbb" or "#rrggbbaa" into 0..255 channels; false for anything else.
bool ReadHexColor(std::string_view s, unsigned (&channels)[4]) {
    // Both lengths leave an even number of characters after the '#', so reading s[i + 1] in the
    // loop stays inside the string.
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
    // Six digits mean opaque; with eight, the loop's fourth pass overwrites this.
    channels[3] = 255;
    for (size_t i = 1, k = 0; i < s.size(); i += 2, ++k) {
        const int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
        if (hi < 0 || lo < 0) return false;
        // "#ff8000" gives 255, 128, 0 and the alpha of 255 set above.
        channels[k] = static_cast<unsigned>(hi * 16 + lo);
    }
    return true;
}

}  // namespace

// Takes a hex string or a list of numbers. On a bad value the error is recorded and `out` keeps
// the colour it had.
void FieldCodec<Color>::Read(const Json& j, Color& out, LoadContext& ctx, const std::string& path) {
    if (j.is_string()) {
        unsigned c[4] = {0, 0, 0, 255};
        if (!ReadHexColor(j.get_ref<const std::string&>(), c))
            return ctx.Error(
                path, "expected a colour \"#rrggbb\" or \"#rrggbbaa\", got " + DescribeJson(j));
        out = {c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, c[3] / 255.0f};
        return;
    }
    // Starts as opaque white, and reaches `out` only when ReadFloats reports success.
    std::array<float, 4> v{1, 1, 1, 1};
    if (ReadFloats(j, v, 3, ctx, path, "a colour [r, g, b, a] or \"#rrggbb\""))
        out = {v[0], v[1], v[2], v[3]};
}

// Looks the path up among the objects of the file being loaded and records an error when there is
// none, or when no lookup is set. `j` must already be known to be a string, since get_ref throws
// on other kinds; callers check first.
SceneObject* ResolveObjectPath(const Json& j, LoadContext& ctx, const std::string& path) {
    const std::string& target = j.get_ref<const std::string&>();
    SceneObject* o = ctx.findObject ? ctx.findObject(target) : nullptr;
    if (!o) ctx.Error(path, "no object at path '" + target + "' in this file");
    return o;
}

void FieldCodec<Ref<SceneObject>>::Read(const Json& j, Ref<SceneObject>& out, LoadContext& ctx,
                                        const std::string& path) {
    // Cleared first, so a null, a value of the wrong kind or a path that isn't found leaves the
    // reference empty rather than pointing at an earlier object.
    out.Reset();
    if (j.is_null()) return;
    if (!j.is_string())
        return ctx.Error(path, "expected an object path or null, got " + DescribeJson(j));
    // The named object may come later in the file, so the lookup waits for RunDeferred. The step
    // holds the addresses of the JSON value and of `out`, so neither may move or go before then.
    // The path is copied, because the caller's string may be a lease buffer that is rewritten for
    // the next key.
    ctx.Defer([target = &j, &out, &ctx, path] {
        if (SceneObject* o = ResolveObjectPath(*target, ctx, path)) out = o;
    });
}

namespace {

// The fixed argument of a call, read as the kind its operation takes; a
// missing argument (null) leaves the call without one.
void ReadCallArgument(const Json& arg, const EventCall& call, ArgKind kind, LoadContext& ctx,
                      const std::string& argPath, Value& out) {
    // Null passes without an error: the call then has no argument of its own and can take the one
    // given to Invoke.
    const auto expected = [&](const char* what) {
        if (!arg.is_null())
            ctx.Error(argPath, std::string("expected ") + what + ", got " + DescribeJson(arg));
    };
    switch (kind) {
        case ArgKind::None:
            if (!arg.is_null()) ctx.Error(argPath, "'" + call.operation + "' takes no argument");
            return;
        case ArgKind::Bool:
            if (!arg.is_boolean()) return expected("true or false");
            out = arg.get<bool>();
            return;
        case ArgKind::Int: {
            // Checked before reading so that 2.5 is refused here, while the Float case below
            // accepts both 2 and 2.5.
            if (!arg.is_number_integer()) return expected("an integer");
            int v = 0;
            FieldCodec<int>::Read(arg, v, ctx, argPath);
            out = v;
            return;
        }
        case ArgKind::Float:
            if (!arg.is_number()) return expected("a number");
            out = arg.get<float>();
            return;
        case ArgKind::String:
            if (!arg.is_string()) return expected("a string");
            out = arg.get<std::string>();
            return;
        case ArgKind::Object:
            if (!arg.is_string()) return expected("an object path");
            // Resolved at once, not deferred: this already runs in a deferred step, when the
            // file's objects exist.
            if (SceneObject* o = ResolveObjectPath(arg, ctx, argPath)) out = Ref<Object>(o);
            return;
    }
}

// Once every object of the file exists: the call's type, operation, target and argument.
void CheckCall(EventCall& call, const Json& arg, LoadContext& ctx, const std::string& at) {
    const TypeInfo* type = TypeRegistry::Get().Find(call.component);
    // Each failed lookup ends the check, since the later ones depend on it; a misspelt type gives
    // one error, not a string of them.
    if (!type)
        return ctx.Error(at + "/component", "unknown component type '" + call.component + "'");
    const OpInfo* op = type->FindOp(call.operation);
    if (!op)
        return ctx.Error(at + "/op", "component type '" + call.component + "' has no operation '" +
                                         call.operation + "'");
    // Only noted here, under the path of this call's "op", so that a later CheckNeeds error points
    // at the call that relies on the name.
    for (const auto& [kind, name] : op->needs)
        ctx.Need(kind, name, at + "/op", call.component + "." + call.operation);
    // An empty target is not an error here: it was either written as null or already reported when
    // its path failed to resolve.
    if (const SceneObject* target = call.target.Get()) {
        bool found = false;
        // The same isInstance test that Invoke uses to pick the component, so a call with no
        // possible receiver is caught at load.
        for (const auto& comp : target->Components()) found = found || type->isInstance(*comp);
        if (!found)
            ctx.Error(at + "/target", "object '" + target->Path() + "' has no " + call.component);
    }
    ReadCallArgument(arg, call, op->arg, ctx, at + "/arg", call.argument);
}

}  // namespace

void FieldCodec<EventList>::Read(const Json& j, EventList& out, LoadContext& ctx,
                                 const std::string& path) {
    if (!j.is_array()) return ctx.Error(path, "expected a list of calls, got " + DescribeJson(j));
    out.calls.clear();
    // Sized once, before any entry is read: the deferred steps keep references to these elements,
    // and growing the vector later would move them.
    out.calls.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
        const std::string at = path + "/" + std::to_string(i);
        const Json& c = j[i];
        if (!c.is_object() || !c.contains("target") || !c.contains("component") ||
            !c.contains("op")) {
            ctx.Error(
                at,
                "expected {\"target\": path, \"component\": type, \"op\": name[, \"arg\": value]}");
            // The entry keeps its blank slot, so the index in `calls` still matches the index in
            // the file's list.
            continue;
        }
        for (auto it = c.begin(); it != c.end(); ++it) {
            // A stray key is reported, but the rest of the call is still read, so its other
            // mistakes show up in the same load.
            if (it.key() != "target" && it.key() != "component" && it.key() != "op" &&
                it.key() != "arg")
                ctx.Error(at + "/" + it.key(),
                          "unknown key in a call (known: target, component, op, arg)");
        }
        EventCall& call = out.calls[i];
        ReadField(c["component"], call.component, ctx, at + "/component");
        ReadField(c["op"], call.operation, ctx, at + "/op");
        // Must come before the Defer below. Reading the target defers its own lookup, and deferred
        // steps run in the order they were added, so CheckCall finds the reference already
        // resolved.
        ReadField(c["target"], call.target, ctx, at + "/target");
        // The argument is copied into the step, with null standing for a missing one, whereas
        // `call` is held by reference.
        ctx.Defer([&call, &ctx, at, arg = c.contains("arg") ? c["arg"] : Json()] {
            CheckCall(call, arg, ctx, at);
        });
    }
}

// Goes through the keys of the JSON, not the table, so a field the file doesn't mention keeps its
// present value and an unknown key is reported without stopping the rest.
void ReadFieldsInto(void* owner, const std::vector<FieldInfo>& fields, const Json& j,
                    LoadContext& ctx, const std::string& path, std::string_view typeName,
                    std::vector<FieldRead>* reads) {
    if (!j.is_object())
        return ctx.Error(path, "expected an object of fields, got " + DescribeJson(j));
    LoadContext::PathLease at(ctx, path);
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        const FieldInfo* field = nullptr;
        for (auto f = fields.rbegin(); f != fields.rend(); ++f)  // the last of a name wins
            if (f->name.size() == key.size() && f->name[0] == key[0] && f->name == key) {
                field = &*f;
                break;
            }
        at.Key(key);
        if (!field) {
            ctx.Error(at, "unknown field '" + it.key() + "' of " + std::string(typeName));
            continue;
        }
        field->read(owner, it.value(), ctx, at);
        // Recorded even if the read reported an error. The entry points into the field table and
        // the JSON, so both must outlive `reads`.
        if (reads) reads->push_back({field, &it.value(), at, {}});
    }
}
