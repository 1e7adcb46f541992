#include "ads/AdsImplement.h"

#include "platform/TypeBuilder.h"

VELMO_REGISTER_COMPONENT(AdsImplement);
