#pragma once
// The camera component that the camera behaviours look for.

#include "platform/render/Camera.h"
#include "platform/scene/SceneObject.h"

inline Component* AddTestCamera(SceneObject& object) {
    return object.AddComponent<Camera>();
}
