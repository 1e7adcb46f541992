#pragma once
// Fills a UIDrawList from the active canvases, in their drawing order: each
// rectangle's image (with its sprite and fill), text and slider handle, lit
// up while the pointer is over its button or slider, darker while that is
// pressed, dimmed while it is not interactable. It sets the canvases' screen
// to the list's window first, so layout and hit-testing agree with the picture.

#include "platform/core/Math.h"
#include "platform/ui/UIDrawList.h"

class Component;
class SceneObject;
class UIImage;
class UISlider;
class UIText;

class Canvas;

class CanvasPainter {
public:
    // `pointer` (window pixels, y down) gives the hover feedback while `pointerActive`.
    static void Paint(UIDrawList& list, Vector2 pointer, bool pointerActive);

private:
    // The feedback of the button or slider on an object.
    struct Feedback {
        float tint = 1.0f;
        float alphaScale = 1.0f;
    };
    static Feedback FeedbackOf(const SceneObject& object, const Component* hovered,
                               const Component* pressed);
    static void PaintImage(UIDrawList& list, const UIImage& image, const UIDrawList::Rect& r,
                           Feedback f);
    static void PaintText(UIDrawList& list, const UIText& text, const Canvas& canvas,
                          const UIDrawList::Rect& r, float scale, Feedback f);
    static void PaintSliderHandle(UIDrawList& list, const UISlider& slider,
                                  const UIDrawList::Rect& r, float scale, Feedback f);
};
