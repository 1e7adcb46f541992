#pragma once
// The use action of the first-person controller kit, on the player object: a
// ray from the camera, within reach, past layer 2; when what it hits is tagged
// "Usable", that object gets the by-name message `PickUpItem` (with the
// player's object as its argument).
//
// Aim help: a small item is as easy to use as a large one. When the ray meets
// no usable object, the use takes the usable one within `aimConeDegrees` of
// the crosshair's axis that lies nearest to that axis, within reach and in
// sight (a ray from the camera to it meets nothing else first, so nothing is
// used through a wall).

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
    // Half the angle of the cone around the crosshair's axis that aim help searches.
    float aimConeDegrees = 6.0f;

    void Update() override;
    // What the ray from the camera hits now, within reach; null for nothing.
    SceneObject* Aimed() const;
    // What a use now would reach: the usable object the ray hits, else the one aim help
    // finds; null for none.
    SceneObject* Target() const;
    // Whether using now would reach an item (a crosshair can show it).
    bool AimsAtUsable() const;
    // The use action itself; returns whether an item was used.
    bool Use();
    // How many times the player's use action reached no item (the game answers each with a
    // soft cue).
    int MissedUses() const { return missedUses; }

    void Validate(LoadContext& ctx, const std::string& jsonPath) const override;

    static void Reflect(TypeBuilder<FirstPersonUse>& t);

private:
    SceneObject* InCone() const;
    int missedUses = 0;
};
