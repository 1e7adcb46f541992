#pragma once
// The camera component that the camera behaviours look for.

#include "platform/Camera.h"
#include "platform/SceneObject.h"

inline Component* AddTestCamera(SceneObject& object) { return object.AddComponent<Camera>(); }
