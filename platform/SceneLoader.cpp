/*
 * Turns a scene's JSON file into staged object trees, all or nothing. Stage parses the file,
 * ReadObject builds the objects depth first and expands prefabs on the way, and problems gather in
 * one LoadContext, so a single load can report many. Once the trees exist the deferred steps run,
 * then the components' Validate, then the check of needed names; the last two are skipped after an
 * earlier error. On failure the staged objects are discarded, on success their roots go to the
 * caller.
 */
#include "platform/SceneLoader.h"

#include <cctype>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/Engine.h"
#include "platform/TypeBuilder.h"

namespace {

// The state of one load, passed down the recursion. ctx and roots refer to locals of Stage, so a
// Staging must not outlive that call.
struct Staging {
    Engine& engine;
    LoadContext& ctx;
    std::vector<SceneObject*>& roots;
    std::vector<std::pair<Component*, std::string>> components;  // with their JSON paths
    std::map<std::string, std::shared_ptr<const Json>> prefabs;  // read once per load
    // How many prefab expansions ReadObject is inside right now.
    int prefabDepth = 0;
};

// Ends the recursion of a prefab that contains itself, directly or through others: eight nested
// expansions are read, the ninth is reported.
constexpr int kMaxPrefabDepth = 8;

std::string LineAndColumn(const std::string& text, size_t byte);

// Parsed files, kept between loads: a level restart reads the same large
// scene and prefab files again, and parsing is most of a load. An entry is
// used only while the file's text is the same, so an edited file is read anew.
struct ParsedFile {
    std::string text;
    std::shared_ptr<const Json> json;
};

std::shared_ptr<const Json> ReadJsonFile(const std::filesystem::path& file, std::string& error) {
    // One entry per path as spelled, replaced when the text differs and kept until the program
    // ends.
    static std::map<std::string, ParsedFile> cache;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read the file";
        return nullptr;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string text = buffer.str();
    const std::string key = file.string();
    // The file is read in full every time; a hit saves only the parsing.
    if (auto it = cache.find(key); it != cache.end() && it->second.text == text)
        return it->second.json;
    try {
        auto json = std::make_shared<const Json>(Json::parse(text));
        // The text is moved only after the parse succeeded. When parsing throws, the handler still
        // needs it to find the line, and an older entry for this path stays.
        cache[key] = {std::move(text), json};
        return json;
    } catch (const Json::parse_error& e) {
        // LineAndColumn wants the number of bytes before the error: a byte of 5 is passed as 4
        // and, with no newline before it, gives column 5. The test keeps 0 from wrapping round, as
        // the type is unsigned.
        error = "not valid JSON at " + LineAndColumn(text, e.byte ? e.byte - 1 : 0);
        return nullptr;
    }
}

// The name becomes part of a file path, so separators and dots are refused: "../x" fails at its
// first character.
bool IsPrefabName(const std::string& name) {
    if (name.empty() || name.size() > 64) return false;
    // Without the cast a byte above 127 could reach isalnum as a negative value, which is
    // undefined.
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') return false;
    return true;
}

// The object entry of content/prefabs/NAME.json, or null after reporting why not.
const Json* LoadPrefab(Staging& s, const std::string& name, const std::string& path) {
    if (!IsPrefabName(name)) {
        s.ctx.Error(path,
                    "expected a prefab name of letters, digits, '_' or '-', got \"" + name + "\"");
        return nullptr;
    }
    // The first successful reading holds for the whole load, so all uses of a prefab are built
    // from the same text. Failures are not stored and are reported at each use.
    if (auto it = s.prefabs.find(name); it != s.prefabs.end()) return it->second.get();
    const std::filesystem::path file = s.engine.ContentDir() / "prefabs" / (name + ".json");
    std::string error;
    std::shared_ptr<const Json> j = ReadJsonFile(file, error);
    if (!j) {
        s.ctx.Error(path, "the prefab file " + file.string() + ": " + error);
        return nullptr;
    }
    if (!j->is_object()) {
        s.ctx.Error(path, "the prefab file " + file.string() + " must hold one object");
        return nullptr;
    }
    // The map shares ownership of the parsed entry, so the plain pointer stays good for the rest
    // of the load.
    return s.prefabs.emplace(name, std::move(j)).first->second.get();
}

bool KnownKey(const std::string& key, std::initializer_list<const char*> keys) {
    for (const char* k : keys)
        if (key == k) return true;
    return false;
}

// Unknown keys are reported and reading goes on, but without a usable type there is nothing to
// create, so those cases return early.
void ReadComponent(Staging& s, SceneObject& owner, const Json& j, const std::string& path) {
    if (!j.is_object() || !j.contains("type") || !j["type"].is_string())
        return s.ctx.Error(path,
                           "expected {\"type\": name, \"fields\": {...}}, got " + DescribeJson(j));
    for (auto it = j.begin(); it != j.end(); ++it)
        if (!KnownKey(it.key(), {"type", "enabled", "fields"}))
            s.ctx.Error(path + "/" + it.key(),
                        "unknown key in a component (known: type, enabled, fields)");
    const std::string typeName = j["type"].get<std::string>();
    const TypeInfo* type = TypeRegistry::Get().Find(typeName);
    if (!type) return s.ctx.Error(path + "/type", "unknown component type '" + typeName + "'");
    if (!type->create)
        return s.ctx.Error(path + "/type", "component type '" + typeName + "' cannot be authored");
    Component* c = owner.AddComponent(*type);
    if (j.contains("enabled")) {
        bool enabled = true;
        ReadField(j["enabled"], enabled, s.ctx, path + "/enabled");
        c->SetEnabled(enabled);
    }
    if (j.contains("fields"))
        ReadFieldsInto(c, type->fields, j["fields"], s.ctx, path + "/fields", typeName);
    // Listed even if a field was wrong; Stage validates the list only when the load has no errors
    // by then.
    s.components.emplace_back(c, path);
}

// Builds one object, then its components, then its children, so a parent is staged before what
// hangs below it. An error in one part is recorded and the other parts are still read.
void ReadObject(Staging& s, SceneObject* parent, const Json& j, const std::string& path) {
    if (!j.is_object()) return s.ctx.Error(path, "expected an object, got " + DescribeJson(j));
    // One pass over the keys: scene files are large and lookups add up.
    const Json* name = nullptr;
    const Json* active = nullptr;
    const Json* tag = nullptr;
    const Json* layer = nullptr;
    const Json* position = nullptr;
    const Json* rotation = nullptr;
    const Json* scale = nullptr;
    const Json* components = nullptr;
    const Json* children = nullptr;
    const Json* prefab = nullptr;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        const Json* value = &it.value();
        if (key == "name")
            name = value;
        else if (key == "active")
            active = value;
        else if (key == "tag")
            tag = value;
        else if (key == "layer")
            layer = value;
        else if (key == "position")
            position = value;
        else if (key == "rotation")
            rotation = value;
        else if (key == "scale")
            scale = value;
        else if (key == "components")
            components = value;
        else if (key == "children")
            children = value;
        else if (key == "prefab")
            prefab = value;
        else
            s.ctx.Error(path + "/" + key,
                        "unknown key in an object (known: name, active, tag, layer, position, "
                        "rotation, scale, components, children, prefab)");
    }
    // A prefab entry: the object is built from the prefab's own entry, and
    // this entry's keys then override its name and placement and add to its
    // components and children.
    if (prefab) {
        if (!prefab->is_string())
            return s.ctx.Error(path + "/prefab",
                               "expected a prefab name, got " + DescribeJson(*prefab));
        if (s.prefabDepth >= kMaxPrefabDepth)
            return s.ctx.Error(
                path + "/prefab",
                "prefabs nest deeper than " + std::to_string(kMaxPrefabDepth) + " (a cycle?)");
        const std::string prefabName = prefab->get<std::string>();
        const Json* base = LoadPrefab(s, prefabName, path + "/prefab");
        if (!base) return;
        // Merges into a copy, as the prefab's entry serves other uses too. A prefab with children
        // A and B, used by an entry named Door2 with child C, gives Door2 with children A, B and
        // C; a position in the entry replaces the prefab's.
        Json merged = *base;
        merged.erase("prefab");
        const bool nested = base->contains("prefab");
        for (auto it = j.begin(); it != j.end(); ++it) {
            // This is the link being expanded now; copying it would expand the same prefab again
            // until the depth limit.
            if (it.key() == "prefab") continue;
            if ((it.key() == "components" || it.key() == "children") && merged.contains(it.key()) &&
                merged[it.key()].is_array() && it.value().is_array()) {
                for (const Json& extra : it.value()) merged[it.key()].push_back(extra);
            } else {
                merged[it.key()] = it.value();
            }
        }
        // A prefab based on another keeps that link, so the recursive call expands the next one
        // with the keys merged so far laid over it.
        if (nested) merged["prefab"] = (*base)["prefab"];
        ++s.prefabDepth;
        // Messages from merged content carry the prefab's name, as in /objects/2/<Door>. Indexes
        // below it count in the merged lists: after two children of the prefab, the entry's own
        // first child is children/2.
        ReadObject(s, parent, merged, path + "/<" + prefabName + ">");
        --s.prefabDepth;
        return;
    }
    std::string objectName;
    // A nameless object is still built, so that errors inside it come to light in the same load.
    if (!name)
        s.ctx.Error(path, "an object needs a \"name\"");
    else
        ReadField(*name, objectName, s.ctx, path + "/name");
    // FindStaged splits paths at '/', so an object with such a name could not be found.
    if (objectName.find('/') != std::string::npos)
        s.ctx.Error(path + "/name", "an object name cannot hold '/'");

    SceneObject* o = s.engine.CreateStaged(std::move(objectName), parent);
    if (!parent) s.roots.push_back(o);
    // The keys from here on are optional; without one, the object keeps the value it was created
    // with.
    if (active) {
        bool value = true;
        ReadField(*active, value, s.ctx, path + "/active");
        o->SetActive(value);
    }
    if (tag) ReadField(*tag, o->tag, s.ctx, path + "/tag");
    if (layer) {
        ReadField(*layer, o->layer, s.ctx, path + "/layer");
        // Raycasts test the layer as one bit of a mask, which gives the range 0 to 31.
        if (o->layer < 0 || o->layer > 31)
            s.ctx.Error(path + "/layer", "expected a layer in 0..31");
    }
    if (position) ReadField(*position, o->transform.localPosition, s.ctx, path + "/position");
    if (rotation) ReadField(*rotation, o->transform.localRotation, s.ctx, path + "/rotation");
    if (scale) ReadField(*scale, o->transform.localScale, s.ctx, path + "/scale");
    if (components) {
        if (!components->is_array()) {
            s.ctx.Error(path + "/components", "expected a list, got " + DescribeJson(*components));
        } else {
            for (size_t i = 0; i < components->size(); ++i)
                ReadComponent(s, *o, (*components)[i], path + "/components/" + std::to_string(i));
        }
    }
    if (children) {
        if (!children->is_array()) {
            s.ctx.Error(path + "/children", "expected a list, got " + DescribeJson(*children));
        } else {
            for (size_t i = 0; i < children->size(); ++i)
                ReadObject(s, o, (*children)[i], path + "/children/" + std::to_string(i));
        }
    }
}

// Follows a path one name per level, starting among the roots. The first sibling with the name is
// taken and there is no going back: if it lacks the next part the result is null, even when a
// later sibling of the same name has it.
SceneObject* FindStaged(const std::vector<SceneObject*>& roots, std::string_view path) {
    const std::vector<SceneObject*>* level = &roots;
    SceneObject* at = nullptr;
    size_t start = 0;
    while (start <= path.size()) {
        // After the last '/' find returns npos, which min turns into the path's length. "A/BC"
        // gives the parts 0 to 1 and 2 to 4; start is then 5, past the size of 4, and the loop
        // ends.
        const size_t end = std::min(path.find('/', start), path.size());
        const std::string_view part = path.substr(start, end - start);
        at = nullptr;
        for (SceneObject* o : *level)
            if (o->name == part) {
                at = o;
                break;
            }
        if (!at) return nullptr;
        level = &at->Children();
        start = end + 1;
    }
    return at;
}

// Both numbers start at 1, and columns count bytes, so a multi-byte character moves the column by
// more than one.
std::string LineAndColumn(const std::string& text, size_t byte) {
    size_t line = 1, col = 1;
    for (size_t i = 0; i < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(col);
}

}  // namespace

// Appends to the caller's lists without clearing them: roots on success, errors on failure, when
// stagedRoots is left untouched.
bool SceneLoader::Stage(Engine& engine, const std::filesystem::path& file,
                        std::vector<SceneObject*>& stagedRoots, std::vector<ContentError>& errors) {
    LoadContext ctx(file.string());
    std::string readError;
    const std::shared_ptr<const Json> parsed = ReadJsonFile(file, readError);
    if (!parsed) {
        errors.push_back({file.string(), "", readError});
        return false;
    }
    const Json& root = *parsed;

    std::vector<SceneObject*> roots;
    Staging s{engine, ctx, roots, {}, {}, 0};
    if (!root.is_object() || !root.contains("objects") || !root["objects"].is_array()) {
        ctx.Error("", "expected {\"objects\": [...]} at the top");
    } else {
        for (auto it = root.begin(); it != root.end(); ++it)
            if (it.key() != "objects")
                ctx.Error("/" + it.key(), "unknown key at the top (known: objects)");
        const Json& list = root["objects"];
        for (size_t i = 0; i < list.size(); ++i)
            ReadObject(s, nullptr, list[i], "/objects/" + std::to_string(i));
    }
    // Refers to the local roots, so the lookup is usable only during this call.
    ctx.findObject = [&roots](std::string_view path) { return FindStaged(roots, path); };
    ctx.RunDeferred();
    // Validate sees only objects that were read and resolved without error. It can add errors
    // itself, hence the fresh test before CheckNeeds.
    if (!ctx.HasErrors())
        for (auto& [c, path] : s.components) c->Validate(ctx, path);
    if (!ctx.HasErrors()) ctx.CheckNeeds();

    if (ctx.HasErrors()) {
        engine.DiscardStaged(roots);
        errors.insert(errors.end(), ctx.Errors().begin(), ctx.Errors().end());
        return false;
    }
    stagedRoots.insert(stagedRoots.end(), roots.begin(), roots.end());
    return true;
}

// A trial load with all of Stage's checks. Stage discards its own objects on failure, so only a
// success leaves any to discard here.
bool SceneLoader::Check(Engine& engine, const std::filesystem::path& file,
                        std::vector<ContentError>& errors) {
    std::vector<SceneObject*> staged;
    if (!Stage(engine, file, staged, errors)) return false;
    engine.DiscardStaged(staged);
    return true;
}
