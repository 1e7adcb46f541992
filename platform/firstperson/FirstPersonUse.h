#pragma once
// The use action of the first-person controller kit, on the player object: a
// ray from the camera, within reach, past layer 2; when what it hits is tagged
// "Usable", that object gets the by-name message `PickUpItem` (with the
// player's object as its argument).

#include <string>

#include "platform/core/Object.h"
#include "platform/scene/Component.h"

template <typename T>
class TypeBuilder;
class SceneObject;

class FirstPersonUse : public Component {
public:
    Ref<SceneObject> view;  // the camera the ray starts from; the player's own transform when empty
    float reach = 2.5f;
    std::string usableTag = "Usable";

    void Update() override;
    // What the ray from the camera hits now, within reach; null for nothing.
    SceneObject* Aimed() const;
    // Whether using now would reach an item (a crosshair can show it).
    bool AimsAtUsable() const;
    // The use action itself; returns whether an item was used.
    bool Use();
    // How many times the player's use action reached no item (the game answers each with a
    // soft cue).
    int MissedUses() const { return missedUses; }

    static void Reflect(TypeBuilder<FirstPersonUse>& t);

private:
    int missedUses = 0;
};
