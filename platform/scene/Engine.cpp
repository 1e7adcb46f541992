/*
 * Runs a scene: owns its objects, calls their components' hooks, steps each frame and swaps one
 * scene for the next. Propagate turns changes of activity into Awake, OnEnable and OnDisable; a
 * component then waits on the start list and joins the per-frame lists after its Start. Destroy
 * only queues, and ProcessDestroys frees the targets at the end of the frame or after a load.
 * Hooks may call back into the engine at nearly any step, so loops here use indices, Refs or lists
 * taken out beforehand, and flags are set before the hook they guard.
 */
#include "platform/scene/Engine.h"

#include <algorithm>
#include <cassert>

#include "platform/core/Debug.h"
#include "platform/core/PreferenceStore.h"
#include "platform/core/Reflection.h"
#include "platform/scene/SceneLoader.h"

Engine* Engine::current = nullptr;

Engine& Engine::Current() {
    assert(current && "no engine is running");
    return *current;
}

PreferenceStore& Prefs() {
    return Engine::Current().Prefs();
}

// A negative scale becomes 0, and so does NaN, as std::max keeps its first argument when the
// comparison fails. At 0 game time stands still while unscaled time goes on.
void Time::SetTimeScale(float scale) {
    Engine::Current().Time().timeScale = std::max(0.0f, scale);
}

Engine::Engine(Config config)
    : clock(std::move(config.clock)),
      services(std::move(config.services)),
      prefs(std::move(config.prefs)),
      contentDir(std::move(config.contentDir)) {
    if (!clock) clock = std::make_unique<RealClock>();
    if (!prefs) prefs = std::make_unique<PreferenceStore>();
    assert(services && "an engine needs its platform services");
    current = this;
    // Starts from the clock's present reading, so the first frame's delta covers the time since
    // construction and not all the clock has counted.
    time.unscaledTime = clock->Now();
}

Engine::~Engine() {
    // The hooks that run now belong to this engine's objects and ask for the
    // current engine: it is this one while they run, whichever was current
    // before (a benchmark's long-lived scene outlives the engines made after it).
    Engine* const before = current;
    current = this;
    // Objects first, with their hooks, while services and preferences still exist.
    std::vector<SceneObject*> all = roots;
    // Every root is disabled before the first OnDestroy, and every OnDestroy has run before the
    // first object is freed, so a hook can still reach objects under other roots.
    for (SceneObject* o : all) {
        o->surviveSceneLoads = false;
        Propagate(*o, false);
    }
    for (SceneObject* o : all) CallOnDestroy(*o);
    // Off the list in one go: taking each root off in turn scanned the list from its front.
    roots.clear();
    for (SceneObject* o : all) Delete(*o, false);
    calls.clear();
    hooks.clear();
    ++hooksVersion;
    // The per-phase copies hold the same callables, so they are emptied too while the services
    // still exist.
    for (std::vector<Hook>& copy : phaseHooks) copy.clear();
    while (!serviceList.empty()) {  // newest first; one going may still ask for older ones
        std::unique_ptr<EngineService> going = std::move(serviceList.back().service);
        serviceBySlot[serviceList.back().slot] = nullptr;
        serviceList.pop_back();
        going.reset();
    }
    // If this engine was already current there is nothing to go back to, and null replaces a
    // pointer that would dangle.
    current = before == this ? nullptr : before;
}

// ---------------------------------------------------------------- objects

SceneObject* Engine::CreateStaged(std::string name, SceneObject* parent) {
    auto made = std::make_unique<SceneObject>(std::move(name));
    SceneObject* o = made.get();
    o->engine = this;
    // The object's index in `owned`, which lets Delete take it out without a search. Until inScene
    // is set no hook runs for the object, and a staged root is not on `roots` either.
    o->ownedSlot = owned.size();
    owned.push_back(std::move(made));
    if (parent) {
        o->parent = parent;
        parent->children.push_back(o);
    }
    return o;
}

SceneObject* Engine::CreateObject(std::string name, SceneObject* parent) {
    SceneObject* o = CreateStaged(std::move(name), parent);
    o->inScene = true;
    if (!parent) roots.push_back(o);
    // Sets activeInHierarchy, which components attached later depend on: OnAttached wakes them
    // only on an active object. A root counts as having an active parent.
    Propagate(*o, parent ? parent->activeInHierarchy : true);
    return o;
}

void Engine::ReserveStaged(SceneObject& o, size_t components, size_t children) {
    o.components.reserve(components);
    o.children.reserve(children);
}

void Engine::MarkInScene(SceneObject& o) {
    o.inScene = true;
    for (SceneObject* c : o.children) MarkInScene(*c);
}

void Engine::CommitStaged(const std::vector<SceneObject*>& stagedRoots) {
    std::vector<Ref<SceneObject>> committed;  // a hook may end a root before its turn
    committed.reserve(stagedRoots.size());
    // All roots are marked and listed before the first hook runs, so an Awake under the first root
    // already finds the later ones among the roots, though they are not active yet.
    for (SceneObject* r : stagedRoots) {
        MarkInScene(*r);
        roots.push_back(r);
        committed.emplace_back(r);
    }
    // Hooks in file order, depth first: each component's Awake then OnEnable.
    for (const Ref<SceneObject>& r : committed)
        if (SceneObject* o = r.Get()) Propagate(*o, true);
}

void Engine::DiscardStaged(const std::vector<SceneObject*>& stagedRoots) {
    for (SceneObject* r : stagedRoots) Delete(*r, false);  // never on the scene's roots
}

// Visits inactive objects too, each parent before its children. The loops hold iterators into the
// child and root lists, so `visit` must not add, move or delete objects in them.
void Engine::ForEachObject(const std::function<void(SceneObject&)>& visit) const {
    std::function<void(SceneObject&)> walk = [&](SceneObject& o) {
        visit(o);
        for (SceneObject* c : o.children) walk(*c);
    };
    for (SceneObject* r : roots) walk(*r);
}

// A strict order, as std::sort needs: a component never comes before itself. Components of one
// object go by their place on it; otherwise the tree decides. With a on A/B/C and b on A/D, x
// climbs from C to B to reach D's depth, both then have parent A, and whichever of B and D comes
// first among A's children wins.
bool Engine::InSceneOrder(const Component& a, const Component& b) const {
    const SceneObject* x = a.owner;
    const SceneObject* y = b.owner;
    if (x == y) {
        for (const auto& c : x->components) {
            if (c.get() == &a) return &a != &b;
            if (c.get() == &b) return false;
        }
        return false;
    }
    auto depth = [](const SceneObject* o) {
        int d = 0;
        for (; o->parent; o = o->parent) ++d;
        return d;
    };
    int dx = depth(x), dy = depth(y);
    // An object comes before everything under it.
    for (; dx > dy; --dx)
        if ((x = x->parent) == y) return false;
    for (; dy > dx; --dy)
        if ((y = y->parent) == x) return true;
    // Both are at the same depth now and climb together until they are siblings. Roots share the
    // null parent, so objects of different trees end there and `roots` decides.
    while (x->parent != y->parent) {
        x = x->parent;
        y = y->parent;
    }
    for (const SceneObject* s : x->parent ? x->parent->children : roots) {
        if (s == x) return true;
        if (s == y) return false;
    }
    return false;
}

SceneObject* Engine::Find(std::string_view name) const {
    if (name.find('/') != std::string_view::npos) {
        // A name with a slash is a path from the roots. "A/B" first takes part "A" (start 0, end
        // 1), then "B" (start 2, end 3), and stops at start 4. The first active match on each
        // level is final; later siblings of the same name are not tried.
        SceneObject* at = nullptr;
        size_t start = 0;
        while (start <= name.size()) {
            const size_t end = std::min(name.find('/', start), name.size());
            const std::string_view part = name.substr(start, end - start);
            SceneObject* next = nullptr;
            const std::vector<SceneObject*>& level = at ? at->children : roots;
            for (SceneObject* o : level)
                if (o->name == part && o->activeInHierarchy) {
                    next = o;
                    break;
                }
            if (!next) return nullptr;
            at = next;
            start = end + 1;
        }
        return at;
    }
    SceneObject* found = nullptr;
    // A plain name is searched depth first. An inactive object ends its branch, as nothing below
    // it can be active.
    std::function<bool(SceneObject&)> walk = [&](SceneObject& o) {
        if (!o.activeInHierarchy) return false;
        if (o.name == name) {
            found = &o;
            return true;
        }
        for (SceneObject* c : o.children)
            if (walk(*c)) return true;
        return false;
    };
    for (SceneObject* r : roots)
        if (walk(*r)) break;
    return found;
}

void Engine::DontDestroyOnLoad(SceneObject& object) {
    // Only a root can survive on its own; a child survives with its root.
    SceneObject* root = &object;
    while (root->parent) root = root->parent;
    root->surviveSceneLoads = true;
}

void Engine::Destroy(Object* target, float delay) {
    if (!target) return;
    if (delay > 0.0f) {
        // Due in game time, so a time scale of 0 holds it back. The target is not marked yet: an
        // immediate Destroy can still come first, and this entry's Ref then reads empty and is
        // dropped.
        timedDestroys.push_back({time.time + delay, Ref<Object>(target)});
        return;
    }
    // Keeps a target from being queued twice.
    if (target->destroyRequested) return;
    target->destroyRequested = true;
    destroyQueue.emplace_back(target);
}

// ---------------------------------------------------------------- lifecycle

void Engine::OnAttached(Component& c) {
    SceneObject& o = *c.owner;
    // On a staged or inactive object nothing runs yet; Propagate calls Awake once the object
    // becomes active.
    if (!o.inScene || !o.activeInHierarchy) return;
    c.engineState.awoken = true;
    c.Awake();
    // Awake may have switched the component or its object off, or already had it enabled through
    // SetEnabled, so every condition is read afresh.
    if (c.enabled && o.activeInHierarchy && !c.isLive && !c.engineState.destroyed)
        EnableComponent(c);
}

void Engine::OnEnabledChanged(Component& c) {
    SceneObject& o = *c.owner;
    // While the object is inactive only the flag changes; Propagate reads it when the object
    // becomes active.
    if (!o.inScene || !o.activeInHierarchy || c.engineState.destroyed) return;
    if (c.enabled && !c.isLive)
        EnableComponent(c);
    else if (!c.enabled && c.isLive)
        DisableComponent(c);
}

void Engine::OnActiveChanged(SceneObject& o) {
    if (!o.inScene) return;
    Propagate(o, o.parent ? o.parent->activeInHierarchy : true);
}

void Engine::OnParentChanged(SceneObject& o) {
    if (!o.inScene) return;
    // Makes each ComponentList sort itself again at its next read. Moving between two active
    // parents changes no activity, so Propagate returns at once and no hooks run.
    ++hierarchyVersion;
    std::erase(roots, &o);
    if (!o.parent) roots.push_back(&o);
    Propagate(o, o.parent ? o.parent->activeInHierarchy : true);
}

void Engine::Propagate(SceneObject& o, bool parentActive) {
    const bool now = parentActive && o.activeSelf;
    // No change here means none below, so the whole subtree is skipped: under a parent that wakes,
    // a child with activeSelf off stays as it was. The flag is written before the hooks run, so
    // they read the new state and a nested call compares against it.
    if (now == o.activeInHierarchy) return;
    o.activeInHierarchy = now;
    if (now) {
        // Indices, not iterators: a hook may add components or children.
        for (size_t i = 0; i < o.components.size(); ++i) {
            if (!o.activeInHierarchy) return;  // a hook deactivated the object again
            Component& c = *o.components[i];
            if (c.engineState.destroyed) continue;
            if (!c.engineState.awoken) {
                c.engineState.awoken = true;
                c.Awake();
            }
            if (c.enabled && !c.isLive && o.activeInHierarchy && !c.engineState.destroyed)
                EnableComponent(c);
        }
        for (size_t i = 0; i < o.children.size(); ++i) {
            if (!o.activeInHierarchy) return;
            Propagate(*o.children[i], true);
        }
    } else {
        for (size_t i = 0; i < o.components.size(); ++i) {
            Component& c = *o.components[i];
            if (c.isLive) DisableComponent(c);
            // Routines depend on the object being active and not on the enabled flag, so they are
            // stopped for components that were not live as well.
            StopRoutinesOf(c);
        }
        for (size_t i = 0; i < o.children.size(); ++i) Propagate(*o.children[i], false);
    }
}

void Engine::EnableComponent(Component& c) {
    c.isLive = true;
    // Before its Start a component goes only on the start list, so no Update can come ahead of
    // Start. One that was disabled and enabled again while waiting still has its slot and keeps
    // its place.
    if (!c.engineState.started) {
        if (c.engineState.startSlot < 0) {
            c.engineState.startSlot = static_cast<int>(startList.size());
            startList.push_back(&c);
        }
    } else {
        if (c.engineState.hasUpdate) AddToList(updateList, c, false);
        if (c.engineState.hasLateUpdate) AddToList(lateList, c, true);
    }
    c.OnEnable();
}

void Engine::DisableComponent(Component& c) {
    c.isLive = false;
    RemoveFromList(updateList, c, false);
    RemoveFromList(lateList, c, true);
    c.OnDisable();
}

void Engine::StopRoutinesOf(Component& c) {
    if (c.engineState.routines.empty()) return;  // most components never start one
    auto routines = std::move(c.engineState.routines);
    c.engineState.routines.clear();
    for (auto& r : routines) scheduler.Stop(r);
}

// The slot mirrors the component's index in the list and is -1 when it is off it, so a second add
// does nothing and a removal needs no search. A component enabled again joins at the end.
void Engine::AddToList(std::vector<Component*>& list, Component& c, bool late) {
    int& slot = late ? c.engineState.lateUpdateSlot : c.engineState.updateSlot;
    if (slot >= 0) return;
    slot = static_cast<int>(list.size());
    list.push_back(&c);
}

void Engine::RemoveFromList(std::vector<Component*>& list, Component& c, bool late) {
    int& slot = late ? c.engineState.lateUpdateSlot : c.engineState.updateSlot;
    if (slot < 0) return;
    // A hole, closed after the current pass, keeps the list order and the
    // indices of a pass that is running.
    list[static_cast<size_t>(slot)] = nullptr;
    slot = -1;
    (late ? lateHoles : updateHoles) = true;
}

void Engine::DropPendingStart(Component& c) {
    int& slot = c.engineState.startSlot;
    if (slot < 0) return;
    // Nulled and not erased, since RunStarts may be walking the list; it clears the whole list
    // when done.
    startList[static_cast<size_t>(slot)] = nullptr;
    slot = -1;
}

void Engine::RunStarts() {
    // Starts may enable further components; those start in this same pass.
    for (size_t i = 0; i < startList.size(); ++i) {
        Component* c = startList[i];
        if (!c) continue;
        c->engineState.startSlot = -1;
        // One disabled before its turn drops out unstarted. Its slot is already cleared, so the
        // next enable queues it again.
        if (!c->isLive || c->engineState.started || c->engineState.destroyed) continue;
        // Set before the call: if Start disables and enables the component, EnableComponent puts
        // it straight on the per-frame lists, and the adds below then find it there.
        c->engineState.started = true;
        c->Start();
        if (c->isLive && !c->engineState.destroyed) {
            if (c->engineState.hasUpdate) AddToList(updateList, *c, false);
            if (c->engineState.hasLateUpdate) AddToList(lateList, *c, true);
        }
    }
    startList.clear();
}

void Engine::RunUpdates(std::vector<Component*>& list, bool late) {
    const size_t n = list.size();  // components added during the pass wait for the next one
    for (size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        if (!c) continue;
        if (late)
            c->LateUpdate();
        else
            c->Update();
    }
    bool& holes = late ? lateHoles : updateHoles;
    if (!holes) return;
    holes = false;
    // Closes the holes in order and rewrites the slots: [A, null, C] becomes [A, C], with C's slot
    // going from 2 to 1. It runs over the full list, including components added during the pass.
    size_t w = 0;
    for (size_t r = 0; r < list.size(); ++r) {
        Component* c = list[r];
        if (!c) continue;
        (late ? c->engineState.lateUpdateSlot : c->engineState.updateSlot) = static_cast<int>(w);
        list[w++] = c;
    }
    list.resize(w);
}

// ---------------------------------------------------------------- delayed calls

void Engine::Invoke(Component& component, std::string_view operation, float delay) {
    const TypeInfo* type = component.type;
    // The name is checked now, so an unknown operation is logged where it was asked for and not
    // when it falls due.
    if (!type || !type->FindOp(operation)) {
        Debug::LogError("Invoke: " + std::string(component.TypeName()) + " has no operation '" +
                        std::string(operation) + "'");
        return;
    }
    // Asked for in Update, a delay of 0 or less runs later in the same frame, since RunDueCalls
    // follows the updates; asked for in LateUpdate, it waits for the next.
    calls.push_back({time.time + std::max(0.0f, delay), callSeq++, Ref<Component>(&component),
                     std::string(operation)});
}

void Engine::CancelInvoke(const Component& component, std::string_view operation) {
    std::erase_if(calls, [&](const PendingCall& p) {
        return p.target.Get() == &component && (operation.empty() || p.operation == operation);
    });
}

bool Engine::IsInvoking(const Component& component, std::string_view operation) const {
    return std::any_of(calls.begin(), calls.end(), [&](const PendingCall& p) {
        return p.target.Get() == &component && p.operation == operation;
    });
}

void Engine::RunDueCalls() {
    if (!calls.empty()) {
        // Due calls are taken out before any runs, so an operation may invoke others freely. One
        // that invokes itself again with no delay waits for the next frame instead of looping
        // here.
        std::vector<PendingCall> due;
        for (auto it = calls.begin(); it != calls.end();) {
            if (!it->target) {
                it = calls.erase(it);
            } else if (it->due <= time.time + 1e-9) {
                // The 1e-9 margin absorbs rounding in the summed frame times: ten steps of 0.1
                // give 0.9999999999999999 in doubles, and a call due at 1.0 still runs on the
                // tenth.
                due.push_back(std::move(*it));
                it = calls.erase(it);
            } else {
                ++it;
            }
        }
        // By due time, then by the order they were asked for: (2.0, seq 5), (1.5, seq 9), (2.0,
        // seq 3) run as 9, 3, 5.
        std::sort(due.begin(), due.end(), [](const PendingCall& a, const PendingCall& b) {
            return a.due != b.due ? a.due < b.due : a.seq < b.seq;
        });
        for (PendingCall& p : due) {
            Component* c = p.target.Get();
            if (!c || c->engineState.destroyed) continue;
            if (const OpInfo* op = c->type->FindOp(p.operation)) op->call(*c, Value());
        }
    }
    if (!timedDestroys.empty()) {
        for (auto it = timedDestroys.begin(); it != timedDestroys.end();) {
            if (!it->target) {
                it = timedDestroys.erase(it);
            } else if (it->due <= time.time + 1e-9) {
                // Read before the erase, which ends the entry that `it` points to.
                Object* o = it->target.Get();
                it = timedDestroys.erase(it);
                Destroy(o);
            } else {
                ++it;
            }
        }
    }
}

// ---------------------------------------------------------------- destruction

void Engine::CallOnDestroy(SceneObject& o) {
    for (size_t i = 0; i < o.components.size(); ++i) {
        Component& c = *o.components[i];
        if (c.engineState.destroyed) continue;
        StopRoutinesOf(c);
        // Set before the hook, so nothing it sets off can run OnDestroy twice. A component that
        // was never awoken is marked too but gets no hook.
        c.engineState.destroyed = true;
        if (c.engineState.awoken) c.OnDestroy();
    }
    for (size_t i = 0; i < o.children.size(); ++i) CallOnDestroy(*o.children[i]);
}

void Engine::Delete(SceneObject& o, bool inRoots) {
    // Children first, so every Ref into the subtree reads empty together.
    while (!o.children.empty()) Delete(*o.children.back());
    // A child is always taken off its parent's list, which is also what ends the loop above.
    // Callers pass false for a root that is not on `roots`, sparing the scan.
    if (o.parent || inRoots) {
        std::vector<SceneObject*>& siblings = o.parent ? o.parent->children : roots;
        if (!siblings.empty() && siblings.back() == &o)
            siblings.pop_back();  // the common case, without a scan
        else
            std::erase(siblings, &o);
    }
    // The per-frame and start lists hold plain pointers, so each component must be off them before
    // its object is freed.
    for (auto& c : o.components) {
        StopRoutinesOf(*c);
        RemoveFromList(updateList, *c, false);
        RemoveFromList(lateList, *c, true);
        DropPendingStart(*c);
    }
    // The last slot fills the gap; the object goes once the list is whole again.
    const size_t slot = o.ownedSlot;
    std::unique_ptr<SceneObject> going = std::move(owned[slot]);
    // With [A, B, C], deleting A moves C to slot 0. When the object is itself the last, its entry
    // was emptied just above and must not be followed.
    if (slot + 1 != owned.size()) {
        owned[slot] = std::move(owned.back());
        owned[slot]->ownedSlot = slot;
    }
    owned.pop_back();
    going.reset();
}

void Engine::DestroyObjectNow(SceneObject& o) {
    if (o.inScene) {
        const bool wasActive = o.activeSelf;
        // Off while the OnDisable hooks run, so if one moves the object under an active parent,
        // the Propagate that follows keeps it inactive. Restored before OnDestroy.
        o.activeSelf = false;
        Propagate(o, false);
        o.activeSelf = wasActive;
    }
    CallOnDestroy(o);
    Delete(o);
}

void Engine::DestroyComponentNow(Component& c) {
    SceneObject& o = *c.owner;
    if (c.isLive) DisableComponent(c);
    StopRoutinesOf(c);
    if (!c.engineState.destroyed) {
        c.engineState.destroyed = true;
        if (c.engineState.awoken) c.OnDestroy();
    }
    // After the hooks, so that calls they asked for are cancelled as well.
    CancelInvoke(c, "");
    RemoveFromList(updateList, c, false);
    RemoveFromList(lateList, c, true);
    DropPendingStart(c);
    auto it = std::find_if(o.components.begin(), o.components.end(),
                           [&](const std::unique_ptr<Component>& p) { return p.get() == &c; });
    // The erase frees the component; `c` must not be used past this point.
    if (it != o.components.end()) o.components.erase(it);
}

void Engine::ProcessDestroys() {
    // OnDestroy hooks may destroy more; those go in the same pass.
    while (!destroyQueue.empty()) {
        std::vector<Ref<Object>> batch;
        // Swapped out, as hooks add to destroyQueue while the batch runs. If the batch holds a
        // parent and then its child, the parent takes the child with it and the child's Ref reads
        // empty.
        batch.swap(destroyQueue);
        for (Ref<Object>& r : batch) {
            Object* o = r.Get();
            if (!o) continue;
            if (auto* so = dynamic_cast<SceneObject*>(o))
                DestroyObjectNow(*so);
            else if (auto* c = dynamic_cast<Component*>(o))
                DestroyComponentNow(*c);
        }
    }
}

// ---------------------------------------------------------------- scenes

std::filesystem::path Engine::ScenePath(const std::string& name) const {
    return contentDir / "scenes" / (name + ".json");
}

void Engine::LoadScene(std::string name) {
    // Only noted here; Frame loads it as its last step, so the caller's objects live through the
    // rest of the frame. Of several requests in one frame the last wins.
    pendingScene = std::move(name);
    hasPendingScene = true;
}

bool Engine::LoadSceneNow(const std::string& name, std::vector<ContentError>* errors) {
    return LoadSceneFile(ScenePath(name), name, errors);
}

void Engine::UnloadSceneObjects() {
    std::vector<Ref<SceneObject>> leaving;  // a hook may end one before its turn
    for (SceneObject* r : roots)
        if (!r->surviveSceneLoads) leaving.emplace_back(r);
    for (const Ref<SceneObject>& r : leaving)
        if (SceneObject* o = r.Get()) {
            const bool wasActive = o->activeSelf;
            o->activeSelf = false;
            Propagate(*o, false);
            o->activeSelf = wasActive;
        }
    for (const Ref<SceneObject>& r : leaving)
        if (SceneObject* o = r.Get()) CallOnDestroy(*o);
    // Takes the leaving roots off in one go, so their Delete can skip the list. A root that a hook
    // has marked to survive meanwhile is still on it, which is why the flag is read again there.
    std::erase_if(roots, [](SceneObject* r) { return !r->surviveSceneLoads; });
    for (const Ref<SceneObject>& r : leaving)
        if (SceneObject* o = r.Get()) Delete(*o, o->surviveSceneLoads);  // a hook kept it
    // Whatever was left to do for the old scene goes with it.
    std::erase_if(calls, [](const PendingCall& p) { return !p.target; });
    // Entries go by their target, so whatever surviving objects have scheduled stays due.
    std::erase_if(timedDestroys, [](const PendingDestroy& p) { return !p.target; });
}

bool Engine::LoadSceneFile(const std::filesystem::path& file, const std::string& name,
                           std::vector<ContentError>* errors) {
    // Read and check the whole file before the old scene goes: a broken
    // scene is refused and play goes on where it was.
    std::vector<SceneObject*> staged;
    std::vector<ContentError> found;
    if (!SceneLoader::Stage(*this, file, staged, found)) {
        for (const ContentError& e : found) Debug::LogError(e.ToString());
        Debug::LogError("Scene '" + name + "' was not loaded: its file has errors");
        ++failedSceneLoads;
        if (errors) *errors = std::move(found);
        return false;
    }
    UnloadSceneObjects();
    // Name, counter and times are set before the commit, so the new objects' Awake and OnEnable
    // already read the new scene's values.
    sceneName = name;
    ++sceneLoads;
    sceneLoadTime = time.time;
    time.timeSinceLevelLoad = 0.0;
    CommitStaged(staged);
    // A load ends a frame: what the new objects destroyed while waking (a
    // second copy of a manager that survives loads) goes now, before any Start.
    ProcessDestroys();
    return true;
}

// ---------------------------------------------------------------- frame

int Engine::AddFrameHook(FramePhase phase, std::function<void()> hook) {
    hooks.push_back({nextHookId, phase, std::move(hook)});
    // Each change of `hooks` raises the version, which makes RunHooks rebuild its copy for a
    // phase.
    ++hooksVersion;
    return nextHookId++;
}

void Engine::RemoveFrameHook(int id) {
    std::erase_if(hooks, [id](const Hook& h) { return h.id == id; });
    ++hooksVersion;
}

void Engine::RunHooks(FramePhase phase) {
    if (hooks.empty()) return;
    const auto p = static_cast<size_t>(phase);
    // Runs a copy, so a hook may add or remove hooks; the change counts from the phase's next run.
    // With hooksVersion 5 and a copy made at 5 the copy is reused; if a hook raises it to 6, the
    // copy is stored under 0 and rebuilt next time.
    std::vector<Hook> run = std::move(phaseHooks[p]);
    const uint64_t made = phaseHooksVersion[p] == hooksVersion ? hooksVersion : 0;
    phaseHooksVersion[p] = 0;  // taken out: a run inside a hook makes its own
    if (made == 0) {
        run.clear();
        for (const Hook& h : hooks)
            if (h.phase == phase) run.push_back(h);
    }
    const uint64_t version = hooksVersion;
    for (const Hook& h : run) h.run();
    // Kept for the next frame; still the phase's hooks unless one changed them.
    phaseHooks[p] = std::move(run);
    phaseHooksVersion[p] = hooksVersion == version ? version : 0;
}

void Engine::Frame() {
    current = this;
    const double now = clock->BeginFrame();
    // A clock that goes backwards gives a delta of 0, never a negative one.
    time.unscaledDeltaTime = std::max(0.0, now - time.unscaledTime);
    time.unscaledTime = now;
    // With maximumDeltaTime 0.1 and timeScale 0.5, a stall of 2 seconds moves game time on by
    // 0.05, while unscaledDeltaTime reads 2.
    time.deltaTime = std::min(time.unscaledDeltaTime, time.maximumDeltaTime) * time.timeScale;
    time.time += time.deltaTime;
    time.timeSinceLevelLoad = time.time - sceneLoadTime;
    ++time.frameCount;
    scheduler.SetNow(time.time, time.unscaledTime, time.frameCount);

    RunHooks(FramePhase::Input);
    RunHooks(FramePhase::Physics);
    RunStarts();
    RunUpdates(updateList, false);
    // Delayed calls and routines come after Update and before LateUpdate, so LateUpdate sees what
    // they changed.
    RunDueCalls();
    scheduler.ResumeDue();
    RunHooks(FramePhase::Animation);
    RunUpdates(lateList, true);
    RunHooks(FramePhase::Render);
    scheduler.ResumeEndOfFrame();
    RunHooks(FramePhase::EndOfFrame);
    ProcessDestroys();
    prefs->Flush();  // the frame's changes, for a store that writes them together
    if (hasPendingScene) {
        // Flag and name are taken before the load, so a LoadScene from a hook of the arriving
        // scene is kept for the end of the next frame.
        hasPendingScene = false;
        const std::string name = std::move(pendingScene);
        LoadSceneNow(name);
    }
}
