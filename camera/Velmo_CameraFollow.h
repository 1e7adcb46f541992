#pragma once
// A camera that keeps turning smoothly towards the object tagged "Player":
// each frame it closes `speed` x frame time of the remaining turn.

#include "platform/core/Object.h"
#include "platform/scene/Component.h"

class SceneObject;
template <typename T>
class TypeBuilder;

class Velmo_CameraFollow : public Component {
public:
    Ref<SceneObject> vehicle;
    float speed = 5.0f;

    void Start() override;
    void Update() override;

    static void Reflect(TypeBuilder<Velmo_CameraFollow>& t);
};
