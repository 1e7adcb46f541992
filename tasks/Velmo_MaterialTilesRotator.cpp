/*
 * Computes the texture offset afresh from absolute game time, with no running total, so the scroll
 * position does not depend on the frame rate.
 */
#include "tasks/Velmo_MaterialTilesRotator.h"

#include "platform/render/MeshRenderer.h"
#include "platform/scene/Engine.h"
#include "platform/scene/TypeBuilder.h"

VELMO_REGISTER_COMPONENT(Velmo_MaterialTilesRotator);

void Velmo_MaterialTilesRotator::Reflect(TypeBuilder<Velmo_MaterialTilesRotator>& t) {
    t.Field("offset_X", &Velmo_MaterialTilesRotator::offset_X)
        .Field("offset_Y", &Velmo_MaterialTilesRotator::offset_Y)
        .Field("scrollSpeed", &Velmo_MaterialTilesRotator::scrollSpeed);
}

void Velmo_MaterialTilesRotator::Start() {
    rend = GetComponent<MeshRenderer>();
}

void Velmo_MaterialTilesRotator::Update() {
    MeshRenderer* renderer = rend.Get();
    if (!renderer) return;
    const float t = static_cast<float>(Time::GameTime());
    // With scrollSpeed 0.5 and offset_X 0.1, four seconds of game time give an x offset of 0.2.
    renderer->material().mainTextureOffset = {t * scrollSpeed * offset_X,
                                              t * scrollSpeed * offset_Y};
}
