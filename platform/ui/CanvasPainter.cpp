/*
 * Turns the active canvases into quads, text and discs in window pixels. Paint stores the window
 * size, finds the hovered and pressed widgets once, then goes through canvases, rectangles and
 * components in order, so later ones land on top. FeedbackOf reduces the state of an object's
 * button or slider to a tint and an alpha scale, which the paint functions apply. It reads the
 * pressed widget from the canvases' shared Display service and changes no widget.
 */
#include "platform/ui/CanvasPainter.h"

#include <algorithm>

#include "platform/scene/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/UISlider.h"
#include "platform/ui/UIText.h"

namespace {
Color Tint(Color c, float k) {
    return {std::min(c.r * k, 1.0f), std::min(c.g * k, 1.0f), std::min(c.b * k, 1.0f), c.a};
}
}  // namespace

void CanvasPainter::Paint(UIDrawList& list, Vector2 pointer, bool pointerActive) {
    Canvas::SetScreenSize({static_cast<float>(list.Width()), static_cast<float>(list.Height())});
    const Component* hovered = pointerActive ? Canvas::FindInteractableAtScreen(pointer) : nullptr;
    const Canvas::Display* display = Engine::Current().FindService<Canvas::Display>();
    const Component* pressed = display ? display->pressed.Get() : nullptr;
    for (Canvas* canvas : Canvas::ActiveCanvases()) {
        const float s = canvas->ScaleFactor();
        for (UIRect* rect : canvas->DrawOrder()) {
            const UIRect::Box b = rect->CanvasRect();
            const UIDrawList::Rect r{b.x * s, b.y * s, b.width * s, b.height * s};
            const SceneObject& o = rect->Owner();
            // Worked out once per object and shared by its components. Parents aren't consulted,
            // so a label on a child of a button keeps the neutral feedback.
            const Feedback f = FeedbackOf(o, hovered, pressed);
            for (const auto& c : o.Components()) {
                if (!c->IsActiveAndEnabled()) continue;
                if (const auto* image = ComponentAs<UIImage>(c.get()))
                    PaintImage(list, *image, r, f);
                else if (const auto* text = ComponentAs<UIText>(c.get()))
                    PaintText(list, *text, *canvas, r, s, f);
                else if (const auto* slider = ComponentAs<UISlider>(c.get()))
                    PaintSliderHandle(list, *slider, r, s, f);
            }
        }
    }
}

CanvasPainter::Feedback CanvasPainter::FeedbackOf(const SceneObject& o, const Component* hovered,
                                                  const Component* pressed) {
    Feedback f;
    for (const auto& c : o.Components()) {
        const auto* button = ComponentAs<UIButton>(c.get());
        const auto* slider = button ? nullptr : ComponentAs<UISlider>(c.get());
        if (!button && !slider) continue;
        if (!c->IsActiveAndEnabled()) continue;
        const bool interactable = button ? button->interactable : slider->interactable;
        // Comes before the pointer tests, so a control that can't be used looks dimmed even while
        // hovered.
        if (!interactable) {
            f.tint = 0.75f;
            f.alphaScale = 0.6f;
        } else if (pressed == c.get() && hovered == c.get()) {
            // Needs the pointer still over the widget: dragging off a held button brings back its
            // plain look.
            f.tint = 0.78f;
        } else if (hovered == c.get()) {
            f.tint = 1.15f;
        }
    }
    return f;
}

void CanvasPainter::PaintImage(UIDrawList& list, const UIImage& image, const UIDrawList::Rect& r,
                               Feedback f) {
    Color col = Tint(image.color, f.tint);
    col.a *= f.alphaScale;
    UIDrawList::Texture tex;
    if (!image.sprite.empty()) tex = {UIDrawList::Source::Sprite, image.sprite, 0};
    const float fill = image.type == ImageType::Filled ? image.FillAmount() : 1.0f;
    // An empty fill adds nothing to the list.
    if (fill <= 0.0f) return;
    if (fill >= 1.0f)
        list.Quad(r, col, tex);
    else if (image.fillMethod == FillMethod::Horizontal)
        list.Quad({r.x, r.y, r.w * fill, r.h}, col, tex, 0, 0, fill, 1);
    else if (image.fillMethod == FillMethod::Vertical)
        list.Quad({r.x, r.y + r.h * (1 - fill), r.w, r.h * fill}, col, tex, 0, 1 - fill, 1, 1);
    else
        list.RadialFill(r, col, tex, fill);
}

void CanvasPainter::PaintText(UIDrawList& list, const UIText& text, const Canvas& canvas,
                              const UIDrawList::Rect& r, float scale, Feedback f) {
    Color col = text.color;
    // Text takes only the alpha part of the feedback; its tint is not used.
    col.a *= f.alphaScale;
    list.Text(text.text, r, text.DrawnFontSize(canvas) * scale, col,
              static_cast<int>(text.alignment));
}

void CanvasPainter::PaintSliderHandle(UIDrawList& list, const UISlider& slider,
                                      const UIDrawList::Rect& r, float scale, Feedback f) {
    // A knob at the value along the slider's width, with a soft shadow.
    const float t = Mathf::Clamp01(slider.NormalizedValue());
    // The centre follows the value from edge to edge, so at 0 and 1 half the knob reaches beyond
    // the rectangle.
    const Vector2 knob{r.x + r.w * t, r.y + r.h * 0.5f};
    // The height is already in window pixels, so the minimum is scaled to match: at scale 1, a
    // height of 20 gives 15, while 10 gives 7.5 and is raised to 8.
    const float radius = std::max(r.h * 0.75f, 8.0f * scale);
    // Added before the knob so that it lies beneath, slightly larger and shifted down.
    list.Disc({knob.x, knob.y + radius * 0.12f}, radius * 1.05f, {0, 0, 0, 0.25f * f.alphaScale});
    list.Disc(knob, radius, Tint({0.98f, 0.98f, 1.0f, f.alphaScale}, f.tint));
}
