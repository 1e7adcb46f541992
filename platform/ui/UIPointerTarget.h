#pragma once
// A widget the pointer can land on. The canvas hit-tests and routes presses
// through this interface alone, so a new kind of widget takes part by
// overriding it, with no list of widget types in the canvas.
//
// Surfaces (an image or text with raycastTarget) only stop the pointer, so a
// pop-up's panel keeps clicks from the screen beneath; controls (a button, a
// slider) are also pressed.

#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/ui/UIRect.h"

class UIPointerTarget : public Component {
public:
    // Whether a pointer over this widget stops here.
    virtual bool TakesPointerHits() const = 0;
    // Where the pointer reaches it, given the rectangle it is drawn in (canvas pixels): a
    // thin widget may take hits beyond what it draws, so a finger finds it.
    virtual UIRect::Box HitBox(const UIRect::Box& drawn) const { return drawn; }
    // A control is pressed by the pointer; a surface only blocks it.
    virtual bool IsControl() const { return false; }
    // Whether the control answers the pointer now (its own switch; the canvas
    // checks enabled and active).
    virtual bool Interactable() const { return false; }

    // The pointer went down on this control, or moves while it holds it.
    virtual void PointerPressed(Vector2 /*screenPixels*/) {}
    virtual void PointerDragged(Vector2 /*screenPixels*/) {}
    // The pointer went up over the control it went down on.
    virtual void PointerReleasedOver() {}
};
