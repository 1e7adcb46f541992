// Images, buttons and sliders, and hit-testing of pointer input on canvases.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "TestWorld.h"
#include "platform/scene/Engine.h"
#include "platform/scene/TypeBuilder.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/UISlider.h"
#include "platform/ui/UIText.h"

namespace {

// Receives authored calls.
class TestUIReceiver : public Component {
public:
    // Static so that tests can read the calls without finding the instance that scene loading
    // creates. It outlives a single test, so a fixture using it has to clear it first.
    static std::vector<std::string> heard;
    void Ping() { heard.push_back("ping"); }
    // std::to_string writes six decimals, so 10 is heard as "10.000000". Expected values go
    // through the same function instead of being typed by hand.
    void Take(float v) { heard.push_back(std::to_string(v)); }
    static void Reflect(TypeBuilder<TestUIReceiver>& t) {
        // These strings are what the "op" entries in the scene text refer to, so a renamed
        // operation has to be renamed there too.
        t.Op("Ping", &TestUIReceiver::Ping).Op("Take", &TestUIReceiver::Take);
    }
};
std::vector<std::string> TestUIReceiver::heard;
VELMO_REGISTER_COMPONENT(TestUIReceiver);

// Walks the scene's objects and keeps the first one at this path that carries a T. An object with
// the right path but no T leaves the result null, so the search goes on. It returns a reference
// and therefore aborts when nothing matches.
template <typename T>
T& Get(TestWorld& world, const std::string& path) {
    T* found = nullptr;
    world.engine().ForEachObject([&](SceneObject& o) {
        if (!found && o.Path() == path) found = o.GetComponent<T>();
    });
    if (!found) std::abort();
    return *found;
}

TEST(UIImageTest, FillAmountStaysWithinZeroAndOne) {
    TestWorld world;
    UIImage* image = world.engine().CreateObject("I")->AddComponent<UIImage>();
    // Values outside the range move to the nearer end, infinity included. NaN compares false with
    // everything, so a plain pair of comparisons would let it through; it has to end up as 0.
    struct Case {
        float in, out;
    } cases[] = {{0.3f, 0.3f},
                 {1.5f, 1.0f},
                 {-0.2f, 0.0f},
                 {std::numeric_limits<float>::quiet_NaN(), 0.0f},
                 {std::numeric_limits<float>::infinity(), 1.0f}};
    for (const Case& c : cases) {
        image->SetFillAmount(c.in);
        EXPECT_EQ(image->FillAmount(), c.out) << c.in;
    }

    // Authored values are held to a stricter rule than SetFillAmount: 1.2 would be clamped to 1 at
    // run time, but in a scene it makes the load fail.
    world.WriteScene(
        "Bad",
        R"({"objects": [{"name": "I", "components": [{"type": "UIImage", "fields": {"fillAmount": 1.2}}]}]})");
    std::vector<ContentError> errors;
    EXPECT_FALSE(world.LoadScene("Bad", &errors));
    // Stops the test here when the list is empty, because the next line reads its first entry.
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].jsonPath.find("fillAmount"), std::string::npos);
}

class UIControlsTest : public ::testing::Test {
protected:
    TestWorld world;
    void SetUp() override {
        TestUIReceiver::heard.clear();
        // Positions are offsets from the canvas centre at (640, 360). The button, 200 x 80 at
        // -300, covers x 240..440 and y 320..400; the slider, 400 x 40 at +300, covers x 740..1140
        // and y 340..380. The pointer coordinates in the tests are worked out from these numbers,
        // so moving a widget means recalculating them.
        world.WriteScene("UI", R"({"objects": [
            {"name": "Receiver", "components": [{"type": "TestUIReceiver"}]},
            {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
              {"name": "Button", "components": [
                {"type": "UIRect", "fields": {"anchoredPosition": [-300, 0], "sizeDelta": [200, 80]}},
                {"type": "UIImage"},
                {"type": "UIButton", "fields": {"onClick": [{"target": "Receiver", "component": "TestUIReceiver", "op": "Ping"}]}}],
               "children": [{"name": "Label", "components": [{"type": "UIRect"}, {"type": "UIText", "fields": {"text": "Play"}}]}]},
              {"name": "Slider", "components": [
                {"type": "UIRect", "fields": {"anchoredPosition": [300, 0], "sizeDelta": [400, 40]}},
                {"type": "UISlider", "fields": {"minValue": 0, "maxValue": 10, "value": 5, "fill": "Canvas/Slider/Fill",
                  "onValueChanged": [{"target": "Receiver", "component": "TestUIReceiver", "op": "Take"}]}}],
               "children": [{"name": "Fill", "components": [{"type": "UIRect"}, {"type": "UIImage", "fields": {"type": "Filled"}}]}]}]}]})");
        // A fatal failure in SetUp keeps the test body from running, so the tests can count on the
        // scene being there.
        ASSERT_TRUE(world.LoadScene("UI"));
    }
    UIButton& button() { return Get<UIButton>(world, "Canvas/Button"); }
    UISlider& slider() { return Get<UISlider>(world, "Canvas/Slider"); }
};

// One click is heard first, then three things are switched off in turn: the interactable flag, the
// component and its object. Each earlier one is restored before the next, so every refused click
// has a single cause, and the count staying at 1 covers all three.
TEST_F(UIControlsTest, ButtonClicksOnlyWhileInteractableAndActive) {
    button().Click();
    EXPECT_EQ(TestUIReceiver::heard, std::vector<std::string>{"ping"});
    button().interactable = false;
    button().Click();
    button().interactable = true;
    button().SetEnabled(false);
    button().Click();
    button().SetEnabled(true);
    button().Owner().SetActive(false);
    // The button is looked up again while its object is inactive, which relies on ForEachObject
    // visiting inactive objects too; otherwise Get would abort here.
    button().Click();
    EXPECT_EQ(TestUIReceiver::heard.size(), 1u);
}

TEST_F(UIControlsTest, SliderClampsNotifiesAndShowsItsFill) {
    UIImage& fill = Get<UIImage>(world, "Canvas/Slider/Fill");
    // Loading alone has already set the fill: 5 in the range 0..10 is 0.5, before any SetValue
    // call.
    EXPECT_FLOAT_EQ(fill.FillAmount(), 0.5f);
    // 12 is clamped to 10 before it is stored, shown and reported, so the receiver hears 10 and
    // the fill is 10/10.
    slider().SetValue(12.0f);
    EXPECT_EQ(slider().Value(), 10.0f);
    EXPECT_EQ(fill.FillAmount(), 1.0f);
    slider().SetValue(10.0f);  // no change: no call
    // The value and the fill still move, to 2/10, but the receiver is not called. That is why no 2
    // appears in the list at the end.
    slider().SetValueWithoutNotify(2.0f);
    EXPECT_FLOAT_EQ(fill.FillAmount(), 0.2f);
    slider().wholeNumbers = true;
    // With whole numbers on, 3.4 becomes 3, and the listener gets the rounded value as well.
    slider().SetValue(3.4f);
    EXPECT_EQ(slider().Value(), 3.0f);
    EXPECT_EQ(TestUIReceiver::heard,
              (std::vector<std::string>{std::to_string(10.0f), std::to_string(3.0f)}));
}

TEST_F(UIControlsTest, PointerClicksButtonsAndDragsSliders) {
    // Button centre: (340, 360); slider spans x 740..1140 at y 360.
    Canvas::PointerDown({340, 360});
    // The release need not hit the pixel that was pressed; 5 across and 2 down is still over the
    // same button, so it counts as a click.
    Canvas::PointerUp({345, 362});
    EXPECT_EQ(TestUIReceiver::heard, std::vector<std::string>{"ping"});

    Canvas::PointerDown({340, 360});
    Canvas::PointerUp({700, 100});    // released away from the button: no click
    Canvas::PointerDown({300, 370});  // on the label, which belongs to the button
    Canvas::PointerUp({300, 370});
    EXPECT_EQ(TestUIReceiver::heard.size(), 2u);

    TestUIReceiver::heard.clear();
    // A press sets the value at once, without a move: (840 - 740) / 400 is 0.25 of the width, and
    // 0.25 of the range 0..10 is 2.5.
    Canvas::PointerDown({840, 360});
    EXPECT_FLOAT_EQ(slider().Value(), 2.5f);
    // While pressed, the slider keeps following the pointer even off its rectangle. x 2000 lies
    // beyond the right end at 1140, so the value stops at the maximum.
    Canvas::PointerMove({2000, 500});  // dragging past the end
    EXPECT_FLOAT_EQ(slider().Value(), 10.0f);
    Canvas::PointerUp({2000, 500});
    // x 740 is the slider's left end and would give 0 if the drag were still running, so an
    // unchanged 10 shows that the release ended it.
    Canvas::PointerMove({740, 360});  // no longer pressed
    EXPECT_FLOAT_EQ(slider().Value(), 10.0f);
    // One call for the press at 2.5 and one for the drag to 10; the release and the later move add
    // none.
    EXPECT_EQ(TestUIReceiver::heard.size(), 2u);
}

TEST_F(UIControlsTest, ASliderTakesThePointerWithinItsHitPaddingAndNoFurther) {
    // The slider spans y 340..380; 30 of padding above and below reach it, at the
    // value under the pointer along its drawn width.
    slider().hitPadding = {0, 30};
    // y 312 is 28 above the top edge at 340, inside the 30 of padding.
    Canvas::PointerDown({840, 312});
    EXPECT_FLOAT_EQ(slider().Value(), 2.5f);
    Canvas::PointerUp({840, 312});
    // y 408 is 28 below the bottom edge at 380, and (1040 - 740) / 400 gives 0.75 of the range.
    Canvas::PointerDown({1040, 408});
    EXPECT_FLOAT_EQ(slider().Value(), 7.5f);
    Canvas::PointerUp({1040, 408});
    // 35 above the edge is out of reach. A hit at this x would have set 2.5, so 7.5 staying put
    // shows that the press was ignored.
    Canvas::PointerDown({840, 305});  // beyond the padding: nothing
    Canvas::PointerUp({840, 305});
    EXPECT_FLOAT_EQ(slider().Value(), 7.5f);
    // Padding along the slider: a press just past its end is its last value.
    slider().hitPadding = {20, 0};
    // 15 past the right end at 1140 is within the 20 of padding. The value is still measured along
    // the drawn width, so it stops at 10 and the padding does not stretch the scale.
    Canvas::PointerDown({1155, 360});
    EXPECT_FLOAT_EQ(slider().Value(), 10.0f);
    Canvas::PointerUp({1155, 360});
}

TEST(UISliderSceneTest, InconsistentRangeIsRefused) {
    TestWorld world;
    // The first case has its minimum above its maximum, the second a value of 3 outside 0..1.
    // SetValue would clamp such a value, whereas loading refuses it.
    for (const char* fields :
         {R"({"minValue": 5, "maxValue": 1})", R"({"minValue": 0, "maxValue": 1, "value": 3})"}) {
        world.WriteScene(
            "Bad",
            std::string(
                R"({"objects": [{"name": "S", "components": [{"type": "UISlider", "fields": )") +
                fields + "}]}]}");
        std::vector<ContentError> errors;
        EXPECT_FALSE(world.LoadScene("Bad", &errors)) << fields;
        EXPECT_FALSE(errors.empty());
    }
}

// Two screens stacked: a menu with a button, and a pop-up whose panel covers part of it.
class UIHitTestTest : public ::testing::Test {
protected:
    TestWorld world;
    void SetUp() override {
        // On a 1280 x 720 layout Play covers 140..340 x 310..410 and Shop 540..740 x 310..410, so
        // the panel hides Shop completely but leaves Play free. y grows downwards: an anchor of
        // [1, 0] is the top right corner.
        world.WriteScene("UI", R"({"objects": [
            {"name": "Menu", "components": [{"type": "Canvas"}], "children": [
              {"name": "Background", "components": [{"type": "UIRect", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}}, {"type": "UIImage"}]},
              {"name": "Play", "components": [{"type": "UIRect", "fields": {"anchoredPosition": [-400, 0], "sizeDelta": [200, 100]}}, {"type": "UIImage"}, {"type": "UIButton"}]},
              {"name": "Shop", "components": [{"type": "UIRect", "fields": {"anchoredPosition": [0, 0], "sizeDelta": [200, 100]}}, {"type": "UIImage"}, {"type": "UIButton"}]},
              {"name": "Popup", "children": [
                {"name": "Panel", "components": [{"type": "UIRect", "fields": {"sizeDelta": [400, 300]}}, {"type": "UIImage"}], "children": [
                  {"name": "Close", "components": [{"type": "UIRect", "fields": {"anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0], "sizeDelta": [60, 60]}}, {"type": "UIImage"}, {"type": "UIButton"}]},
                  {"name": "Glow", "components": [{"type": "UIRect", "fields": {"anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "sizeDelta": [60, 60]}}, {"type": "UIImage", "fields": {"raycastTarget": false}}]}]}]}]},
            {"name": "Overlay", "components": [{"type": "Canvas", "fields": {"sortingOrder": 5}}], "children": [
              {"name": "Corner", "components": [{"type": "UIRect", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "sizeDelta": [100, 100]}}, {"type": "UIImage"}, {"type": "UIButton"}]}]}]})");
        ASSERT_TRUE(world.LoadScene("UI"));
    }
    // Comparing this result with Button() checks for the very same component, not merely for some
    // button at that point.
    Component* At(Vector2 p) { return Canvas::FindInteractableAtScreen(p); }
    UIButton* Button(const std::string& path) { return &Get<UIButton>(world, path); }
};

TEST_F(UIHitTestTest, TopMostWidgetDecides) {
    // Panel: 440..840 x 210..510; Close: its top-right corner 780..840 x 210..270; Glow: its
    // bottom-left.
    EXPECT_EQ(At({800, 240}), Button("Menu/Popup/Panel/Close"));
    EXPECT_EQ(At({640, 360}), nullptr);  // the panel covers Shop
    EXPECT_EQ(At({240, 360}), Button("Menu/Play"));
    EXPECT_EQ(At({470, 480}), nullptr);  // Glow takes no hits, the panel beneath it does
    EXPECT_EQ(At({50, 50}), Button("Overlay/Corner"));  // the higher canvas first
    EXPECT_EQ(At({1200, 700}), nullptr);                // only the background

    // A button that is not interactable is no longer found, and nothing beneath it answers in its
    // place.
    Button("Menu/Play")->interactable = false;
    EXPECT_EQ(At({240, 360}), nullptr);
    // Popup carries no component that Get could look for, so it is reached as the parent of its
    // panel. Switching it off takes Panel, Close and Glow out together, which uncovers Shop.
    Get<UIImage>(world, "Menu/Popup/Panel")
        .Owner()
        .Parent()
        ->SetActive(false);  // the pop-up closes
    EXPECT_EQ(At({640, 360}), Button("Menu/Shop"));
    Get<Canvas>(world, "Overlay").SetEnabled(false);
    EXPECT_EQ(At({50, 50}), nullptr);  // back to the menu's background
}

TEST_F(UIHitTestTest, WindowPixelsAreMappedToEachCanvas) {
    // The window is twice the layout size in both directions, so (1600, 480) lands on (800, 240)
    // and (480, 720) on (240, 360), the points used at the normal size.
    Canvas::SetScreenSize({2560, 1440});
    EXPECT_EQ(At({1600, 480}), Button("Menu/Popup/Panel/Close"));
    EXPECT_EQ(At({480, 720}), Button("Menu/Play"));
    std::vector<std::string> order;
    // Parents come before their children and siblings in authored order, so a later entry lies on
    // top of an earlier one. Popup is absent because it has no UIRect.
    for (UIRect* r : Get<Canvas>(world, "Menu").DrawOrder()) order.push_back(r->Owner().name);
    EXPECT_EQ(order,
              (std::vector<std::string>{"Background", "Play", "Shop", "Panel", "Close", "Glow"}));
}

}  // namespace
