#pragma once
// The root of a user interface: a surface in reference pixels (1280 x 720 by
// design) that scales with the window. The window's size in pixels is set by
// the front end; the canvas's size in reference pixels follows from it with
// the "match width or height" blend (0: keep the reference width, 1: keep the
// reference height), so anchored widgets stretch to other aspect ratios.
//
// Drawing order: canvases by sortingOrder (then scene order); within a canvas
// depth first, a parent before its children, later siblings over earlier ones.
// Hit-testing walks that order backwards: the top-most widget that takes
// pointer hits (a UIPointerTarget: a button, a slider, or an image or text
// with raycastTarget) decides. If it is, or lies inside, an interactable
// control, that control is hit; otherwise the point is blocked (a pop-up's
// panel keeps clicks away from the screen beneath it).

#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/Engine.h"

class UIRect;
template <typename T>
class TypeBuilder;

class Canvas : public Component {
public:
    static constexpr float kReferenceWidth = 1280.0f;
    static constexpr float kReferenceHeight = 720.0f;

    Vector2 referenceResolution{kReferenceWidth, kReferenceHeight};
    float matchWidthOrHeight = 0.5f;
    int sortingOrder = 0;

    // Reference pixels per axis at the current window size.
    Vector2 Size() const;
    // Window pixels per reference pixel.
    float ScaleFactor() const;
    Vector2 ScreenToCanvas(Vector2 screenPixels) const;

    // The widget (a UIButton or UISlider) hit at a point of this canvas, or
    // null when nothing interactable is on top there.
    Component* InteractableAt(Vector2 canvasPoint) const;
    // The rectangles of this canvas in drawing order (active objects only).
    std::vector<UIRect*> DrawOrder() const;

    // The window's size in pixels; headless it stays at the reference size.
    static void SetScreenSize(Vector2 pixels);
    static Vector2 ScreenSize();
    // Active canvases in drawing order.
    static std::vector<Canvas*> ActiveCanvases();
    // Over every canvas, the top-most first.
    static Component* FindInteractableAtScreen(Vector2 screenPixels);

    // Pointer (mouse or one touch) in window pixels. A button clicks when the
    // pointer goes up over the button it went down on; a slider follows the
    // pointer from the moment it goes down on it until it goes up.
    static void PointerDown(Vector2 screenPixels);
    static void PointerMove(Vector2 screenPixels);
    static void PointerUp(Vector2 screenPixels);

    void Validate(LoadContext& ctx, const std::string& jsonPath) const override;

    static void Reflect(TypeBuilder<Canvas>& t);

    // What the canvases share for one engine: the window size and the pressed widget.
    struct Display : EngineService {
        Vector2 screenSize{kReferenceWidth, kReferenceHeight};
        Ref<Component> pressed;
    };
};
