#pragma once
// The scene references that the task components share: the mother's hand and
// the baby's diaper meshes with their textures, the sink's running water, the
// player's root and the baby. Only holds them; set in the gameplay scene.

#include <string>

#include "platform/core/Object.h"
#include "platform/scene/Component.h"

class SceneObject;
template <typename T>
class TypeBuilder;

class Velmo_ReferenceManager : public Component {
public:
    static Ref<Velmo_ReferenceManager> Instance;

    Ref<SceneObject> playerHand;  // skinned mesh: its material's main texture is swapped
    Ref<SceneObject> diaper;      // skinned mesh on the baby
    Ref<SceneObject> sinkWaterParticle;
    Ref<SceneObject> player;  // carries the first-person kit's input component
    Ref<SceneObject> babyBoy;
    // Textures by name, as a material's main texture names them.
    std::string cleanDaiper;
    std::string dirtyDiaper;
    std::string cleanHand;
    std::string dirtyHand;

    void Awake() override;

    static void Reflect(TypeBuilder<Velmo_ReferenceManager>& t);
};
