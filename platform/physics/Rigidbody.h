#pragma once
// A body the physics layer moves. For now it carries the switches that game
// code sets on it; `freezeRotation` keeps collisions from turning the object.

#include "platform/scene/Component.h"

template <typename T>
class TypeBuilder;

class Rigidbody : public Component {
public:
    bool freezeRotation = false;

    // The physics layer keeps which colliders move; a body coming or going changes that.
    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<Rigidbody>& t);
};
