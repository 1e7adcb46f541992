#pragma once
// Lays its object's active child rectangles out one after another along an
// axis, `spacing` apart, the whole line centred on where the children's
// anchors put their middle; each child keeps its own anchors, size and place
// across the axis. A child that is hidden leaves no gap, so a row of buttons
// with one of them hidden on some platform stays centred. The axis may differ
// per screen shape: a row of three in landscape, a column in portrait.
// Nothing is stored: the children's rectangles ask the stack when placed.

#include <span>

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

    // Where `child` (one of this object's children) goes along the axis in force on
    // `canvas`, given the size of the parent box it lays out in: the anchored position
    // on that axis that puts it in its place on the line. Returns the axis (0 x, 1 y),
    // or -1 when the stack does not place it.
    int Place(const UIRect& child, const Canvas* canvas, Vector2 parentSize, float& offset) const;

    void Validate(LoadContext& ctx, const std::string& jsonPath) const override;

    static void Reflect(TypeBuilder<UIStack>& t);
};
