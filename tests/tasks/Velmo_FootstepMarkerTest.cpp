// The footstep marker as a player sees it: a flat patch stands up as a column
// on the same floor, breathes while shown and fades up close; in the shipped
// levels every marker is one, and the footstep setting switches the markers
// but never the guide arrow.

#include <gtest/gtest.h>

#include "TestWorld.h"
#include "platform/core/Reflection.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "progress/Velmo_AppDataManager.h"
#include "tasks/Velmo_FootstepMarker.h"
#include "tasks/Velmo_LevelHandler.h"
#include "ui/Velmo_GuideArrow.h"

namespace {

TEST(Velmo_FootstepMarker, AFlatPatchStandsUpOnItsFloorBreathesAndFadesUpClose) {
    TestWorld world;
    SceneObject* view = world.engine().CreateObject("View");
    view->AddComponent<Camera>();
    view->transform.SetPosition({0, 1.6f, -6});
    SceneObject* patch = world.engine().CreateObject("Step");
    patch->transform.localPosition = Vector3{2, 0.012f, 0};
    patch->transform.localScale = Vector3{0.45f, 0.01f, 0.45f};
    patch->AddComponent<MeshRenderer>()->mesh = PrimitiveType::Cylinder;
    auto* marker = patch->AddComponent<Velmo_FootstepMarker>();
    world.Frames(1);

    struct Look {
        float height, bottom, alpha;
    };
    auto look = [&] {
        const Vector3 p = patch->transform.localPosition, s = patch->transform.localScale;
        return Look{s.y, p.y - s.y * 0.5f, patch->GetComponent<MeshRenderer>()->material().color.a};
    };
    const Look first = look();
    EXPECT_GT(first.height, 1.0f) << "upright, seen over the furniture";
    EXPECT_NEAR(first.bottom, 0.007f, 1e-3f) << "standing on the floor the patch lay on";
    EXPECT_NEAR(patch->transform.localPosition.Get().x, 2.0f, 1e-6f);

    // A quarter of a breath later it is taller and more opaque; three quarters, smaller and
    // fainter.
    world.RunFor(marker->pulseSeconds * 0.25);
    const Look peak = look();
    world.RunFor(marker->pulseSeconds * 0.5);
    const Look trough = look();
    EXPECT_GT(peak.height, trough.height + 0.2f);
    EXPECT_GT(peak.alpha, trough.alpha + 0.2f);
    EXPECT_NEAR(peak.bottom, 0.007f, 1e-3f);
    EXPECT_NEAR(trough.bottom, 0.007f, 1e-3f);

    // With the player next to it, it all but vanishes.
    view->transform.SetPosition({2.3f, 1.6f, 0});
    world.RunFor(marker->pulseSeconds);  // the same phase as `first` once more
    EXPECT_LT(look().alpha, first.alpha * 0.3f);
}

TEST(Velmo_FootstepMarker, ShippedMarkersStandUpAndTheSettingSwitchesThemButNotTheArrow) {
    for (int setting : {1, 0}) {
        TestWorld world(TestWorld::Options{.realContent = true});
        Velmo_AppDataManager::SHOW_FOOTSTEP(setting);
        ASSERT_TRUE(world.LoadScene("GamePlay"));
        world.RunFor(0.5);
        Velmo_LevelHandler* tasks = Velmo_LevelHandler::Instance.Get();
        ASSERT_NE(tasks, nullptr);
        ASSERT_FALSE(tasks->footSteps.empty());
        SceneObject* first = tasks->CurrentItem();
        ASSERT_NE(first, nullptr);
        first->SendMessage("PickUpItem", Value(Ref<Object>()));
        world.Frames(2);

        int shown = 0;
        for (const Ref<SceneObject>& step : tasks->footSteps) {
            ASSERT_TRUE(step && step->GetComponent<Velmo_FootstepMarker>()) << setting;
            if (!step->ActiveSelf()) continue;
            ++shown;
            EXPECT_GT(step->transform.localScale.Get().y, 1.0f) << step->Path();
        }
        EXPECT_EQ(shown, setting) << "one marker, the current point's, and only when switched on";

        const auto arrows = world.engine().FindObjectsOfType<Velmo_GuideArrow>(true);
        ASSERT_EQ(arrows.size(), 1u);
        EXPECT_TRUE(arrows[0]->Current().shown) << "the arrow leads on whatever the setting";
    }
}

}  // namespace
