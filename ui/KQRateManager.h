#pragma once
// The entry point of the rating prompt, bound to a rate button: opens the
// prompt and hands it the game's own identifier. App-wide: the first copy
// survives scene loads, later copies remove their objects.

#include "platform/scene/Component.h"

template <typename T>
class TypeBuilder;

class KQRateManager : public Component {
public:
    static Ref<KQRateManager> Instance;

    void Awake() override;
    void RateGame();

    static void Reflect(TypeBuilder<KQRateManager>& t);
};
