#pragma once
// Lays rectangles among its object's children out one after another along an
// axis, in the order of `items` (all child rectangles when it lists none),
// `spacing` apart, the whole line centred on where their anchors put their
// middle; each keeps its own anchors, size and place across the axis. One
// that is hidden leaves no gap, so a row of buttons with one of them hidden on
// some platform stays centred. The axis may differ per screen shape: a row of
// three in landscape, a column in portrait. An object may carry several
// stacks, each with its own items. Nothing is stored: a rectangle asks the
// stack when it is placed.

#include <span>
#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

class Canvas;
class UIRect;
struct EnumName;
template <typename T>
class TypeBuilder;

enum class StackAxis : int { Horizontal = 0, Vertical = 1 };
std::span<const EnumName> EnumNames(StackAxis);

class UIStack : public Component {
public:
    StackAxis axis = StackAxis::Horizontal;
    StackAxis portraitAxis = StackAxis::Horizontal;
    float spacing = 0.0f;
    float portraitSpacing = 0.0f;
    std::vector<Ref<UIRect>> items;  // children of this object; none: every child rectangle

    // Whether the stack places `rect`.
    bool Holds(const UIRect& rect) const;
    // Where `child` (one of this object's children) goes along the axis in force on
    // `canvas`, given the size of the parent box it lays out in: the anchored position
    // on that axis that puts it in its place on the line. Returns the axis (0 x, 1 y),
    // or -1 when the stack does not place it.
    int Place(const UIRect& child, const Canvas* canvas, Vector2 parentSize, float& offset) const;

    void Validate(LoadContext& ctx, const std::string& jsonPath) const override;

    static void Reflect(TypeBuilder<UIStack>& t);
};
