#pragma once
// Removes its own object a set time (game seconds) after its first frame.

#include "platform/scene/Component.h"

template <typename T>
class TypeBuilder;

class Velmo_ObjectDestroyer : public Component {
public:
    float timeToDestroy = 2.0f;

    void Start() override;

    static void Reflect(TypeBuilder<Velmo_ObjectDestroyer>& t);
};
