#pragma once
// Turns its object about its own axes by speed x direction degrees each
// rendered frame (so the turn rate follows the frame rate).

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

template <typename T>
class TypeBuilder;

class Velmo_ObjectRotator : public Component {
public:
    Vector3 direction;
    float speed = 10.0f;

    void Update() override;

    static void Reflect(TypeBuilder<Velmo_ObjectRotator>& t);
};
