// The kept lists of enabled components (cameras, canvases, renderers, lights)
// answer what a walk of the scene would, whatever is enabled, disabled,
// reparented, re-keyed or destroyed in between; and an engine's hooks reach
// their own engine, even while it goes and another one is current.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "TestWorld.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Canvas.h"

namespace {

// What the lists stand for: every enabled one in scene order, by key among them.
template <typename T, typename Key>
std::vector<T*> Walked(Engine& engine, Key key) {
    std::vector<T*> all = engine.FindObjectsOfType<T>();
    std::erase_if(all, [](const T* c) { return !c->IsActiveAndEnabled(); });
    std::stable_sort(all.begin(), all.end(),
                     [&](const T* a, const T* b) { return key(*a) < key(*b); });
    return all;
}

std::vector<Camera*> WalkedCameras(Engine& e) {
    return Walked<Camera>(e, [](const Camera& c) { return c.depth; });
}
std::vector<Canvas*> WalkedCanvases(Engine& e) {
    return Walked<Canvas>(e, [](const Canvas& c) { return c.sortingOrder; });
}
std::vector<MeshRenderer*> WalkedRenderers(Engine& e) {
    return Walked<MeshRenderer>(e, [](const MeshRenderer&) { return 0; });
}

TEST(ComponentList, ListsMatchAWalkOfTheSceneThroughAnyChange) {
    TestWorld w;
    Engine& e = w.engine();
    std::mt19937 random(26);
    auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
    std::vector<SceneObject*> objects;
    for (int i = 0; i < 30; ++i) {
        SceneObject* parent = i < 4 ? nullptr : objects[pick(objects.size())];
        SceneObject* o = e.CreateObject("O" + std::to_string(i), parent);
        objects.push_back(o);
        if (i % 2 == 0) o->AddComponent<Camera>()->depth = static_cast<float>(i % 3);
        if (i % 5 == 0) o->AddComponent<Camera>();  // two on one object
        if (i % 3 == 0) o->AddComponent<Canvas>()->sortingOrder = i % 4;
        if (i % 2 == 1) o->AddComponent<MeshRenderer>();
    }
    auto check = [&](int step) {
        ASSERT_EQ(Camera::AllInDrawOrder(e), WalkedCameras(e)) << "after step " << step;
        ASSERT_EQ(Canvas::ActiveCanvases(e), WalkedCanvases(e)) << "after step " << step;
        ASSERT_EQ(MeshRenderer::AllEnabled(e), WalkedRenderers(e)) << "after step " << step;
        const std::vector<Camera*> walked = WalkedCameras(e);
        Camera* main = walked.empty() ? nullptr : walked.front();
        for (Camera* c : walked)
            if (c->Owner().CompareTag("MainCamera")) {
                main = c;
                break;
            }
        ASSERT_EQ(Camera::Main(), main) << "after step " << step;
    };
    check(-1);
    for (int step = 0; step < 600; ++step) {
        SceneObject* o = objects[pick(objects.size())];
        const std::vector<Camera*> cams = o->GetComponents<Camera>();
        switch (pick(8)) {
            case 0:
                o->SetActive(!o->ActiveSelf());
                break;
            case 1:
                if (!cams.empty()) cams[pick(cams.size())]->SetEnabled(random() % 2 == 0);
                break;
            case 2:  // a key written while the camera is on the list
                if (!cams.empty()) cams[pick(cams.size())]->depth = static_cast<float>(pick(3));
                break;
            case 3:
                if (Canvas* c = o->GetComponent<Canvas>())
                    c->sortingOrder = static_cast<int>(pick(4));
                break;
            case 4:  // moved under another object, or up to the roots (a cycle is refused)
                o->SetParent(pick(4) == 0 ? nullptr : objects[pick(objects.size())], pick(2) == 0);
                break;
            case 5:
                if (MeshRenderer* r = o->GetComponent<MeshRenderer>())
                    r->SetEnabled(!r->Enabled());
                else
                    o->AddComponent<MeshRenderer>();
                break;
            case 6:
                o->tag = pick(2) == 0 ? "MainCamera" : "Untagged";
                o->AddComponent<Camera>()->depth = static_cast<float>(pick(3));
                break;
            default:
                if (objects.size() > 8 && pick(3) == 0) {
                    // The object and everything under it go at the end of the frame.
                    Destroy(o);
                    w.Frames(1);
                    std::vector<SceneObject*> alive;
                    e.ForEachObject([&](SceneObject& x) { alive.push_back(&x); });
                    objects = alive;
                }
                break;
        }
        check(step);
    }
}

TEST(ComponentList, ACameraEnabledAgainTakesItsPlaceInTheSceneNotTheEnd) {
    TestWorld w;
    Engine& e = w.engine();
    Camera* first = e.CreateObject("First")->AddComponent<Camera>();
    Camera* second = e.CreateObject("Second")->AddComponent<Camera>();
    first->SetEnabled(false);
    first->SetEnabled(true);
    EXPECT_EQ(Camera::AllInDrawOrder(e), (std::vector<Camera*>{first, second}));
    EXPECT_EQ(Camera::Main(), first);
    // A lower depth written after it joined puts it first in drawing order.
    second->depth = -1;
    EXPECT_EQ(Camera::AllInDrawOrder(e), (std::vector<Camera*>{second, first}));
    second->Owner().SetActive(false);
    EXPECT_EQ(Camera::AllInDrawOrder(e), (std::vector<Camera*>{first}));
}

TEST(ComponentList, ListsOfOneEngineAreNotTheOther) {
    TestWorld a;
    Light* lamp = a.engine().CreateObject("Lamp")->AddComponent<Light>();
    TestWorld b;  // current now
    b.engine().CreateObject("Cam")->AddComponent<Camera>();
    EXPECT_EQ(Light::AllEnabled(a.engine()), (std::vector<Light*>{lamp}));
    EXPECT_TRUE(Light::AllEnabled(b.engine()).empty());
    EXPECT_TRUE(Camera::AllInDrawOrder(a.engine()).empty());
    // An object of the first engine switched on while the second is current joins its own.
    lamp->SetEnabled(false);
    lamp->SetEnabled(true);
    EXPECT_EQ(Light::AllEnabled(a.engine()), (std::vector<Light*>{lamp}));
    EXPECT_TRUE(Light::AllEnabled(b.engine()).empty());
}

// Records the engine that is current while its hooks run.
class TestCurrentEngineProbe : public Component {
public:
    static inline std::vector<Engine*> seenOnDisable;
    void OnDisable() override { seenOnDisable.push_back(Engine::TryCurrent()); }
};

TEST(ComponentList, AnEngineGoingWhileAnotherIsCurrentRunsItsHooksAsTheCurrentOne) {
    TestCurrentEngineProbe::seenOnDisable.clear();
    auto older = std::make_unique<TestWorld>();
    Engine* olderEngine = &older->engine();
    SceneObject* box = olderEngine->CreateObject("Box");
    box->AddComponent<BoxCollider>();
    box->AddComponent<TestCurrentEngineProbe>();
    {
        TestWorld newer;  // made current, and gone again: no engine is current now
    }
    EXPECT_EQ(Engine::TryCurrent(), nullptr);
    older.reset();  // its collider leaves its own physics world on the way
    ASSERT_EQ(TestCurrentEngineProbe::seenOnDisable.size(), 1u);
    EXPECT_EQ(TestCurrentEngineProbe::seenOnDisable[0], olderEngine);
    EXPECT_EQ(Engine::TryCurrent(), nullptr);

    // With another engine current, that one is current again afterwards.
    TestCurrentEngineProbe::seenOnDisable.clear();
    auto going = std::make_unique<TestWorld>();
    Engine* goingEngine = &going->engine();
    goingEngine->CreateObject("Probe")->AddComponent<TestCurrentEngineProbe>();
    TestWorld staying;
    going.reset();
    ASSERT_EQ(TestCurrentEngineProbe::seenOnDisable.size(), 1u);
    EXPECT_EQ(TestCurrentEngineProbe::seenOnDisable[0], goingEngine);
    EXPECT_EQ(Engine::TryCurrent(), &staying.engine());
}

}  // namespace
