#pragma once
// A collectible coin: touched by a collider tagged "Vehicle" it sounds, flies
// up and, once there, counts 10 coins for the level and disappears. Anything
// else that touches it is ignored.

#include "platform/scene/Component.h"

class Collider;
template <typename T>
class TypeBuilder;

class Velmo_CoinsController : public Component {
public:
    static constexpr float kFlightHeight = 400.0f;
    static constexpr float kFlightSeconds = 4.0f;
    static constexpr int kCoinValue = 10;

    void OnTriggerEnter(Collider& other) override;
    // The flight's completion.
    void OnCompleteDestination();

    static void Reflect(TypeBuilder<Velmo_CoinsController>& t);
};
