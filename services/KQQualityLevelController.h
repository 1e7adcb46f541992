#pragma once
// Fixes the platform's rendering quality level at position 3 when it is
// created. It carries the bounds and counters of a frame-rate driven switch,
// but nothing reads them: the level stays where creation put it. App-wide:
// the first copy survives scene loads, later copies remove their objects
// (after setting the level once more).

#include "platform/scene/Component.h"

template <typename T>
class TypeBuilder;

class KQQualityLevelController : public Component {
public:
    static Ref<KQQualityLevelController> Instance;

    double maxFrameRate = 52.0;  // frames per second
    double minFrameRate = 30.0;
    int switchThreshold = 10;  // frames before a switch

    static constexpr int kQualityLevel = 3;

    static void Reflect(TypeBuilder<KQQualityLevelController>& t);
    void Awake() override;
    // There is no per-frame step: the switch does nothing, so none is declared
    // and the engine does not visit this component each frame.

private:
    int upCounter = 0;
    int downCounter = 0;
};
