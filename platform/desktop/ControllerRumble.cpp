/*
 * Turns a haptic type into motor strengths and a duration through a fixed table, then sends that
 * one pulse to each controller in the list it was given.
 */
#include "platform/desktop/ControllerRumble.h"

ControllerRumble::Pulse ControllerRumble::For(HapticType type) {
    switch (type) {
        case HapticType::LightImpact:
            return {0x1800, 0x3000, 40};
        case HapticType::SoftImpact:
            return {0x2000, 0x1800, 60};
        case HapticType::MediumImpact:
            return {0x4000, 0x5000, 60};
        case HapticType::RigidImpact:
            return {0x3000, 0xA000, 50};
        case HapticType::HeavyImpact:
            return {0xA000, 0x8000, 90};
        case HapticType::Success:
            return {0x3000, 0x9000, 160};
        case HapticType::Failure:
            return {0xC000, 0x4000, 320};
    }
    // A type without a case gets the zero pulse, which in SDL stops a rumble still playing.
    return {};
}

void ControllerRumble::Play(HapticType type) {
    const Pulse p = For(type);
    // A controller without motors answers -1: nothing to feel, nothing to report.
    for (SDL_GameController* c : controllers)
        SDL_GameControllerRumble(c, p.low, p.high, p.milliseconds);
}
