/*
 * Records each haptic request with its frame number, dropping the oldest once the history is full,
 * and plays it if a device is set.
 */
#include "platform/scene/Haptics.h"

const char* HapticTypeName(HapticType type) {
    switch (type) {
        case HapticType::LightImpact:
            return "LightImpact";
        case HapticType::MediumImpact:
            return "MediumImpact";
        case HapticType::HeavyImpact:
            return "HeavyImpact";
        case HapticType::SoftImpact:
            return "SoftImpact";
        case HapticType::RigidImpact:
            return "RigidImpact";
        case HapticType::Success:
            return "Success";
        case HapticType::Failure:
            return "Failure";
    }
    // Reached only by a value outside the enumerators.
    return "?";
}

void Haptics::Request(HapticType type) {
    ++count;
    // The count above still includes the record dropped here.
    if (requests.size() >= kHistoryLimit) requests.pop_front();
    requests.push_back({type, engine.Time().frameCount});
    if (device) device->Play(type);
}
