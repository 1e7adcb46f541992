#pragma once
// A trigger that switches another collider on when anything enters it.

#include "platform/core/Object.h"
#include "platform/scene/Component.h"

class BoxCollider;
class Collider;
template <typename T>
class TypeBuilder;

class EdgeClimbTriggerActivate : public Component {
public:
    Ref<BoxCollider> triggerToActivate;

    void OnTriggerEnter(Collider& other) override;

    static void Reflect(TypeBuilder<EdgeClimbTriggerActivate>& t);
};
