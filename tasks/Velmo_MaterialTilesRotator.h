#pragma once
// Scrolls the main texture of its renderer's material with the game clock.

#include "platform/core/Object.h"
#include "platform/scene/Component.h"

class MeshRenderer;
template <typename T>
class TypeBuilder;

class Velmo_MaterialTilesRotator : public Component {
public:
    float offset_X = 0.0f;
    float offset_Y = 0.0f;

    void Start() override;
    void Update() override;

    static void Reflect(TypeBuilder<Velmo_MaterialTilesRotator>& t);

private:
    float scrollSpeed = 0.5f;
    Ref<MeshRenderer> rend;
};
