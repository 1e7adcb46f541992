#pragma once
// The components of one type that are enabled on objects active in the
// hierarchy, kept per engine for what a frame asks for (the cameras to draw,
// the canvases, the mesh renderers, the lights), so that no question of a
// frame walks the scene. A component joins in its OnEnable and leaves in its
// OnDisable.
//
// Order: the scene's (the order of FindObjectsOfType: depth first, an object's
// components before its children's). A type whose list is ordered by a key
// first provides, next to its declaration, `double ListOrderKey(const T&)`
// (found by ADL); equal keys keep the scene's order (cameras by depth, canvases
// by sorting order).
//
// The order is kept as components come and go, not worked out per question: a
// join is put in its place (at the end, the common case during a load, with one
// comparison), a leave leaves a hole that the next read closes. A key written
// since the last read (a camera's depth) or an object moved in the hierarchy
// sorts the list again at the next read. Reads and the steady state allocate
// nothing. A component is on at most one list: the list of its own listed type.

#include <algorithm>
#include <concepts>
#include <limits>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Engine.h"

template <typename T>
class ComponentList final : public EngineService {
public:
    explicit ComponentList(Engine& e) : engine(e), hierarchySeen(e.HierarchyVersion()) {}
    ~ComponentList() override {
        for (T* c : items)
            if (c) c->Engine_().listSlot = -1;
    }
    ComponentList(const ComponentList&) = delete;
    ComponentList& operator=(const ComponentList&) = delete;

    // The list of `engine`, made on first use.
    static ComponentList& In(Engine& engine) { return engine.Service<ComponentList>(); }
    // The members of `engine`'s list, in order; empty when none ever joined.
    // Valid until a member joins or leaves.
    static const std::vector<T*>& Of(const Engine& engine) {
        static const std::vector<T*> none;
        ComponentList* list = engine.FindService<ComponentList>();
        return list ? list->Items() : none;
    }

    void Join(T& c) {
        int& slot = c.Engine_().listSlot;
        if (slot >= 0) return;
        Tidy();
        const double key = KeyOf(c);
        size_t at = items.size();
        if (!items.empty() && !Before(keys.back(), *items.back(), key, c))
            at = static_cast<size_t>(
                std::upper_bound(
                    items.begin(), items.end(), &c,
                    [&](const T* x, const T* y) { return Before(KeyOf(*x), *x, KeyOf(*y), *y); }) -
                items.begin());
        items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), &c);
        keys.insert(keys.begin() + static_cast<std::ptrdiff_t>(at), key);
        for (size_t i = at; i < items.size(); ++i)
            items[i]->Engine_().listSlot = static_cast<int>(i);
    }

    void Leave(T& c) {
        int& slot = c.Engine_().listSlot;
        if (slot < 0 || static_cast<size_t>(slot) >= items.size() ||
            items[static_cast<size_t>(slot)] != &c)
            return;
        // A hole, closed at the next read: a scene's teardown takes every member
        // off one by one, and closing each gap at once moved all later ones each time.
        items[static_cast<size_t>(slot)] = nullptr;
        slot = -1;
        ++holes;
    }

    // In order, without holes.
    const std::vector<T*>& Items() {
        Tidy();
        return items;
    }

private:
    static constexpr bool kKeyed = requires(const T& c) {
        { ListOrderKey(c) } -> std::convertible_to<double>;
    };
    static double KeyOf(const T& c) {
        if constexpr (kKeyed) {
            const double k = static_cast<double>(ListOrderKey(c));
            return k == k ? k
                          : std::numeric_limits<double>::infinity();  // NaN last, in scene order
        } else {
            return 0.0;
        }
    }
    bool Before(double ka, const T& a, double kb, const T& b) const {
        return ka != kb ? ka < kb : engine.InSceneOrder(a, b);
    }

    void Tidy() {
        if (holes > 0) {
            size_t to = 0;
            for (size_t from = 0; from < items.size(); ++from) {
                if (!items[from]) continue;
                items[to] = items[from];
                keys[to] = keys[from];
                items[to]->Engine_().listSlot = static_cast<int>(to);
                ++to;
            }
            items.resize(to);
            keys.resize(to);
            holes = 0;
        }
        bool resort = hierarchySeen != engine.HierarchyVersion();
        if constexpr (kKeyed)
            for (size_t i = 0; i < items.size() && !resort; ++i)
                resort = keys[i] != KeyOf(*items[i]);
        if (!resort) return;
        hierarchySeen = engine.HierarchyVersion();
        // A total order (scene order tells any two apart), so the sort needs no stability
        // and no buffer.
        std::sort(items.begin(), items.end(),
                  [&](const T* x, const T* y) { return Before(KeyOf(*x), *x, KeyOf(*y), *y); });
        for (size_t i = 0; i < items.size(); ++i) {
            keys[i] = KeyOf(*items[i]);
            items[i]->Engine_().listSlot = static_cast<int>(i);
        }
    }

    const Engine& engine;
    std::vector<T*> items;
    std::vector<double> keys;  // each member's key when it was put in place
    size_t holes = 0;
    uint64_t hierarchySeen = 0;
};
