#pragma once
// A trigger that switches another collider on when anything enters it.

#include "platform/Component.h"
#include "platform/Object.h"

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
