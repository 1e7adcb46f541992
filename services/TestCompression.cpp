#include "services/TestCompression.h"

#include "platform/TypeBuilder.h"

VELMO_REGISTER_COMPONENT(TestCompression);
