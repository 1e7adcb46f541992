/*
 * Registers StandInCamera as "Camera" where platform/Camera.h does not exist.
 */
#include "TestCamera.h"

#include "platform/TypeBuilder.h"

#if !__has_include("platform/Camera.h")
[[maybe_unused]] static const bool standInRegistered =
    TypeRegistry::Get().Register<StandInCamera>("Camera");
#endif
