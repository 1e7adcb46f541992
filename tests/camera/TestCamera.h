#pragma once
// The camera component that the camera behaviours look for: the render
// model's own once it is in the tree, else a stand-in registered under its name.

#include "platform/SceneObject.h"

#if __has_include("platform/Camera.h")
#include "platform/Camera.h"
inline Component* AddTestCamera(SceneObject& object) {
    return object.AddComponent<Camera>();
}
#else
class StandInCamera : public Component {};
inline Component* AddTestCamera(SceneObject& object) {
    return object.AddComponent<StandInCamera>();
}
#endif
