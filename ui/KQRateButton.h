#pragma once
// The menu's "Rate us" button target. The rate manager lives for the whole
// run, and the copy that a reloaded menu scene brings removes itself, so a
// button bound to that copy would go dead after the first return to the menu.
// This per-scene component asks whichever rate manager is in charge.

#include "platform/scene/Component.h"

template <typename T>
class TypeBuilder;

class KQRateButton : public Component {
public:
    void Button_RateClicked();

    static void Reflect(TypeBuilder<KQRateButton>& t);
};
