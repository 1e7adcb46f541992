/*
 * Registers the component, so that scene content can name it.
 */
#include "services/TestCompression.h"

#include "platform/scene/TypeBuilder.h"

VELMO_REGISTER_COMPONENT(TestCompression);
