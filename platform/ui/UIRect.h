#pragma once
// An anchored rectangle on a canvas. Canvas coordinates are reference pixels
// with the origin at the top left and y growing downwards. The rectangle is
// laid out inside its parent's rectangle (the nearest ancestor with a UIRect,
// else the canvas): the anchors pick a box of the parent (0,0 top left, 1,1
// bottom right), the size delta grows it, and the pivot point sits at the
// anchors' pivot point moved by the anchored position. The object's transform
// takes part so that tweens move and scale widgets: its local x, y add to the
// anchored position, and its local scale scales the rectangle (and its
// children) about the pivot.
//
// A rectangle marked keepClear is lifted, with its children, just above the
// canvas's keep-clear area (the advert banner) whenever it would overlap it;
// elsewhere it stays where its anchors put it.
//
// Screen shapes: `portrait` holds the values authored for a canvas in
// portrait (the placing fields and safeArea); those given replace the
// rectangle's own there, the rest stay.
// A rectangle marked safeArea lays out in the part of its parent that lies
// inside the canvas's safe area (clear of a notch), so edge-anchored bars and
// buttons move in while backdrops beside them still fill the window.
// Inside a UIStack the stack places the rectangle along its axis.
// A rectangle of fixed height marked growsWithText is as tall as its height
// times the player's text size: a panel round a text that must hold its lines
// at every size, yet takes no more of the screen than the text needs.

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

class Canvas;
template <typename T>
class TypeBuilder;

class UIRect : public Component {
public:
    struct Box {
        float x = 0, y = 0, width = 0, height = 0;
        bool Contains(Vector2 p) const {
            return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
        }
        Vector2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
        bool operator==(const Box&) const = default;
    };

    // The values that place a rectangle in its parent.
    struct Values {
        Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
        bool safeArea = false;
    };
    // Values authored for one screen shape; only those marked given are used.
    struct ShapeValues {
        enum Given : unsigned {
            kAnchorMin = 1,
            kAnchorMax = 2,
            kPivot = 4,
            kAnchoredPosition = 8,
            kSizeDelta = 16,
            kSafeArea = 32
        };
        unsigned given = 0;
        Values values;
    };

    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition;
    Vector2 sizeDelta{100.0f, 100.0f};
    bool keepClear = false;
    bool safeArea = false;
    bool growsWithText = false;
    ShapeValues portrait;

    // The nearest canvas on this object or above it; null when there is none.
    Canvas* GetCanvas() const;
    // The rectangle in its canvas's reference pixels (a rectangle on no canvas
    // is laid out in a canvas of the reference size).
    Box CanvasRect() const;
    // The values in force on `canvas` (its shape now); the rectangle's own on no canvas.
    Values CurrentValues(const Canvas* canvas) const;

    void Validate(LoadContext& ctx, const std::string& jsonPath) const override;

    static void Reflect(TypeBuilder<UIRect>& t);

private:
    // Maps a point of this rectangle's own layout space to canvas pixels.
    struct Placement {
        Box local;  // in the parent's layout space
        Vector2 offset;
        Vector2 scale{1.0f, 1.0f};
    };
    Placement Place(int depth) const;
};
