/*
 * Turns an operation name into a click: the search matches it against each usable button's click
 * calls, and the press goes ahead only if that button is what its own centre hits.
 */
#include "app/autoplay/MenuPilot.h"

#include "platform/scene/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIRect.h"

UIButton* MenuPilot::FindButtonCalling(std::string_view operation) {
    for (UIButton* b : FindObjectsOfType<UIButton>()) {
        if (!b->interactable || !b->IsActiveAndEnabled()) continue;
        // One matching call among several is enough, and the first such button wins.
        for (const EventCall& call : b->onClick.calls)
            if (call.operation == operation) return b;
    }
    return nullptr;
}

bool MenuPilot::Press(std::string_view operation) {
    UIButton* button = FindButtonCalling(operation);
    if (!button) return false;
    const UIRect* rect = button->GetComponent<UIRect>();
    const Canvas* canvas = rect ? rect->GetCanvas() : nullptr;
    if (!canvas) return false;
    // Canvas units become screen units here: a centre of (100, 50) at scale 2 is clicked at (200,
    // 100).
    const Vector2 screen = rect->CanvasRect().Center() * canvas->ScaleFactor();
    // What the click lands on is for the hit-testing to say, as for a player.
    if (Canvas::FindInteractableAtScreen(screen) != button) return false;
    Canvas::PointerDown(screen);
    Canvas::PointerUp(screen);
    return true;
}
