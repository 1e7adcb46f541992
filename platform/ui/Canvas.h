#pragma once
// The root of a user interface: a surface in reference pixels (1280 x 720 by
// design) that scales with the window. The window's size in pixels is set by
// the front end; the canvas's size in reference pixels follows from it by the
// match mode: the "match width or height" blend (0: keep the reference width,
// 1: keep the reference height), or "expand", which scales the reference
// rectangle to fit inside the window so that the canvas is at least the
// reference size on both axes and a layout made for it fits any shape.
//
// The front end also names the part of the window that the advert banner
// takes (the keep-clear area); rectangles marked keepClear stay above it.
//
// Drawing order: canvases by sortingOrder (then scene order); within a canvas
// depth first, a parent before its children, later siblings over earlier ones.
// Hit-testing walks that order backwards: the top-most widget that takes
// pointer hits (a UIPointerTarget: a button, a slider, or an image or text
// with raycastTarget) decides. If it is, or lies inside, an interactable
// control, that control is hit; otherwise the point is blocked (a pop-up's
// panel keeps clicks away from the screen beneath it).

#include <span>
#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/Engine.h"
#include "platform/ui/UIRect.h"

struct EnumName;
template <typename T>
class TypeBuilder;

enum class CanvasMatchMode : int { MatchWidthOrHeight = 0, Expand = 1 };
std::span<const EnumName> EnumNames(CanvasMatchMode);

class Canvas;
// Canvases are kept in drawing order: by sorting order first (see ComponentList).
double ListOrderKey(const Canvas& canvas);

class Canvas : public Component {
public:
    static constexpr float kReferenceWidth = 1280.0f;
    static constexpr float kReferenceHeight = 720.0f;

    Vector2 referenceResolution{kReferenceWidth, kReferenceHeight};
    CanvasMatchMode matchMode = CanvasMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0.5f;
    int sortingOrder = 0;

    // Reference pixels per axis at the current window size.
    Vector2 Size() const;
    // Window pixels per reference pixel.
    float ScaleFactor() const;
    Vector2 ScreenToCanvas(Vector2 screenPixels) const;
    // The keep-clear area in this canvas's reference pixels (empty: none).
    UIRect::Box KeepClearRect() const;

    // The widget (a UIButton or UISlider) hit at a point of this canvas, or
    // null when nothing interactable is on top there.
    Component* InteractableAt(Vector2 canvasPoint) const;
    // The rectangles of this canvas in drawing order (active objects only).
    std::vector<UIRect*> DrawOrder() const;

    // The window's size in pixels; headless it stays at the reference size.
    static void SetScreenSize(Vector2 pixels);
    static Vector2 ScreenSize();
    // The window pixels that the advert banner takes; a zero size for none.
    static void SetKeepClearArea(UIRect::Box pixels);
    static UIRect::Box KeepClearArea();
    // Whether a pop-up is up over another screen: what the window draws over
    // the canvases (the advert banner) is then dimmed and takes no clicks.
    static void SetPopUpOpen(bool open);
    static bool PopUpOpen();
    // Active canvases in drawing order, of the current engine or of `engine`.
    // Kept as canvases are enabled and disabled: no walk of the scene, no
    // allocation. Valid until a canvas is enabled or disabled.
    static const std::vector<Canvas*>& ActiveCanvases();
    static const std::vector<Canvas*>& ActiveCanvases(const Engine& engine);
    // Over every canvas, the top-most first.
    static Component* FindInteractableAtScreen(Vector2 screenPixels);

    // Pointer (mouse or one touch) in window pixels. A button clicks when the
    // pointer goes up over the button it went down on; a slider follows the
    // pointer from the moment it goes down on it until it goes up.
    static void PointerDown(Vector2 screenPixels);
    static void PointerMove(Vector2 screenPixels);
    static void PointerUp(Vector2 screenPixels);

    void OnEnable() override;
    void OnDisable() override;
    void Validate(LoadContext& ctx, const std::string& jsonPath) const override;

    static void Reflect(TypeBuilder<Canvas>& t);

    // What the canvases share for one engine: the window size and the pressed widget.
    struct Display : EngineService {
        Vector2 screenSize{kReferenceWidth, kReferenceHeight};
        UIRect::Box keepClear;
        bool popUpOpen = false;
        Ref<Component> pressed;
    };
};
