#include "platform/scene/SceneLoader.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <string_view>
#include <unordered_map>

#include "platform/scene/ContentFile.h"
#include "platform/scene/Engine.h"
#include "platform/scene/ParseCache.h"
#include "platform/scene/SceneTemplate.h"
#include "platform/scene/TypeBuilder.h"

namespace {

using namespace std::string_view_literals;

struct Staging {
    Engine& engine;
    LoadContext& ctx;
    std::vector<SceneObject*>& roots;
    struct Staged {
        Component* component;
        size_t pathAt, pathSize;  // its JSON path in `componentPaths`
    };
    std::vector<Staged> components;
    std::string componentPaths;                                  // one buffer for them all
    std::map<std::string, std::shared_ptr<const Json>> prefabs;  // read once per load
    int prefabDepth = 0;
    int objectDepth = 0;                 // levels of children above the object being read
    SceneTemplate* recording = nullptr;  // what this walk builds, kept
    std::unordered_map<const SceneObject*, int> recorded;  // object -> its index there
    size_t objectCount = 0;
    bool stopped = false;  // past a limit: nothing more is read
};

constexpr int kMaxPrefabDepth = 8;
// Levels of children, prefabs' included: far beyond a furnished house (7), and
// low enough that nothing that walks the hierarchy runs out of stack.
constexpr int kMaxObjectDepth = 100;
// Objects in one scene, prefabs' included: 57 times the gameplay scene's 1,752, and far below
// what prefabs of prefabs can multiply into within the nesting limit (8 levels of 10
// children each would make 11 million).
constexpr size_t kMaxSceneObjects = 100'000;

std::shared_ptr<const Json> ReadJsonFile(const std::filesystem::path& file,
                                         ContentReadError& error) {
    return ParseCache::Get().Read(file, error);
}

bool IsPrefabName(const std::string& name) {
    if (name.empty() || name.size() > 64) return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') return false;
    return true;
}

// The object entry of content/prefabs/NAME.json, or null after reporting why
// not under `path`/prefab.
const Json* LoadPrefab(Staging& s, const std::string& name, const std::string& path) {
    if (auto it = s.prefabs.find(name); it != s.prefabs.end()) return it->second.get();
    if (!IsPrefabName(name)) {
        s.ctx.Error(path + "/prefab",
                    "expected a prefab name of letters, digits, '_' or '-', got \"" + name + "\"");
        return nullptr;
    }
    const std::filesystem::path file = s.engine.ContentDir() / "prefabs" / (name + ".json");
    ContentReadError error;
    std::shared_ptr<const Json> j = ReadJsonFile(file, error);
    if (!j) {
        const std::string at = error.jsonPath.empty() ? "" : " at " + error.jsonPath;
        s.ctx.Error(path + "/prefab",
                    "the prefab file " + file.string() + at + ": " + error.message);
        return nullptr;
    }
    if (!j->is_object()) {
        s.ctx.Error(path + "/prefab", "the prefab file " + file.string() + " must hold one object");
        return nullptr;
    }
    return s.prefabs.emplace(name, std::move(j)).first->second.get();
}

bool KnownKey(const std::string& key, std::initializer_list<const char*> keys) {
    for (const char* k : keys)
        if (key == k) return true;
    return false;
}

void ReadComponent(Staging& s, SceneObject& owner, const Json& j, const std::string& path) {
    const Json* typeName = nullptr;
    const Json* enabled = nullptr;
    const Json* fields = nullptr;
    bool unknownKeys = false;
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string_view key = it.key();
            if (key == "type"sv)
                typeName = &it.value();
            else if (key == "enabled"sv)
                enabled = &it.value();
            else if (key == "fields"sv)
                fields = &it.value();
            else
                unknownKeys = true;
        }
    }
    if (!typeName || !typeName->is_string())
        return s.ctx.Error(path,
                           "expected {\"type\": name, \"fields\": {...}}, got " + DescribeJson(j));
    if (unknownKeys)  // reported after the type, as a component without one says nothing more
        for (auto it = j.begin(); it != j.end(); ++it)
            if (!KnownKey(it.key(), {"type", "enabled", "fields"}))
                s.ctx.Error(path + "/" + it.key(),
                            "unknown key in a component (known: type, enabled, fields)");
    const std::string& name = typeName->get_ref<const std::string&>();
    const TypeInfo* type = TypeRegistry::Get().Find(name);
    if (!type) return s.ctx.Error(path + "/type", "unknown component type '" + name + "'");
    if (!type->create)
        return s.ctx.Error(path + "/type", "component type '" + name + "' cannot be authored");
    Component* c = owner.AddComponent(*type);
    if (enabled) {
        bool value = true;
        ReadField(*enabled, value, s.ctx, LoadContext::PathLease(s.ctx, path, "enabled"));
        c->SetEnabled(value);
    }
    SceneTemplate* t = s.recording;
    if (t) {
        t->parts.push_back(
            {type, enabled ? (c->Enabled() ? 1 : 0) : -1, t->fields.size(), 0, path});
        t->objects.back().partCount++;
    }
    if (fields)
        ReadFieldsInto(c, type->fields, *fields, s.ctx,
                       LoadContext::PathLease(s.ctx, path, "fields"), name,
                       t ? &t->fields : nullptr);
    if (t) {
        SceneTemplate::Part& part = t->parts.back();
        part.fieldCount = t->fields.size() - part.firstField;
        // The values as read, after every field of the component: a later
        // key of the same name overwrites, and the copy must be what stays.
        for (size_t f = part.firstField; f < t->fields.size(); ++f)
            if (t->fields[f].field->copyOut) t->fields[f].copy = t->fields[f].field->copyOut(c);
    }
    s.components.push_back({c, s.componentPaths.size(), path.size()});
    s.componentPaths += path;
}

// The keys of an object entry. An entry built from a prefab sees the prefab's
// keys folded in below its own: the entry's values win, and its components and
// children come after the prefab's. Folding points into the parsed files
// instead of merging copies of them.
struct ObjectKeys {
    // Lists read one after the other, the deepest prefab's first; or a single
    // value that is not a list, reported as such.
    struct Lists {
        std::array<const Json*, kMaxPrefabDepth + 1> parts{};
        size_t count = 0;
        // How many entries the lists hold together (0 for a value that is not a list).
        size_t Size() const {
            size_t n = 0;
            for (size_t p = 0; p < count; ++p)
                if (parts[p]->is_array()) n += parts[p]->size();
            return n;
        }
        void AddBelow(const Json& lower) {
            if (count == 0) {
                parts[0] = &lower;
                count = 1;
            } else if (lower.is_array() && parts[0]->is_array() && count < parts.size()) {
                std::copy_backward(parts.begin(), parts.begin() + count, parts.begin() + count + 1);
                parts[0] = &lower;
                ++count;
            }
        }
    };
    const Json* name = nullptr;
    const Json* active = nullptr;
    const Json* tag = nullptr;
    const Json* layer = nullptr;
    const Json* position = nullptr;
    const Json* rotation = nullptr;
    const Json* scale = nullptr;
    const Json* prefab = nullptr;  // of the layer folded last: the next one down
    Lists components;
    Lists children;
};

// Folds the keys of `layer` in below those seen so far; unknown keys are
// reported under `path`. One pass over the keys: scene files are large.
void FoldKeys(Staging& s, const Json& layer, ObjectKeys& k, const std::string& path) {
    k.prefab = nullptr;
    auto keep = [](const Json*& slot, const Json& value) {
        if (!slot) slot = &value;
    };
    for (auto it = layer.begin(); it != layer.end(); ++it) {
        const std::string_view key = it.key();
        const Json& value = it.value();
        if (key == "name"sv)
            keep(k.name, value);
        else if (key == "active"sv)
            keep(k.active, value);
        else if (key == "tag"sv)
            keep(k.tag, value);
        else if (key == "layer"sv)
            keep(k.layer, value);
        else if (key == "position"sv)
            keep(k.position, value);
        else if (key == "rotation"sv)
            keep(k.rotation, value);
        else if (key == "scale"sv)
            keep(k.scale, value);
        else if (key == "components"sv)
            k.components.AddBelow(value);
        else if (key == "children"sv)
            k.children.AddBelow(value);
        else if (key == "prefab"sv)
            k.prefab = &value;
        else
            s.ctx.Error(path + "/" + it.key(),
                        "unknown key in an object (known: name, active, tag, layer, position, "
                        "rotation, scale, components, children, prefab)");
    }
}

void ReadObject(Staging& s, SceneObject* parent, const Json& j, const std::string& path);

// Reads `lists` as one list under `path` (".../components" or ".../children").
template <typename ReadOne>
void ReadLists(Staging& s, const ObjectKeys::Lists& lists, const std::string& path,
               ReadOne&& readOne) {
    if (lists.count == 0) return;
    if (!lists.parts[0]->is_array())
        return s.ctx.Error(path, "expected a list, got " + DescribeJson(*lists.parts[0]));
    size_t index = 0;
    LoadContext::PathLease at(s.ctx, path);
    for (size_t p = 0; p < lists.count; ++p)
        for (const Json& element : *lists.parts[p]) {
            at.Index(index++);
            readOne(element, at.Str());
        }
}

void BuildObject(Staging& s, SceneObject* parent, const ObjectKeys& k, const std::string& path) {
    LoadContext::PathLease at(s.ctx, path);  // one path for each key in turn
    std::string objectName;
    if (!k.name) {
        s.ctx.Error(path, "an object needs a \"name\"");
    } else {
        at.Key("name");
        ReadField(*k.name, objectName, s.ctx, at);
    }
    if (objectName.find('/') != std::string::npos)
        s.ctx.Error(path + "/name", "an object name cannot hold '/'");

    if (++s.objectCount > kMaxSceneObjects) {
        s.ctx.Error(path, "the scene makes more than " + std::to_string(kMaxSceneObjects) +
                              " objects, prefabs' children included (prefabs that hold many "
                              "of each other?)");
        s.stopped = true;
        return;
    }
    SceneObject* o = s.engine.CreateStaged(std::move(objectName), parent);
    if (!parent) s.roots.push_back(o);
    s.engine.ReserveStaged(*o, k.components.Size(), k.children.Size());
    if (k.active) {
        bool value = true;
        at.Key("active");
        ReadField(*k.active, value, s.ctx, at);
        o->SetActive(value);
    }
    if (k.tag) {
        at.Key("tag");
        ReadField(*k.tag, o->tag, s.ctx, at);
    }
    if (k.layer) {
        at.Key("layer");
        ReadField(*k.layer, o->layer, s.ctx, at);
        if (o->layer < 0 || o->layer > 31) s.ctx.Error(at, "expected a layer in 0..31");
    }
    if (k.position) {
        at.Key("position");
        ReadField(*k.position, o->transform.localPosition, s.ctx, at);
    }
    if (k.rotation) {
        at.Key("rotation");
        ReadField(*k.rotation, o->transform.localRotation, s.ctx, at);
    }
    if (k.scale) {
        at.Key("scale");
        ReadField(*k.scale, o->transform.localScale, s.ctx, at);
    }
    if (SceneTemplate* t = s.recording) {
        // Components come after the object and before its children: a part's
        // object is the last one recorded when it is read.
        const auto up = parent ? s.recorded.find(parent) : s.recorded.end();
        s.recorded[o] = static_cast<int>(t->objects.size());
        t->objects.push_back({up == s.recorded.end() ? -1 : up->second, o->name, o->ActiveSelf(),
                              o->tag, o->layer, o->transform.localPosition,
                              o->transform.localRotation, o->transform.localScale, t->parts.size(),
                              0, k.children.Size()});
    }
    at.Key("components");
    ReadLists(s, k.components, at,
              [&](const Json& c, const std::string& where) { ReadComponent(s, *o, c, where); });
    at.Key("children");
    ++s.objectDepth;
    ReadLists(s, k.children, at,
              [&](const Json& c, const std::string& where) { ReadObject(s, o, c, where); });
    --s.objectDepth;
}

void ReadObject(Staging& s, SceneObject* parent, const Json& j, const std::string& entryPath) {
    if (s.stopped || s.ctx.ErrorsFull()) {
        s.stopped = true;
        return;
    }
    if (!j.is_object()) return s.ctx.Error(entryPath, "expected an object, got " + DescribeJson(j));
    if (s.objectDepth >= kMaxObjectDepth)
        return s.ctx.Error(entryPath, "objects nest deeper than " +
                                          std::to_string(kMaxObjectDepth) + " levels of children");
    ObjectKeys k;
    FoldKeys(s, j, k, entryPath);
    // A prefab entry: the object is built from the prefab's own entry, which
    // may name a prefab in turn; nesting counts through children too, so a
    // prefab that holds itself is caught.
    const std::string* path = &entryPath;
    std::string prefabPath;  // made only for a prefab entry
    const int depthBefore = s.prefabDepth;
    bool ok = true;
    while (k.prefab) {
        if (!k.prefab->is_string()) {
            s.ctx.Error(*path + "/prefab",
                        "expected a prefab name, got " + DescribeJson(*k.prefab));
            ok = false;
            break;
        }
        if (s.prefabDepth >= kMaxPrefabDepth) {
            s.ctx.Error(*path + "/prefab", "prefabs nest deeper than " +
                                               std::to_string(kMaxPrefabDepth) + " (a cycle?)");
            ok = false;
            break;
        }
        const std::string& prefabName = k.prefab->get_ref<const std::string&>();
        const Json* base = LoadPrefab(s, prefabName, *path);
        if (!base) {
            ok = false;
            break;
        }
        if (path != &prefabPath) prefabPath = entryPath;
        prefabPath.append("/<").append(prefabName).append(">");
        path = &prefabPath;
        ++s.prefabDepth;
        FoldKeys(s, *base, k, *path);
    }
    if (ok) BuildObject(s, parent, k, *path);
    s.prefabDepth = depthBefore;
}

SceneObject* FindStaged(const std::vector<SceneObject*>& roots, std::string_view path) {
    const std::vector<SceneObject*>* level = &roots;
    SceneObject* at = nullptr;
    size_t start = 0;
    while (start <= path.size()) {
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

// Builds the objects of `t` as the walk that made it did, in the same order,
// so that references, validation and hooks see what a walk would give them.
void Replay(Staging& s, const SceneTemplate& t, std::vector<SceneObject*>& made,
            std::vector<Component*>& parts) {
    made.clear();
    parts.clear();
    made.reserve(t.objects.size());
    parts.reserve(t.parts.size());
    for (const SceneTemplate::Object& e : t.objects) {
        SceneObject* parent = e.parent < 0 ? nullptr : made[static_cast<size_t>(e.parent)];
        SceneObject* o = s.engine.CreateStaged(e.name, parent);
        made.push_back(o);
        if (!parent) s.roots.push_back(o);
        s.engine.ReserveStaged(*o, e.partCount, e.childCount);
        o->SetActive(e.active);
        o->tag = e.tag;
        o->layer = e.layer;
        o->transform.localPosition = e.position;
        o->transform.localRotation = e.rotation;
        o->transform.localScale = e.scale;
        for (size_t p = e.firstPart; p < e.firstPart + e.partCount; ++p) {
            const SceneTemplate::Part& part = t.parts[p];
            Component* c = o->AddComponent(*part.type);
            parts.push_back(c);
            if (part.enabled >= 0) c->SetEnabled(part.enabled != 0);
            for (size_t f = part.firstField; f < part.firstField + part.fieldCount; ++f) {
                const FieldRead& r = t.fields[f];
                if (r.copy)
                    r.field->copyIn(c, r.copy.get());
                else
                    r.field->read(c, *r.value, s.ctx, r.path);
            }
        }
    }
}

// Walks the scene file's objects as a first load does, recording what it builds.
void WalkScene(Staging& s, const Json& root) {
    if (!root.is_object() || !root.contains("objects") || !root["objects"].is_array())
        return s.ctx.Error("", "expected {\"objects\": [...]} at the top");
    for (auto it = root.begin(); it != root.end(); ++it)
        if (it.key() != "objects")
            s.ctx.Error("/" + it.key(), "unknown key at the top (known: objects)");
    const Json& list = root["objects"];
    for (size_t i = 0; i < list.size(); ++i)
        ReadObject(s, nullptr, list[i], "/objects/" + std::to_string(i));
}

// Each component checks what it was given, in the order they were read.
void ValidateStaged(Staging& s, const SceneTemplate* prepared,
                    const std::vector<Component*>& replayed) {
    if (prepared) {
        for (size_t i = 0; i < replayed.size(); ++i)
            replayed[i]->Validate(s.ctx, prepared->parts[i].path);
        return;
    }
    std::string at;
    for (const Staging::Staged& c : s.components) {
        at.assign(s.componentPaths, c.pathAt, c.pathSize);
        c.component->Validate(s.ctx, at);
    }
}

// Only a file that loads cleanly is kept: a walk reports every problem.
void KeepRecording(Staging& s, const std::filesystem::path& file,
                   std::shared_ptr<SceneTemplate> recording) {
    if (s.ctx.HasErrors()) return TemplateCache::Get().Keep(file, nullptr);
    const std::filesystem::path prefabDir = s.engine.ContentDir() / "prefabs";
    for (const auto& [name, json] : s.prefabs)
        recording->prefabs.emplace_back(prefabDir / (name + ".json"), json);
    s.recorded.clear();
    TemplateCache::Get().Keep(file, std::move(recording));
}

}  // namespace

bool SceneLoader::Stage(Engine& engine, const std::filesystem::path& file,
                        std::vector<SceneObject*>& stagedRoots, std::vector<ContentError>& errors) {
    LoadContext ctx(file.string());
    ContentReadError readError;
    const std::shared_ptr<const Json> parsed = ReadJsonFile(file, readError);
    if (!parsed) {
        errors.push_back({file.string(), readError.jsonPath, readError.message});
        return false;
    }

    std::vector<SceneObject*> roots;
    Staging s{engine, ctx, roots, {}, {}, {}, 0, 0, nullptr, {}, 0, false};
    // Buffers kept from the last load: a level restart loads the same file
    // again, and growing these anew (or one large block each) was a large part
    // of its allocation cost. Taken, not shared, should a load ever nest.
    thread_local std::vector<Staging::Staged> keptComponents;
    thread_local std::string keptPaths;
    s.components = std::move(keptComponents);
    s.componentPaths = std::move(keptPaths);
    s.components.clear();
    s.componentPaths.clear();
    thread_local std::vector<SceneObject*> madeObjects;
    thread_local std::vector<Component*> madeParts;
    thread_local std::vector<std::function<void()>> keptSteps;
    ctx.UseDeferredBuffer(std::move(keptSteps));
    const std::shared_ptr<const SceneTemplate> prepared =
        TemplateCache::Get().Find(engine.ContentDir(), file, parsed);
    std::shared_ptr<SceneTemplate> recording;
    if (prepared) {
        Replay(s, *prepared, madeObjects, madeParts);
        ctx.findObject = [&](std::string_view path) {
            const auto it = prepared->references.find(path);
            return it != prepared->references.end() ? madeObjects[static_cast<size_t>(it->second)]
                                                    : FindStaged(roots, path);
        };
    } else {
        recording = std::make_shared<SceneTemplate>();
        recording->contentDir = engine.ContentDir();
        recording->scene = parsed;
        s.recording = recording.get();
        WalkScene(s, *parsed);
        ctx.findObject = [&](std::string_view path) {
            SceneObject* o = FindStaged(roots, path);
            const auto index = o ? s.recorded.find(o) : s.recorded.end();
            if (index != s.recorded.end())
                recording->references.emplace(std::string(path), index->second);
            return o;
        };
    }
    ctx.RunDeferred();
    keptSteps = ctx.TakeDeferredBuffer();
    if (!ctx.HasErrors()) ValidateStaged(s, prepared.get(), madeParts);
    if (!ctx.HasErrors()) ctx.CheckNeeds();
    keptComponents = std::move(s.components);
    keptPaths = std::move(s.componentPaths);
    if (!prepared) KeepRecording(s, file, std::move(recording));

    if (ctx.HasErrors()) {
        engine.DiscardStaged(roots);
        errors.insert(errors.end(), ctx.Errors().begin(), ctx.Errors().end());
        return false;
    }
    stagedRoots.insert(stagedRoots.end(), roots.begin(), roots.end());
    return true;
}

void SceneLoader::ReadAhead(const std::filesystem::path& contentDir) {
    if constexpr (!ParseCache::kReadsAhead) return;
    std::vector<std::pair<std::uintmax_t, std::filesystem::path>> found;
    for (const char* folder : {"scenes", "prefabs"}) {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(contentDir / folder, ec)) {
            std::error_code sizeError;
            if (entry.path().extension() == ".json" && entry.is_regular_file(sizeError))
                found.emplace_back(entry.file_size(sizeError), entry.path());
        }
    }
    // Largest first: the big scene files take longest and are wanted soonest.
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<std::filesystem::path> files;
    for (auto& [size, path] : found) files.push_back(std::move(path));
    ParseCache::Get().ReadAhead(std::move(files), 2);
}

void SceneLoader::StopReadingAhead() {
    ParseCache::Get().StopReadingAhead();
}

void SceneLoader::SetWallClock(time_t (*now)()) {
    ParseCache::SetWallClock(now);
}

bool SceneLoader::Check(Engine& engine, const std::filesystem::path& file,
                        std::vector<ContentError>& errors) {
    std::vector<SceneObject*> staged;
    if (!Stage(engine, file, staged, errors)) return false;
    engine.DiscardStaged(staged);
    return true;
}
