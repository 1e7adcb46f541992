/*
 * Works out where a child rectangle goes in a centred row or column. Holds decides whether the
 * stack takes the child; Place then walks the whole line, summing lengths and gaps, and turns the
 * child's start into an anchored position. Each call measures afresh, so hiding a sibling or
 * turning the screen shows in the next one.
 */
#include "platform/ui/UIStack.h"

#include <array>

#include "platform/scene/SceneObject.h"
#include "platform/scene/TypeBuilder.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UIRect.h"

namespace {
constexpr std::array<EnumName, 2> kAxes{{{"Horizontal", 0}, {"Vertical", 1}}};

float Along(Vector2 v, int a) {
    return a == 0 ? v.x : v.y;
}
}  // namespace

std::span<const EnumName> EnumNames(StackAxis) {
    return kAxes;
}

// A disabled stack or a rectangle with another parent is refused before the list is read, so an
// empty list still means direct children only.
bool UIStack::Holds(const UIRect& rect) const {
    if (!Enabled() || rect.Owner().Parent() != &Owner()) return false;
    if (items.empty()) return true;
    for (const Ref<UIRect>& r : items)
        if (r.Get() == &rect) return true;
    return false;
}

// `offset` is written only when the child is held; on -1 the caller's value stands.
int UIStack::Place(const UIRect& child, const Canvas* canvas, Vector2 parentSize,
                   float& offset) const {
    if (!Holds(child)) return -1;
    const bool portrait = canvas && canvas->Portrait();
    const int a = (portrait ? portraitAxis : axis) == StackAxis::Horizontal ? 0 : 1;
    const float gap = portrait ? portraitSpacing : spacing;
    const float extentOfParent = Along(parentSize, a);
    // The line's length and where this child starts on it.
    float total = 0.0f, start = 0.0f;
    float extent = 0.0f, pivot = 0.0f, anchorSpan = 0.0f;
    int count = 0;
    // Null, hidden and foreign entries drop out before they are counted, so a gap is added only
    // between rectangles that take up room.
    auto each = [&](const UIRect* r) {
        if (!r || !r->Owner().ActiveSelf() || r->Owner().Parent() != &Owner()) return;
        const UIRect::Values v = r->CurrentValues(canvas);
        // Stretched anchors add a share of the parent: 0.25..0.75 of 400 with a size delta of 20
        // makes a length of 220.
        const float span = (Along(v.anchorMax, a) - Along(v.anchorMin, a)) * extentOfParent;
        const float length = span + Along(v.sizeDelta, a);
        if (count > 0) total += gap;
        // Taken after the gap and before the child's own length. With lengths 100 and 50 and a gap
        // of 10, the second starts at 110 of 160, so with a central pivot its offset is -80 + 110
        // + 25 = 55.
        if (r == &child) {
            start = total;
            extent = length;
            pivot = Along(v.pivot, a);
            anchorSpan = span;
        }
        total += length;
        ++count;
    };
    if (items.empty())
        for (const SceneObject* o : Owner().Children()) each(o->GetComponent<UIRect>());
    else
        for (const Ref<UIRect>& r : items) each(r.Get());
    // The pivot's offset from the anchors' middle, as Place reads an anchored position
    // (measured from the anchors' pivot point).
    offset = -total * 0.5f + start + extent * pivot - anchorSpan * (pivot - 0.5f);
    return a;
}

void UIStack::Validate(LoadContext& ctx, const std::string& jsonPath) const {
    auto check = [&](StackAxis s, const char* field) {
        if (static_cast<int>(s) < 0 || static_cast<int>(s) > 1)
            ctx.Error(jsonPath + "/fields/" + field, "expected Horizontal or Vertical");
    };
    check(axis, "axis");
    check(portraitAxis, "portraitAxis");
    // Null references pass here, and Place skips them too.
    for (size_t i = 0; i < items.size(); ++i)
        if (const UIRect* r = items[i].Get(); r && r->Owner().Parent() != &Owner())
            ctx.Error(jsonPath + "/fields/items/" + std::to_string(i),
                      "expected a child of the stack's own object");
}

void UIStack::Reflect(TypeBuilder<UIStack>& t) {
    t.Field("axis", &UIStack::axis)
        .Field("portraitAxis", &UIStack::portraitAxis)
        .Field("spacing", &UIStack::spacing)
        .Field("portraitSpacing", &UIStack::portraitSpacing)
        .Field("items", &UIStack::items);
}

VELMO_REGISTER_COMPONENT(UIStack);
