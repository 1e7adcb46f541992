/*
 * Finds what the player aims at and sends it the use message. Aimed casts the ray, and both
 * AimsAtUsable and Use apply the same tag test to its result, so a crosshair agrees with the
 * action.
 */
#include "platform/firstperson/FirstPersonUse.h"

#include "platform/core/Reflection.h"
#include "platform/firstperson/FirstPersonInput.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/TypeBuilder.h"

VELMO_REGISTER_COMPONENT(FirstPersonUse);

void FirstPersonUse::Reflect(TypeBuilder<FirstPersonUse>& t) {
    t.Field("view", &FirstPersonUse::view)
        .Field("reach", &FirstPersonUse::reach)
        .Field("usableTag", &FirstPersonUse::usableTag)
        .Op("Use", &FirstPersonUse::Use);
}

void FirstPersonUse::Update() {
    const FirstPersonInput* input = GetComponent<FirstPersonInput>();
    // The order matters: Use runs only on a press, and only a failed one counts as missed. Direct
    // calls to Use never change the count.
    if (input && input->UsePressed() && !Use()) ++missedUses;
}

SceneObject* FirstPersonUse::Aimed() const {
    const Transform& from = view ? view->transform : GetTransform();
    const auto hit = Physics::Current().Raycast(from.Position(), from.Forward(), reach,
                                                Physics::kDefaultRaycastLayers, &Owner());
    return hit ? &hit->collider->Owner() : nullptr;
}

bool FirstPersonUse::AimsAtUsable() const {
    const SceneObject* o = Aimed();
    return o && o->CompareTag(usableTag);
}

bool FirstPersonUse::Use() {
    SceneObject* o = Aimed();
    if (!o || !o->CompareTag(usableTag)) return false;
    // Success means the message was sent; whether the object handled it is not checked.
    o->SendMessage("PickUpItem", Value(Ref<Object>(&Owner())));
    return true;
}
