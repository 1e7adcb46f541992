/*
 * Works out where an authored rectangle lies on its canvas. Place climbs to the nearest ancestor
 * with a rectangle, recursing into it, or to a canvas, and returns a box with the scale and offset
 * that take it to canvas pixels; CanvasRect applies them. On the way the portrait values, text
 * growth, safe area, stack and keep-clear zone are applied in that order, each working on what the
 * earlier ones left. Place stores nothing in the rectangle, so every call climbs again.
 */
#include "platform/ui/UIRect.h"

#include <cmath>

#include "platform/scene/SceneObject.h"
#include "platform/scene/TypeBuilder.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UIStack.h"
#include "platform/ui/UIText.h"

namespace {
// Deeper than any authored UI; guards against a cycle of parents.
constexpr int kMaxDepth = 64;

// Ties a field's authored name to its bit in given and its place in Values. safeArea is a bool,
// not a vector, and is handled apart.
struct ShapeField {
    const char* name;
    unsigned bit;
    Vector2 UIRect::Values::*member;
};
// A field added here also needs its line in CurrentValues and its name in the error text of Read.
constexpr ShapeField kShapeFields[] = {
    {"anchorMin", UIRect::ShapeValues::kAnchorMin, &UIRect::Values::anchorMin},
    {"anchorMax", UIRect::ShapeValues::kAnchorMax, &UIRect::Values::anchorMax},
    {"pivot", UIRect::ShapeValues::kPivot, &UIRect::Values::pivot},
    {"anchoredPosition", UIRect::ShapeValues::kAnchoredPosition, &UIRect::Values::anchoredPosition},
    {"sizeDelta", UIRect::ShapeValues::kSizeDelta, &UIRect::Values::sizeDelta},
};
}  // namespace

// Authored as an object with any of the rectangle's own placing fields; what it leaves out
// stays as the rectangle has it, so a shape's block names only what differs.
template <>
struct FieldCodec<UIRect::ShapeValues> {
    static void Read(const Json& j, UIRect::ShapeValues& out, LoadContext& ctx,
                     const std::string& path) {
        if (!j.is_object())
            return ctx.Error(path,
                             "expected an object of rectangle fields, got " + DescribeJson(j));
        // Starts from nothing so no bit of an earlier read remains. A block that names only pivot
        // sets only that bit, and the other fields keep the rectangle's own values. Anything but
        // an object is reported above and leaves out as it was.
        out = {};
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (it.key() == "safeArea") {
                FieldCodec<bool>::Read(it.value(), out.values.safeArea, ctx, path + "/safeArea");
                out.given |= UIRect::ShapeValues::kSafeArea;
                continue;
            }
            const ShapeField* field = nullptr;
            for (const ShapeField& f : kShapeFields)
                if (it.key() == f.name) field = &f;
            const std::string at = path + "/" + it.key();
            if (!field) {
                ctx.Error(at, "unknown field '" + it.key() +
                                  "' of a shape's rectangle (known: anchorMin, anchorMax, pivot, "
                                  "anchoredPosition, sizeDelta, safeArea)");
                // Goes on after an unknown name, so the remaining fields are still read and
                // checked.
                continue;
            }
            FieldCodec<Vector2>::Read(it.value(), out.values.*(field->member), ctx, at);
            out.given |= field->bit;
        }
    }
};

// Plain numbers: a scene built again from its template copies them.
template <>
struct PlainValueOf<UIRect::ShapeValues> {
    static bool Get() { return true; }
};

// The search begins at the owner itself and the nearest canvas wins; null when there is none.
Canvas* UIRect::GetCanvas() const {
    for (SceneObject* o = &Owner(); o; o = o->Parent())
        if (Canvas* c = o->GetComponent<Canvas>()) return c;
    return nullptr;
}

UIRect::Values UIRect::CurrentValues(const Canvas* canvas) const {
    Values v{anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta, safeArea};
    // Without a canvas the rectangle's own values stand, so a caller must pass one for the
    // portrait values to count.
    if (portrait.given == 0 || !canvas || !canvas->Portrait()) return v;
    const Values& p = portrait.values;
    if (portrait.given & ShapeValues::kAnchorMin) v.anchorMin = p.anchorMin;
    if (portrait.given & ShapeValues::kAnchorMax) v.anchorMax = p.anchorMax;
    if (portrait.given & ShapeValues::kPivot) v.pivot = p.pivot;
    if (portrait.given & ShapeValues::kAnchoredPosition) v.anchoredPosition = p.anchoredPosition;
    if (portrait.given & ShapeValues::kSizeDelta) v.sizeDelta = p.sizeDelta;
    if (portrait.given & ShapeValues::kSafeArea) v.safeArea = p.safeArea;
    return v;
}

// A point p of the returned local box lies at offset + scale * p on the canvas. With neither a
// rectangle nor a canvas above, the reference size serves as the parent.
UIRect::Placement UIRect::Place(int depth) const {
    // The parent's layout box and its mapping to canvas pixels.
    Box parentBox{0, 0, Canvas::kReferenceWidth, Canvas::kReferenceHeight};
    Vector2 parentOffset;
    Vector2 parentScale{1.0f, 1.0f};
    if (Owner().GetComponent<Canvas>() == nullptr) {
        // Objects with neither component are passed over. A rectangle is tried before a canvas on
        // the same object, whose Place then answers with the canvas size.
        for (SceneObject* o = Owner().Parent(); o; o = o->Parent()) {
            if (const UIRect* r = o->GetComponent<UIRect>(); r && depth < kMaxDepth) {
                const Placement p = r->Place(depth + 1);
                // Children count from the parent's top-left corner, so its position moves into the
                // offset. With scale 2, offset 0 and local x 30 the offset becomes 60, and a child
                // at 10 lands at 80.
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
        // On the canvas object itself the authored fields are ignored: the rectangle is the whole
        // canvas.
        const Vector2 size = Owner().GetComponent<Canvas>()->Size();
        return {{0, 0, size.x, size.y}, {}, {1.0f, 1.0f}};
    }

    // Only what needs the canvas looks for it: most rectangles have one shape.
    const UIStack* stack = nullptr;
    // There may be several stacks on the parent; the last one that holds this rectangle places it.
    if (const SceneObject* parent = Owner().Parent(); parent && parent->GetComponent<UIStack>())
        for (const auto& c : parent->Components())  // no list made: this runs every frame
            if (const auto* st = dynamic_cast<const UIStack*>(c.get()); st && st->Holds(*this))
                stack = st;
    const Canvas* canvas =
        portrait.given != 0 || safeArea || keepClear || stack ? GetCanvas() : nullptr;
    Values v = CurrentValues(canvas);
    // Only sizeDelta grows, so it must be the whole height, which is why Validate wants equal y
    // anchors. Coming after CurrentValues, it scales a portrait height too.
    if (growsWithText) v.sizeDelta.y *= UIText::TextScale();

    if (v.safeArea && canvas && parentScale.x > 0.0f && parentScale.y > 0.0f) {
        // The parent box, in canvas pixels, cut to the safe area and taken back.
        const Box safe = canvas->SafeRect();
        // A parent covering 0 to 1000 at scale 2, with a safe area from 44 to 956, becomes a box
        // at 22 that is 456 wide. Where the two do not overlap, the size is 0.
        const float x0 = std::fmax(parentOffset.x, safe.x);
        const float y0 = std::fmax(parentOffset.y, safe.y);
        const float x1 =
            std::fmin(parentOffset.x + parentScale.x * parentBox.width, safe.x + safe.width);
        const float y1 =
            std::fmin(parentOffset.y + parentScale.y * parentBox.height, safe.y + safe.height);
        parentBox = {(x0 - parentOffset.x) / parentScale.x, (y0 - parentOffset.y) / parentScale.y,
                     std::fmax(0.0f, x1 - x0) / parentScale.x,
                     std::fmax(0.0f, y1 - y0) / parentScale.y};
    }

    if (stack) {
        float along = 0.0f;
        // The stack gets the parent size already cut to the safe area, and replaces the position
        // on one axis only; the other stays as authored.
        const int axis = stack->Place(*this, canvas, {parentBox.width, parentBox.height}, along);
        if (axis == 0) v.anchoredPosition.x = along;
        if (axis == 1) v.anchoredPosition.y = along;
    }

    const Vector2 a0{parentBox.x + parentBox.width * v.anchorMin.x,
                     parentBox.y + parentBox.height * v.anchorMin.y};
    const Vector2 a1{parentBox.x + parentBox.width * v.anchorMax.x,
                     parentBox.y + parentBox.height * v.anchorMax.y};
    // The span between the anchors plus sizeDelta. In a parent 400 wide, anchors 0.25 and 0.75
    // give 100 to 300, and a delta of -20 makes it 180. With pivot 0.5 and position 10 the pivot
    // is at 210 and the left edge at 120.
    const Vector2 size{a1.x - a0.x + v.sizeDelta.x, a1.y - a0.y + v.sizeDelta.y};
    const Vector3& moved = GetTransform().localPosition;
    Vector2 pivotAt{a0.x + (a1.x - a0.x) * v.pivot.x + v.anchoredPosition.x + moved.x,
                    a0.y + (a1.y - a0.y) * v.pivot.y + v.anchoredPosition.y + moved.y};
    const Vector3& s = GetTransform().localScale;
    if (keepClear && canvas && parentScale.y > 0.0f) {
        const Box k = canvas->KeepClearRect();
        // This rectangle's edges in canvas pixels, scaled about its pivot.
        const float left = parentOffset.x + parentScale.x * (pivotAt.x - size.x * v.pivot.x * s.x);
        const float right = left + parentScale.x * size.x * s.x;
        const float top = parentOffset.y + parentScale.y * (pivotAt.y - size.y * v.pivot.y * s.y);
        const float bottom = top + parentScale.y * size.y * s.y;
        // A negative scale swaps left and right, hence the ordering. Edges that merely touch do
        // not count as an overlap, and an overlap moves the rectangle up until its bottom meets
        // the zone's top: 20 canvas pixels at parent scale 2 are 10 units.
        const bool across = std::fmin(left, right) < k.x + k.width && k.x < std::fmax(left, right);
        if (k.height > 0.0f && across && bottom > k.y && top < k.y + k.height)
            pivotAt.y -= (bottom - k.y) / parentScale.y;
    }
    Placement out;
    out.local = {pivotAt.x - size.x * v.pivot.x, pivotAt.y - size.y * v.pivot.y, size.x, size.y};
    // p -> parent(pivotAt + (p - pivotAt) * s); the local box is expressed in
    // the parent's space, so the mapping is applied to its corners.
    out.scale = {parentScale.x * s.x, parentScale.y * s.y};
    // Chosen so the pivot stays put under scaling. With the pivot at 100, scale 2 and an unscaled
    // parent, the offset is -100: 100 maps to 100, and 110 to 120.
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
    // A negative scale leaves the corners in reverse order; sorting them keeps width and height
    // from going below 0.
    return {std::fmin(x0, x1), std::fmin(y0, y1), std::fabs(x1 - x0), std::fabs(y1 - y0)};
}

void UIRect::Validate(LoadContext& ctx, const std::string& jsonPath) const {
    if (anchorMin.x > anchorMax.x || anchorMin.y > anchorMax.y)
        ctx.Error(jsonPath + "/fields/anchorMin", "expected anchorMin no greater than anchorMax");
    if (growsWithText && anchorMin.y != anchorMax.y)
        ctx.Error(jsonPath + "/fields/growsWithText",
                  "expected a rectangle of fixed height (anchorMin.y equal to anchorMax.y)");
    // The portrait anchors as they combine with the rectangle's own.
    if (portrait.given & (ShapeValues::kAnchorMin | ShapeValues::kAnchorMax)) {
        // An anchor the portrait block leaves out comes from the rectangle: a portrait anchorMin.x
        // of 0.6 against an own anchorMax.x of 0.4 is an error.
        const Vector2 lo =
            portrait.given & ShapeValues::kAnchorMin ? portrait.values.anchorMin : anchorMin;
        const Vector2 hi =
            portrait.given & ShapeValues::kAnchorMax ? portrait.values.anchorMax : anchorMax;
        if (lo.x > hi.x || lo.y > hi.y)
            ctx.Error(jsonPath + "/fields/portrait",
                      "expected the portrait anchorMin no greater than its anchorMax");
    }
}

void UIRect::Reflect(TypeBuilder<UIRect>& t) {
    // The error paths in Validate spell these names out, so a renamed field has to change there
    // too.
    t.Field("anchorMin", &UIRect::anchorMin)
        .Field("anchorMax", &UIRect::anchorMax)
        .Field("pivot", &UIRect::pivot)
        .Field("anchoredPosition", &UIRect::anchoredPosition)
        .Field("sizeDelta", &UIRect::sizeDelta)
        .Field("keepClear", &UIRect::keepClear)
        .Field("safeArea", &UIRect::safeArea)
        .Field("growsWithText", &UIRect::growsWithText)
        .Field("portrait", &UIRect::portrait);
}

VELMO_REGISTER_COMPONENT(UIRect);
