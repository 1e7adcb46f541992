/*
 * Turns anchors, pivot, offsets and scale into a rectangle in canvas pixels. Place first asks the
 * nearest parent rectangle for its placement, recursively, then adds its own box and mapping;
 * CanvasRect applies the result to the corners. Nothing is cached, so a changed window size,
 * keep-clear area or ancestor shows in the next call.
 */
#include "platform/ui/UIRect.h"

#include <cmath>

#include "platform/scene/SceneObject.h"
#include "platform/scene/TypeBuilder.h"
#include "platform/ui/Canvas.h"

namespace {
// Deeper than any authored UI; guards against a cycle of parents.
constexpr int kMaxDepth = 64;
}  // namespace

Canvas* UIRect::GetCanvas() const {
    for (SceneObject* o = &Owner(); o; o = o->Parent())
        if (Canvas* c = o->GetComponent<Canvas>()) return c;
    return nullptr;
}

UIRect::Placement UIRect::Place(int depth) const {
    // The parent's layout box and its mapping to canvas pixels.
    Box parentBox{0, 0, Canvas::kReferenceWidth, Canvas::kReferenceHeight};
    Vector2 parentOffset;
    Vector2 parentScale{1.0f, 1.0f};
    if (Owner().GetComponent<Canvas>() == nullptr) {
        // Ancestors with neither a UIRect nor a Canvas are passed over, and their transforms add
        // nothing. If no ancestor has either, the reference size remains the parent box.
        for (SceneObject* o = Owner().Parent(); o; o = o->Parent()) {
            if (const UIRect* r = o->GetComponent<UIRect>(); r && depth < kMaxDepth) {
                const Placement p = r->Place(depth + 1);
                parentBox = {0, 0, p.local.width, p.local.height};
                // The parent's own space starts at its top-left corner.
                parentOffset = {p.offset.x + p.scale.x * p.local.x,
                                p.offset.y + p.scale.y * p.local.y};
                parentScale = p.scale;
                break;
            }
            if (const Canvas* c = o->GetComponent<Canvas>()) {
                const Vector2 size = c->Size();
                parentBox = {0, 0, size.x, size.y};
                break;
            }
        }
    } else {
        // The rectangle on a canvas's own object fills that canvas, whatever its anchors, pivot or
        // scale.
        const Vector2 size = Owner().GetComponent<Canvas>()->Size();
        return {{0, 0, size.x, size.y}, {}, {1.0f, 1.0f}};
    }

    const Vector2 a0{parentBox.x + parentBox.width * anchorMin.x,
                     parentBox.y + parentBox.height * anchorMin.y};
    const Vector2 a1{parentBox.x + parentBox.width * anchorMax.x,
                     parentBox.y + parentBox.height * anchorMax.y};
    // The anchors give a base size and sizeDelta adds to it: anchors 0 and 1 across 1280 with a
    // delta of -40 give 1240, while equal anchors leave just the delta.
    const Vector2 size{a1.x - a0.x + sizeDelta.x, a1.y - a0.y + sizeDelta.y};
    const Vector3& moved = GetTransform().localPosition;
    Vector2 pivotAt{a0.x + (a1.x - a0.x) * pivot.x + anchoredPosition.x + moved.x,
                    a0.y + (a1.y - a0.y) * pivot.y + anchoredPosition.y + moved.y};
    const Vector3& s = GetTransform().localScale;
    // The shift below divides by parentScale.y, so it has to be above 0.
    if (keepClear && parentScale.y > 0.0f) {
        if (const Canvas* canvas = GetCanvas()) {
            const Box k = canvas->KeepClearRect();
            // This rectangle's edges in canvas pixels, scaled about its pivot.
            const float left =
                parentOffset.x + parentScale.x * (pivotAt.x - size.x * pivot.x * s.x);
            const float right = left + parentScale.x * size.x * s.x;
            const float top = parentOffset.y + parentScale.y * (pivotAt.y - size.y * pivot.y * s.y);
            const float bottom = top + parentScale.y * size.y * s.y;
            const bool across =
                std::fmin(left, right) < k.x + k.width && k.x < std::fmax(left, right);
            // y grows downwards, so subtracting lifts the rectangle until its bottom meets the
            // area's top. With bottom 700, area top 660 and a parent scale of 2, pivotAt.y drops
            // by 20.
            if (k.height > 0.0f && across && bottom > k.y && top < k.y + k.height)
                pivotAt.y -= (bottom - k.y) / parentScale.y;
        }
    }
    Placement out;
    out.local = {pivotAt.x - size.x * pivot.x, pivotAt.y - size.y * pivot.y, size.x, size.y};
    // p -> parent(pivotAt + (p - pivotAt) * s); the local box is expressed in
    // the parent's space, so the mapping is applied to its corners.
    out.scale = {parentScale.x * s.x, parentScale.y * s.y};
    // Under an unscaled parent at the origin, a box 200 wide with its pivot centred at 640 and a
    // scale of 2 has local x 540 and offset -640. Its edges land at 440 and 840, still centred on
    // 640.
    out.offset = {parentOffset.x + parentScale.x * pivotAt.x * (1.0f - s.x),
                  parentOffset.y + parentScale.y * pivotAt.y * (1.0f - s.y)};
    return out;
}

UIRect::Box UIRect::CanvasRect() const {
    const Placement p = Place(0);
    const float x0 = p.offset.x + p.scale.x * p.local.x;
    const float y0 = p.offset.y + p.scale.y * p.local.y;
    const float x1 = p.offset.x + p.scale.x * (p.local.x + p.local.width);
    const float y1 = p.offset.y + p.scale.y * (p.local.y + p.local.height);
    // A negative scale swaps the corners, so the lesser one becomes the origin and the size stays
    // positive.
    return {std::fmin(x0, x1), std::fmin(y0, y1), std::fabs(x1 - x0), std::fabs(y1 - y0)};
}

void UIRect::Validate(LoadContext& ctx, const std::string& jsonPath) const {
    if (anchorMin.x > anchorMax.x || anchorMin.y > anchorMax.y)
        ctx.Error(jsonPath + "/fields/anchorMin", "expected anchorMin no greater than anchorMax");
}

void UIRect::Reflect(TypeBuilder<UIRect>& t) {
    t.Field("anchorMin", &UIRect::anchorMin)
        .Field("anchorMax", &UIRect::anchorMax)
        .Field("pivot", &UIRect::pivot)
        .Field("anchoredPosition", &UIRect::anchoredPosition)
        .Field("sizeDelta", &UIRect::sizeDelta)
        .Field("keepClear", &UIRect::keepClear);
}

VELMO_REGISTER_COMPONENT(UIRect);
