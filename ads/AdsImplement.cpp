/*
 * Registers the AdsImplement adapter base as a component with the engine.
 */
#include "ads/AdsImplement.h"

#include "platform/scene/TypeBuilder.h"

VELMO_REGISTER_COMPONENT(AdsImplement);
