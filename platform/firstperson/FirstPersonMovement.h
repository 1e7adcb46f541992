#pragma once
// Walking for the first-person controller kit, on the player object with its
// upright CapsuleCollider: the input switch's walking intent moves the body
// along the floor in the direction the view faces, and solid colliders push it
// back out, so the player slides along walls and furniture.

#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/scene/Component.h"

template <typename T>
class TypeBuilder;
class SceneObject;
class CapsuleCollider;

class FirstPersonMovement : public Component {
public:
    float walkSpeed = 2.5f;   // metres per second of game time
    float stepHeight = 0.3f;  // obstacles lower than this are floor
    Ref<SceneObject> view;    // the camera whose facing steers; the body's own when empty

    void Start() override;
    void Update() override;
    // Moves by `delta` (world, horizontal) and resolves collisions.
    void MoveBy(Vector3 delta);

    static void Reflect(TypeBuilder<FirstPersonMovement>& t);

private:
    void Resolve();
    Ref<CapsuleCollider> body;
};
