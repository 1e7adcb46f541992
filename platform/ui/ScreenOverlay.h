#pragma once
// What lies over the game and sees pointer presses first (the adverts): the
// touch routing asks it, so either can be driven without a window
// (AdOverlay is the one the back ends draw; tests use their own).
// Positions are drawable pixels, y down.

#include "platform/core/Math.h"

class ScreenOverlay {
public:
    virtual ~ScreenOverlay() = default;
    // True when the overlay took the press (the game hears nothing of it).
    virtual bool PointerDown(Vector2 px) = 0;
    virtual void PointerUp(Vector2 px) = 0;
    // A full-screen layer is up: the game gets no press, key or touch.
    virtual bool BlocksGame() const = 0;
};
