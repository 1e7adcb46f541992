#pragma once
// The engine: the scene's objects, the frame loop and its order, the clocks,
// the routines, delayed calls, destruction, scene loads and the services that
// subsystems hang on it. One engine is current at a time; game code reaches it
// through the small facades at the bottom of this file.
//
// One frame:
//   1. clocks          real time from the clock; game time = real delta x time scale
//   2. Input, Physics  frame hooks of those phases
//   3. Start           for components enabled since the last frame
//   4. Update
//   5. routines        one-frame waits and timed waits that are due; delayed
//                      calls by name; timed destruction
//   6. Animation       frame hooks (animators, tweens)
//   7. LateUpdate
//   8. Render          frame hooks (the back end draws)
//   9. end of frame    routines waiting for it, then EndOfFrame hooks
//  10. destruction     of everything destroyed this frame
//  11. scene load      when one was asked for
//
// Input and UI clicks, relative to that order: a back end feeds key, button,
// mouse and touch events into the Input service between frames, as they
// arrive; the Input phase (2) latches them, so GetKeyDown and friends read the
// same answer all frame, from Start to LateUpdate. Pointer events reach the
// canvases at once, between frames: a button's onClick (and a slider's
// onValueChanged) runs before step 1 of the next frame, outside any phase, so
// what it changes is seen by that whole frame. A key shortcut clicks its
// button in Update (4). The autopilot and the headless tests feed input at
// the same place, between frames.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/Object.h"
#include "platform/core/RoutineScheduler.h"
#include "platform/scene/Application.h"
#include "platform/scene/LoadContext.h"
#include "platform/scene/SceneObject.h"

class PreferenceStore;

enum class FramePhase { Input, Physics, Animation, Render, EndOfFrame };

// A subsystem that lives as long as the engine (audio, input, ad networks...).
class EngineService {
public:
    virtual ~EngineService() = default;
};

struct TimeState {
    double time = 0.0;          // game seconds since start, scaled
    double unscaledTime = 0.0;  // real seconds since start
    double deltaTime = 0.0;     // game seconds of this frame
    double unscaledDeltaTime = 0.0;
    double timeScale = 1.0;
    double maximumDeltaTime = 1.0 / 3.0;  // a stalled frame must not jump game time
    double timeSinceLevelLoad = 0.0;
    uint64_t frameCount = 0;
};

class Engine {
public:
    struct Config {
        std::unique_ptr<Clock> clock;
        std::unique_ptr<PlatformServices> services;
        std::unique_ptr<PreferenceStore> prefs;
        std::filesystem::path contentDir;
    };

    explicit Engine(Config config);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current();
    static Engine* TryCurrent() { return current; }

    // ---- objects ----
    SceneObject* CreateObject(std::string name, SceneObject* parent = nullptr);
    // Destruction takes effect at the end of the frame (or `delay` seconds of game time later).
    void Destroy(Object* target, float delay = 0.0f);
    void DontDestroyOnLoad(SceneObject& object);
    const std::vector<SceneObject*>& Roots() const { return roots; }
    // Depth-first over every object of the scene, inactive ones included.
    void ForEachObject(const std::function<void(SceneObject&)>& visit) const;
    // Whether `a` comes before `b` in a depth-first pass over the scene (an
    // object's components in their order, then its children): the order of
    // FindObjectsOfType. Both must be on objects in the scene.
    bool InSceneOrder(const Component& a, const Component& b) const;
    // Changes whenever objects already in the scene change their order in it
    // (one moved to another parent); what is kept in scene order sorts again then.
    uint64_t HierarchyVersion() const { return hierarchyVersion; }
    // The first active object named `name` (a path "A/B" is matched from the root).
    SceneObject* Find(std::string_view name) const;
    template <typename T>
    T* FindObjectOfType(bool includeInactive = false) const;
    template <typename T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;

    // ---- scenes ----
    // Asks for `name` to replace the scene at the end of this frame.
    void LoadScene(std::string name);
    // Loads at once (start-up, tests). Returns false, and keeps the current
    // scene, when the file is missing or has errors; `errors` gets them.
    bool LoadSceneNow(const std::string& name, std::vector<ContentError>* errors = nullptr);
    bool LoadSceneFile(const std::filesystem::path& file, const std::string& name,
                       std::vector<ContentError>* errors = nullptr);
    const std::string& ActiveSceneName() const { return sceneName; }
    std::filesystem::path ScenePath(const std::string& name) const;
    const std::filesystem::path& ContentDir() const { return contentDir; }
    // Counts scene loads, so a service can tell that one happened.
    uint64_t SceneLoadCount() const { return sceneLoads; }
    // Counts the loads refused for their errors, so a driver can stop instead of asking again.
    uint64_t FailedSceneLoadCount() const { return failedSceneLoads; }

    // ---- frames ----
    void Frame();
    TimeState& Time() { return time; }
    const TimeState& Time() const { return time; }
    RoutineScheduler& Routines() { return scheduler; }
    int AddFrameHook(FramePhase phase, std::function<void()> hook);
    void RemoveFrameHook(int id);

    // ---- services ----
    template <typename T>
    T& Service();
    template <typename T>
    T* FindService() const;
    PreferenceStore& Prefs() { return *prefs; }
    ApplicationState& App() { return app; }
    PlatformServices& Platform() { return *services; }

    // ---- used by SceneObject, Component and the loader ----
    void OnAttached(Component& component);
    void OnEnabledChanged(Component& component);
    void OnActiveChanged(SceneObject& object);
    void OnParentChanged(SceneObject& object);
    void Invoke(Component& component, std::string_view operation, float delay);
    void CancelInvoke(const Component& component, std::string_view operation);  // empty: all
    bool IsInvoking(const Component& component, std::string_view operation) const;
    // Objects made for a load that are not yet in the scene; no hooks run for them.
    SceneObject* CreateStaged(std::string name, SceneObject* parent);
    void CommitStaged(const std::vector<SceneObject*>& stagedRoots);
    // Room for the components and children a staged object's entry lists.
    static void ReserveStaged(SceneObject& object, size_t components, size_t children);
    void DiscardStaged(const std::vector<SceneObject*>& stagedRoots);

private:
    static void MarkInScene(SceneObject& object);
    void Propagate(SceneObject& object, bool parentActive);
    void EnableComponent(Component& c);
    void DisableComponent(Component& c);
    void StopRoutinesOf(Component& c);
    void RunStarts();
    void DropPendingStart(Component& c);
    void RunUpdates(std::vector<Component*>& list, bool late);
    void AddToList(std::vector<Component*>& list, Component& c, bool late);
    void RemoveFromList(std::vector<Component*>& list, Component& c, bool late);
    void RunDueCalls();
    void ProcessDestroys();
    void DestroyObjectNow(SceneObject& object);
    void DestroyComponentNow(Component& component);
    void CallOnDestroy(SceneObject& object);
    // Frees the object and its subtree. `inRoots`: a root is still on the roots list and
    // comes off it; false where the caller took it off already (a whole scene at once).
    void Delete(SceneObject& object, bool inRoots = true);
    void UnloadSceneObjects();
    void RunHooks(FramePhase phase);

    static Engine* current;

    std::unique_ptr<Clock> clock;
    std::unique_ptr<PlatformServices> services;
    std::unique_ptr<PreferenceStore> prefs;
    std::filesystem::path contentDir;
    ApplicationState app;
    TimeState time;
    RoutineScheduler scheduler;

    // Every object, in no order; each knows its slot. A load makes and ends
    // some two thousand, and a map node and a hash for each cost more than the rest.
    std::vector<std::unique_ptr<SceneObject>> owned;
    std::vector<SceneObject*> roots;
    std::string sceneName;
    std::string pendingScene;
    bool hasPendingScene = false;
    uint64_t sceneLoads = 0;
    uint64_t failedSceneLoads = 0;
    double sceneLoadTime = 0.0;
    uint64_t hierarchyVersion = 0;

    std::vector<Component*> startList;
    std::vector<Component*> updateList;
    std::vector<Component*> lateList;
    bool updateHoles = false;
    bool lateHoles = false;

    struct PendingCall {
        double due;
        uint64_t seq;
        Ref<Component> target;
        std::string operation;
    };
    std::vector<PendingCall> calls;
    struct PendingDestroy {
        double due;
        Ref<Object> target;
    };
    std::vector<PendingDestroy> timedDestroys;
    std::vector<Ref<Object>> destroyQueue;
    uint64_t callSeq = 0;

    struct Hook {
        int id;
        FramePhase phase;
        std::function<void()> run;
    };
    std::vector<Hook> hooks;
    // Per phase, the copy of its hooks that runs (a hook may add or remove
    // hooks while the phase runs): made again only after the hooks changed,
    // as copying every hook's function each phase of each frame was a cost of
    // its own. Taken out while it runs, so a run inside a hook makes its own.
    static constexpr size_t kPhases = static_cast<size_t>(FramePhase::EndOfFrame) + 1;
    std::vector<Hook> phaseHooks[kPhases];
    uint64_t phaseHooksVersion[kPhases] = {};
    uint64_t hooksVersion = 1;  // counts changes to `hooks`; 0 marks a copy as not made
    int nextHookId = 1;

    // Services in the order they were made (they go newest first), and by
    // the slot of their type: subsystems ask for theirs many times a frame,
    // and comparing type names was most of the asking.
    struct ServiceEntry {
        size_t slot;
        std::unique_ptr<EngineService> service;
    };
    std::vector<ServiceEntry> serviceList;
    std::vector<EngineService*> serviceBySlot;
    static inline size_t nextServiceSlot = 0;
    template <typename T>
    static size_t ServiceSlot() {
        static const size_t slot = nextServiceSlot++;
        return slot;
    }
};

template <typename T>
T* Engine::FindObjectOfType(bool includeInactive) const {
    for (SceneObject* root : roots)
        if (T* t = root->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <typename T>
std::vector<T*> Engine::FindObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    for (SceneObject* root : roots) {
        auto part = root->GetComponentsInChildren<T>(includeInactive);
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

template <typename T>
T* Engine::FindService() const {
    const size_t slot = ServiceSlot<T>();
    return slot < serviceBySlot.size() ? static_cast<T*>(serviceBySlot[slot]) : nullptr;
}

// Made on first use; a service may take the engine in its constructor.
template <typename T>
T& Engine::Service() {
    static_assert(std::is_base_of_v<EngineService, T>);
    if (T* s = FindService<T>()) return *s;
    std::unique_ptr<T> made;
    if constexpr (std::is_constructible_v<T, Engine&>)
        made = std::make_unique<T>(*this);
    else
        made = std::make_unique<T>();
    T* raw = made.get();
    const size_t slot = ServiceSlot<T>();
    if (slot >= serviceBySlot.size()) serviceBySlot.resize(slot + 1, nullptr);
    serviceBySlot[slot] = raw;
    serviceList.push_back({slot, std::move(made)});
    return *raw;
}

// ---- facades for game code ----

class Time {
public:
    static float DeltaTime() { return static_cast<float>(Engine::Current().Time().deltaTime); }
    static float UnscaledDeltaTime() {
        return static_cast<float>(Engine::Current().Time().unscaledDeltaTime);
    }
    static double GameTime() { return Engine::Current().Time().time; }
    static double RealTime() { return Engine::Current().Time().unscaledTime; }
    static float TimeScale() { return static_cast<float>(Engine::Current().Time().timeScale); }
    // Negative values are taken as 0.
    static void SetTimeScale(float scale);
    static uint64_t FrameCount() { return Engine::Current().Time().frameCount; }
};

class SceneManager {
public:
    static void LoadScene(std::string name) { Engine::Current().LoadScene(std::move(name)); }
    static const std::string& ActiveSceneName() { return Engine::Current().ActiveSceneName(); }
};

inline void Destroy(Object* target, float delay = 0.0f) {
    Engine::Current().Destroy(target, delay);
}
inline void DontDestroyOnLoad(SceneObject& object) {
    Engine::Current().DontDestroyOnLoad(object);
}
template <typename T>
T* FindObjectOfType(bool includeInactive = false) {
    return Engine::Current().FindObjectOfType<T>(includeInactive);
}
template <typename T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    return Engine::Current().FindObjectsOfType<T>(includeInactive);
}
PreferenceStore& Prefs();
