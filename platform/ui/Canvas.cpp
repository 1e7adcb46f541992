/*
 * Scales a user interface between reference pixels and the window, lists its rectangles in drawing
 * order and routes the pointer to the control on top. The window size, keep-clear area, pop-up
 * flag and pressed widget sit in one Display service, which the static functions reach through the
 * current engine. A press looks up the hit and stores it, moves go to the stored widget without a
 * new lookup, and a release looks up again and compares. Scale and drawing order are worked out
 * anew on each call, so a changed size or hierarchy needs no invalidation.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "platform/scene/ComponentList.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/TypeBuilder.h"
#include "platform/ui/UIPointerTarget.h"
#include "platform/ui/UIRect.h"

namespace {

constexpr std::array<EnumName, 2> kMatchModes{{{"MatchWidthOrHeight", 0}, {"Expand", 1}}};

Canvas::Display& DisplayState() {
    return Engine::Current().Service<Canvas::Display>();
}

UIPointerTarget* AsTarget(Component* c) {
    return c ? ComponentAs<UIPointerTarget>(c) : nullptr;
}

bool TakesHits(Component& c) {
    const UIPointerTarget* target = c.Enabled() ? AsTarget(&c) : nullptr;
    return target && target->TakesPointerHits();
}

// The control on this object or above it, up to the canvas's object.
UIPointerTarget* ControlAbove(SceneObject& from, const SceneObject& canvasObject) {
    // Starts at the object itself and climbs, so a hit on a label inside a button resolves to the
    // button. A disabled control is passed over and the search goes on above it.
    for (SceneObject* o = &from; o; o = o->Parent()) {
        for (const auto& c : o->Components()) {
            UIPointerTarget* target = c->Enabled() ? AsTarget(c.get()) : nullptr;
            if (target && target->IsControl()) return target;
        }
        // Tested after the components, so a control on the canvas's own object still counts but
        // nothing above it does.
        if (o == &canvasObject) break;
    }
    return nullptr;
}

bool IsInteractable(const UIPointerTarget* c) {
    return c && c->IsActiveAndEnabled() && c->IsControl() && c->Interactable();
}

void Walk(SceneObject& o, const SceneObject& canvasObject, std::vector<SceneObject*>& out) {
    // Returning here drops the whole subtree, not just this object.
    if (!o.ActiveInHierarchy()) return;
    // A canvas nested inside this one draws and hit-tests on its own.
    if (&o != &canvasObject && o.GetComponent<Canvas>()) return;
    out.push_back(&o);
    for (SceneObject* child : o.Children()) Walk(*child, canvasObject, out);
}

}  // namespace

std::span<const EnumName> EnumNames(CanvasMatchMode) {
    return kMatchModes;
}

Vector2 Canvas::ScreenSize() {
    return DisplayState().screenSize;
}

void Canvas::SetScreenSize(Vector2 pixels) {
    // At least one pixel per axis, because a size of 0 would make the scale 0 and the divisions by
    // it in Size and ScreenToCanvas meaningless.
    DisplayState().screenSize = {std::max(1.0f, pixels.x), std::max(1.0f, pixels.y)};
}

void Canvas::SetKeepClearArea(UIRect::Box pixels) {
    DisplayState().keepClear = pixels;
}

void Canvas::SetPopUpOpen(bool open) {
    DisplayState().popUpOpen = open;
}

bool Canvas::PopUpOpen() {
    return DisplayState().popUpOpen;
}

UIRect::Box Canvas::KeepClearArea() {
    return DisplayState().keepClear;
}

UIRect::Box Canvas::KeepClearRect() const {
    const UIRect::Box px = KeepClearArea();
    // Either side at 0 or below means no area, whatever the position says.
    if (px.width <= 0.0f || px.height <= 0.0f) return {};
    const float s = ScaleFactor();
    return {px.x / s, px.y / s, px.width / s, px.height / s};
}

float Canvas::ScaleFactor() const {
    const Vector2 screen = ScreenSize();
    const float refW = std::max(1.0f, referenceResolution.x);
    const float refH = std::max(1.0f, referenceResolution.y);
    // The smaller ratio wins: a 1600 x 720 window over 1280 x 720 gives min(1.25, 1) = 1, so the
    // canvas becomes 1600 x 720 and gains width.
    if (matchMode == CanvasMatchMode::Expand) return std::min(screen.x / refW, screen.y / refH);
    const float m = Mathf::Clamp01(matchWidthOrHeight);
    // Blended in log space, so that halving one axis and doubling the other cancel out.
    return std::exp(std::log(screen.x / refW) * (1.0f - m) + std::log(screen.y / refH) * m);
}

Vector2 Canvas::Size() const {
    const float s = ScaleFactor();
    const Vector2 screen = ScreenSize();
    return {screen.x / s, screen.y / s};
}

Vector2 Canvas::ScreenToCanvas(Vector2 screenPixels) const {
    const float s = ScaleFactor();
    return {screenPixels.x / s, screenPixels.y / s};
}

std::vector<UIRect*> Canvas::DrawOrder() const {
    std::vector<SceneObject*> objects;
    Walk(Owner(), Owner(), objects);
    std::vector<UIRect*> out;
    for (SceneObject* o : objects)
        if (UIRect* r = o->GetComponent<UIRect>()) out.push_back(r);
    return out;
}

Component* Canvas::InteractableAt(Vector2 canvasPoint) const {
    if (!IsActiveAndEnabled()) return nullptr;
    const std::vector<UIRect*> order = DrawOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        UIRect* rect = *it;
        bool takesHits = false;
        for (const auto& c : rect->Owner().Components()) takesHits = takesHits || TakesHits(*c);
        // A rectangle that takes no hits lets the point through to whatever was drawn before it.
        if (!takesHits || !rect->CanvasRect().Contains(canvasPoint)) continue;
        UIPointerTarget* control = ControlAbove(rect->Owner(), Owner());
        // The first match ends the search even when it yields null; going on would let clicks
        // reach controls hidden behind a panel.
        return IsInteractable(control) ? control : nullptr;
    }
    return nullptr;
}

double ListOrderKey(const Canvas& canvas) {
    return canvas.sortingOrder;
}

void Canvas::OnEnable() {
    ComponentList<Canvas>::In(GetEngine()).Join(*this);
}

void Canvas::OnDisable() {
    ComponentList<Canvas>::In(GetEngine()).Leave(*this);
}

const std::vector<Canvas*>& Canvas::ActiveCanvases() {
    return ActiveCanvases(Engine::Current());
}

const std::vector<Canvas*>& Canvas::ActiveCanvases(const Engine& engine) {
    return ComponentList<Canvas>::Of(engine);
}

Component* Canvas::FindInteractableAtScreen(Vector2 screenPixels) {
    const std::vector<Canvas*>& canvases = ActiveCanvases();
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        const Vector2 p = (*it)->ScreenToCanvas(screenPixels);
        // A canvas covers the whole window: whatever it has on top there decides.
        const std::vector<UIRect*> order = (*it)->DrawOrder();
        // Only asks whether anything here covers the point, so the order of this loop doesn't
        // matter; InteractableAt then finds the top-most one.
        bool covered = false;
        for (UIRect* r : order) {
            bool takesHits = false;
            for (const auto& c : r->Owner().Components()) takesHits = takesHits || TakesHits(*c);
            if (takesHits && r->CanvasRect().Contains(p)) {
                covered = true;
                break;
            }
        }
        // Null is returned as it is: a covered point without a control must not fall through to
        // the canvases below.
        if (covered) return (*it)->InteractableAt(p);
    }
    return nullptr;
}

void Canvas::PointerDown(Vector2 screenPixels) {
    Component* hit = FindInteractableAtScreen(screenPixels);
    // A miss is stored too, so pressing on empty space replaces a widget held from before.
    DisplayState().pressed = hit;
    if (UIPointerTarget* target = AsTarget(hit)) target->PointerPressed(screenPixels);
}

void Canvas::PointerMove(Vector2 screenPixels) {
    UIPointerTarget* target = AsTarget(DisplayState().pressed.Get());
    // Checked on every move, since the control may have been disabled during the drag. The press
    // itself stays stored until the pointer goes up.
    if (IsInteractable(target)) target->PointerDragged(screenPixels);
}

void Canvas::PointerUp(Vector2 screenPixels) {
    UIPointerTarget* target = AsTarget(DisplayState().pressed.Get());
    // Cleared before the widget is told, so code run by the release no longer finds it as pressed.
    DisplayState().pressed.Reset();
    // The lookup yields interactable controls only, so one switched off while held gets no
    // release.
    if (target && FindInteractableAtScreen(screenPixels) == target) target->PointerReleasedOver();
}

void Canvas::Validate(LoadContext& ctx, const std::string& jsonPath) const {
    // ScaleFactor clamps the reference size and the blend on its own, so values out of range
    // reported here still produce a usable scale.
    if (referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f)
        ctx.Error(jsonPath + "/fields/referenceResolution", "expected a width and height above 0");
    if (static_cast<int>(matchMode) < 0 || static_cast<int>(matchMode) > 1)
        ctx.Error(jsonPath + "/fields/matchMode", "expected MatchWidthOrHeight or Expand");
    if (matchWidthOrHeight < 0.0f || matchWidthOrHeight > 1.0f)
        ctx.Error(jsonPath + "/fields/matchWidthOrHeight", "expected a value in 0..1");
}

void Canvas::Reflect(TypeBuilder<Canvas>& t) {
    // The names must match the field names in the paths that Validate reports.
    t.Field("referenceResolution", &Canvas::referenceResolution)
        .Field("matchMode", &Canvas::matchMode)
        .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .Field("sortingOrder", &Canvas::sortingOrder);
}

VELMO_REGISTER_COMPONENT(Canvas);
