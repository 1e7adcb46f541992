/*
 * Forwards two engine clock readings; time() is a float, so its resolution coarsens as the app
 * runs on.
 */
#include "services/RealTime.h"

#include "platform/scene/Engine.h"
#include "platform/scene/TypeBuilder.h"

VELMO_REGISTER_COMPONENT(RealTime);

float RealTime::time() {
    return static_cast<float>(Time::RealTime());
}

float RealTime::deltaTime() {
    return Time::UnscaledDeltaTime();
}
