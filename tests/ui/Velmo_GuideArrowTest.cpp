// The guide arrow: where it points for targets around the camera, when walls,
// the player's body and ignored layers hide the item or not, and in the real
// level that it follows the task sequence and stands aside behind the pause screen.

#include <gtest/gtest.h>

#include "TestWorld.h"
#include "gameplay/Velmo_GameManager.h"
#include "platform/core/Reflection.h"
#include "platform/firstperson/FirstPersonLook.h"
#include "platform/firstperson/FirstPersonUse.h"
#include "platform/input/Input.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/UIText.h"
#include "progress/Velmo_LevelsManager.h"
#include "tasks/Velmo_LevelHandler.h"
#include "tasks/Velmo_PickableItem.h"
#include "ui/Velmo_GuideArrow.h"

namespace {

// The smallest world in which the arrow has work: a player with a camera, one item that is the
// whole task list, and a canvas holding the arrow. The pointers refer to objects of the engine
// inside `world`, so they are good only as long as this struct lives.
struct ArrowWorld {
    TestWorld world;
    SceneObject* player = nullptr;
    SceneObject* item = nullptr;
    Velmo_GuideArrow* arrow = nullptr;

    ArrowWorld() {
        Engine& e = world.engine();
        player = e.CreateObject("Player");
        player->AddComponent<FirstPersonUse>();
        // The camera's object is a child left at its default place inside this box, so a line of
        // sight from the camera starts within the player's own body.
        player->AddComponent<BoxCollider>()->size = Vector3{0.6f, 1.8f, 0.6f};
        e.CreateObject("View", player)->AddComponent<Camera>();

        item = e.CreateObject("Item");
        item->AddComponent<BoxCollider>()->size = Vector3{0.3f, 0.3f, 0.3f};
        item->AddComponent<Velmo_PickableItem>();
        auto* tasks = e.CreateObject("Level")->AddComponent<Velmo_LevelHandler>();
        tasks->interactable_ItemsList = {Ref<SceneObject>(item)};
        // With one item and a total of one, a single pick-up finishes the sequence.
        tasks->totalPointNumber = 1;

        SceneObject* canvas = e.CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
        SceneObject* area = e.CreateObject("Arrow", canvas);
        auto* rect = area->AddComponent<UIRect>();
        // Anchors from 0 to 1 with no extra size stretch the area over the whole canvas, so
        // placements can be compared with plain canvas coordinates.
        rect->anchorMin = {0, 0};
        rect->anchorMax = {1, 1};
        rect->sizeDelta = {0, 0};
        arrow = area->AddComponent<Velmo_GuideArrow>();
        SceneObject* pointer = e.CreateObject("Pointer", area);
        arrow->pointer = pointer->AddComponent<UIRect>();
        arrow->glyph = e.CreateObject("Glyph", pointer)->AddComponent<UIText>();
        arrow->distance = e.CreateObject("Distance", pointer)->AddComponent<UIText>();
        world.Frames(1);
    }

    // The wall is centred on `at` and only 0.1 thick: at z = 2.5 it spans 2.45 to 2.55, so an item
    // at z = 2 stands in front of it and one at z = 5 behind it.
    SceneObject& Wall(Vector3 at, int layer = 0) {
        SceneObject* wall = world.engine().CreateObject("Wall");
        wall->layer = layer;
        wall->transform.SetPosition(at);
        wall->AddComponent<BoxCollider>()->size = Vector3{4.0f, 3.0f, 0.1f};
        return *wall;
    }

    // Moves the item and runs one frame, since the arrow has to update before its placement is
    // read. The result is a reference, so finish with it before the next call.
    const Velmo_GuideArrow::Placement& At(Vector3 itemPosition) {
        item->transform.SetPosition(itemPosition);
        world.Frames(1);
        return arrow->Current();
    }
};

TEST(Velmo_GuideArrow, PointsFromTheScreenEdgeTowardsATargetOutOfView) {
    ArrowWorld w;
    const Velmo_GuideArrow& a = *w.arrow;
    struct Case {
        const char* where;
        Vector3 at;
        int eighth;
        Vector2 position;  // on the 1280 x 720 canvas, inside the insets
        bool behind;
    } cases[] = {
        {"right", {10, 0, 2}, 2, {1280 - a.insetSide, 360}, false},
        {"left", {-10, 0, 2}, 6, {a.insetSide, 360}, false},
        {"far below", {0, -10, 1}, 4, {640, 720 - a.insetBottom}, false},
        {"above", {0, 10, 1}, 0, {640, a.insetTop}, false},
        {"right behind", {0, 0, -5}, 2, {1280 - a.insetSide, 360}, true},
        {"behind, to the left", {-4, 3, -5}, 6, {a.insetSide, 360}, true},
        {"behind, to the right", {4, 0, -5}, 2, {1280 - a.insetSide, 360}, true},
    };
    for (const Case& c : cases) {
        const Velmo_GuideArrow::Placement& p = w.At(c.at);
        ASSERT_TRUE(p.shown) << c.where;
        EXPECT_EQ(p.eighth, c.eighth) << c.where;
        EXPECT_EQ(p.behind, c.behind) << c.where;
        EXPECT_NEAR(p.position.x, c.position.x, 1.0f) << c.where;
        EXPECT_NEAR(p.position.y, c.position.y, 1.0f) << c.where;
        EXPECT_TRUE(w.arrow->pointer->Owner().ActiveSelf()) << c.where;
        // "Behind you" is a turning-round arrow of its own, never the arrow of a side or "below".
        EXPECT_EQ(w.arrow->glyph->text, c.behind ? Velmo_GuideArrow::BehindGlyph(c.eighth == 2)
                                                 : Velmo_GuideArrow::Glyph(c.eighth))
            << c.where;
    }
    EXPECT_STRNE(Velmo_GuideArrow::BehindGlyph(true), Velmo_GuideArrow::Glyph(4));
    EXPECT_STRNE(Velmo_GuideArrow::BehindGlyph(false), Velmo_GuideArrow::Glyph(4));
    EXPECT_EQ(w.arrow->distance->text, "6 m");  // the last case: sqrt(41)
}

TEST(Velmo_GuideArrow, KeepsOutFromUnderTheThumbOnTheStickAndTakesThePortraitInsets) {
    ArrowWorld w;
    Velmo_GuideArrow& a = *w.arrow;
    a.stickZone = {0.4f, 0.6f};
    a.pointer->sizeDelta = {96, 96};
    // The zone: x below 512 + 48 and y below 288 - 48 on the 1280 x 720 canvas.
    auto clear = [](Vector2 p) { return p.x >= 512 + 48 - 0.5f || p.y <= 288 - 48 + 0.5f; };
    const Velmo_GuideArrow::Placement left = w.At({-10, 0, 2});
    EXPECT_EQ(left.eighth, 6);
    EXPECT_NEAR(left.position.x, a.insetSide, 1.0f) << "still at the left edge";
    EXPECT_NEAR(left.position.y, 288 - 48, 1.0f);
    const Velmo_GuideArrow::Placement behind = w.At({-4, 3, -5});
    EXPECT_NEAR(behind.position.y, 288 - 48, 1.0f);
    // Left and a little down, it would meet the bottom edge in the corner: up the left edge.
    const Velmo_GuideArrow::Placement leftLow = w.At({-10, -3, 2});
    EXPECT_EQ(leftLow.eighth, 6);
    EXPECT_NEAR(leftLow.position.x, a.insetSide, 1.0f);
    EXPECT_NEAR(leftLow.position.y, 288 - 48, 1.0f);
    // Down and to the left, it would meet the bottom edge at x 523: moved along it.
    const Velmo_GuideArrow::Placement belowLeft = w.At({-9, -10, 1});
    EXPECT_TRUE(clear(belowLeft.position)) << belowLeft.position.x << ", " << belowLeft.position.y;
    EXPECT_NEAR(belowLeft.position.x, 512 + 48, 1.0f);
    EXPECT_NEAR(belowLeft.position.y, 720 - a.insetBottom, 1.0f) << "still at the bottom edge";
    // Elsewhere it goes where it did.
    EXPECT_NEAR(w.At({10, 0, 2}).position.y, 360, 1.0f);

    // A canvas in portrait: the insets authored for it.
    a.portraitInsetTop = 450;
    a.portraitInsetBottom = 200;
    Canvas* canvas = a.GetComponent<UIRect>()->GetCanvas();
    canvas->matchMode = CanvasMatchMode::Expand;
    canvas->portraitReferenceResolution = {720, 1280};
    Canvas::SetScreenSize({720, 1280});
    const Velmo_GuideArrow::Placement up = w.At({0, 10, 1});
    EXPECT_NEAR(up.position.x, 360, 1.0f);
    EXPECT_NEAR(up.position.y, 450, 1.0f);
    EXPECT_NEAR(w.At({0, -10, 1}).position.y, 1280 - 200, 1.0f);
    EXPECT_NEAR(w.At({10, 0, 2}).position.x, 720 - a.insetSide, 1.0f) << "the side as before";
    Canvas::SetScreenSize({1280, 720});
}

TEST(Velmo_GuideArrow, StaysAwayFromATargetInPlainViewAndShowsWhenASolidHidesIt) {
    ArrowWorld w;
    // In view: the item's own collider and the player's body hide nothing.
    EXPECT_FALSE(w.At({0.5f, 0, 5}).shown);
    EXPECT_FALSE(w.arrow->pointer->Owner().ActiveSelf());
    // A wall on the layer that rays skip hides nothing either.
    SceneObject& glass = w.Wall({0, 0, 2.5f}, Physics::kIgnoreRaycastLayer);
    // The line to the item crosses z = 2.5 at x = 0.25, well within the wall's 4 units of width,
    // so it is the layer alone that keeps the wall from counting.
    EXPECT_FALSE(w.At({0.5f, 0, 5}).shown);
    // The same wall now goes on the default layer, where it does block the view.
    glass.layer = 0;
    const Velmo_GuideArrow::Placement& behindWall = w.At({0, 0, 5});
    ASSERT_TRUE(behindWall.shown);
    // This tells the two kinds of shown arrow apart: a marker over an item that is on screen but
    // hidden, and a pointer at the screen's edge.
    EXPECT_TRUE(behindWall.overItem);
    EXPECT_EQ(behindWall.eighth, 4) << "over the item behind the wall, pointing down at it";
    EXPECT_NEAR(behindWall.position.x, 640, 1.0f);
    // An item straight ahead projects to the centre, 640 by 360. Canvas y grows downwards, so
    // subtracting the lift puts the marker above the item.
    EXPECT_NEAR(behindWall.position.y, 360 - w.arrow->markerLift, 1.0f);
    EXPECT_EQ(w.arrow->distance->text, "5 m");
    // In front of the wall again it is in plain view.
    EXPECT_FALSE(w.At({0, 0, 2}).shown);
}

TEST(Velmo_GuideArrow, GoesWhenTheLastTaskIsDone) {
    ArrowWorld w;
    // The arrow must be showing first, or its absence after the pick-up would prove nothing.
    ASSERT_TRUE(w.At({10, 0, 2}).shown);
    w.item->SendMessage("PickUpItem", Value(Ref<Object>(w.player)));
    w.world.Frames(1);
    EXPECT_FALSE(w.arrow->Current().shown);
    EXPECT_FALSE(w.arrow->pointer->Owner().ActiveSelf());
}

// Finds the arrow that the loaded scene brought. It throws because gtest's ASSERT macros return
// without a value and cannot be used in a function that returns a reference.
Velmo_GuideArrow& ShippedArrow() {
    const auto arrows = Engine::Current().FindObjectsOfType<Velmo_GuideArrow>(true);
    if (arrows.size() != 1) throw std::runtime_error("expected one guide arrow in the HUD");
    return *arrows.front();
}

// The feeding level: the feeder in the kitchen, then the baby in the living room.
TEST(Velmo_GuideArrow, InTheFeedingLevelItLeadsToTheBabyBehindTheWallsAndWaitsBehindThePause) {
    TestWorld world(TestWorld::Options{.realContent = true});
    ASSERT_TRUE(world.LoadScene("MainMenu"));
    world.Frames(2);
    Velmo_LevelsManager* levels = Velmo_LevelsManager::Instance.Get();
    ASSERT_NE(levels, nullptr);
    // The level is chosen before GamePlay is loaded, as the scene is built for the level selected
    // at that time. The list counts from 0, so this is the second easy level.
    levels->currentSelectedLevel = levels->easyLevels.At(1);
    ASSERT_TRUE(world.LoadScene("GamePlay"));
    world.RunFor(1.0);
    Velmo_LevelHandler* tasks = Velmo_LevelHandler::Instance.Get();
    ASSERT_NE(tasks, nullptr);
    Velmo_GuideArrow& arrow = ShippedArrow();
    SceneObject* first = tasks->CurrentItem();
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(arrow.Current().shown) << "the first item is in view at the start";

    // The message carries an empty reference: the task moves on without a player being named.
    first->SendMessage("PickUpItem", Value(Ref<Object>()));
    world.Frames(2);
    ASSERT_NE(tasks->CurrentItem(), first);
    ASSERT_TRUE(arrow.Current().shown) << "the next item is in another room";
    EXPECT_GT(arrow.Current().metres, 3.0f);

    // Only the flag is set, no pause screen is opened, so the arrow is shown to follow the flag
    // itself, and to come back once it is cleared.
    Velmo_GameManager::Instance->isPaused = true;
    world.Frames(1);
    EXPECT_FALSE(arrow.Current().shown);
    Velmo_GameManager::Instance->isPaused = false;
    world.Frames(1);
    EXPECT_TRUE(arrow.Current().shown);
}

// A player who only turns the way the arrow points ends up facing every
// target of the first three levels: in plain view, or marked behind its wall.
TEST(Velmo_GuideArrow, TurningTheWayItPointsFacesEveryTargetOfTheFirstThreeLevels) {
    for (int level = 1; level <= 3; ++level) {
        SCOPED_TRACE(level);
        // A fresh world per level keeps progress and the selected level from carrying over.
        TestWorld world(TestWorld::Options{.realContent = true});
        ASSERT_TRUE(world.LoadScene("MainMenu"));
        world.Frames(2);
        Velmo_LevelsManager* levels = Velmo_LevelsManager::Instance.Get();
        ASSERT_NE(levels, nullptr);
        levels->currentSelectedLevel = levels->easyLevels.At(level - 1);
        ASSERT_TRUE(world.LoadScene("GamePlay"));
        world.RunFor(1.0);
        Velmo_LevelHandler* tasks = Velmo_LevelHandler::Instance.Get();
        ASSERT_NE(tasks, nullptr);
        Velmo_GuideArrow& arrow = ShippedArrow();
        const FirstPersonLook* look = Engine::Current().FindObjectOfType<FirstPersonLook>();
        ASSERT_NE(look, nullptr);
        // Mouse pixels per degree, the inverse of degrees per pixel. If sensitivity times axis per
        // pixel came to 0.1, this would be 10, and a ten-degree step would take 100 pixels.
        const float perDegree = 1.0f / (look->sensitivity * Input::Current().mouseAxisPerPixel);

        int points = 0;
        for (SceneObject* item = tasks->CurrentItem(); item; item = tasks->CurrentItem()) {
            SCOPED_TRACE(item->Path());
            // Ten degrees a frame the way it points: right for 1..3, left for 5..7,
            // up for 7, 0 and 1, down for 3..5.
            for (int step = 0; step < 72 && arrow.Current().shown && !arrow.Current().overItem;
                 ++step) {
                // The direction is read again at each step, because every turn can change it. An
                // eighth of 1 turns right and up together, 2 only right, 4 only down. The limit of
                // 72 steps allows two full turns at ten degrees each.
                const int e = arrow.Current().eighth;
                const float yaw = (e >= 1 && e <= 3) ? 10.0f : (e >= 5 && e <= 7) ? -10.0f : 0.0f;
                const float pitch = (e == 7 || e == 0 || e == 1) ? 10.0f
                                    : (e >= 3 && e <= 5)         ? -10.0f
                                                                 : 0.0f;
                Input::Current().FeedMouseMotion({0, 0}, {yaw * perDegree, pitch * perDegree});
                world.Frames(1);
            }
            // The loop above also ends when its steps run out; this separates that from having
            // found the target.
            EXPECT_TRUE(!arrow.Current().shown || arrow.Current().overItem)
                << "still pointing " << Velmo_GuideArrow::Glyph(arrow.Current().eighth);
            ++points;
            item->SendMessage("PickUpItem", Value(Ref<Object>()));
            // A door or a timed task may hold the next target back for a while.
            for (int frame = 0; frame < 60 * 20 && tasks->CurrentItem() == item; ++frame)
                world.Frames(1);
            // The wait gives up after 1200 frames, so a stuck task fails here. Without the
            // assertion the outer loop would pick up the same item again and might not end.
            ASSERT_NE(tasks->CurrentItem(), item) << "the task did not move on";
            // One more frame lets the arrow turn to the new item before the next round reads it.
            world.Frames(1);
        }
        // The loop ends when there is no current item; the count then shows that no target of the
        // level was skipped.
        EXPECT_EQ(points, tasks->totalPointNumber);
    }
}

}  // namespace
