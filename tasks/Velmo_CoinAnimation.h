#pragma once
// A coin icon that flies to the coin counter each time it is shown, on real
// time so that it arrives while the game is frozen; there the counter pops
// and the icon goes away.

#include "platform/animation/Tween.h"
#include "platform/core/Object.h"
#include "platform/scene/Component.h"

class SceneObject;
template <typename T>
class TypeBuilder;

class Velmo_CoinAnimation : public Component {
public:
    static constexpr float kFlightSeconds = 0.6f;
    static constexpr float kPopScale = 1.4f;
    static constexpr float kPopSeconds = 0.1f;
    static constexpr float kSettleSeconds = 0.2f;

    Ref<SceneObject> target;

    void OnEnable() override;

    static void Reflect(TypeBuilder<Velmo_CoinAnimation>& t);

private:
    void Arrived();

    Ease easeType = Ease::OutQuad;
};
