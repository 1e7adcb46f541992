/*
 * A touch by the right tag only plays the sound and starts the flight; the tween's completion adds
 * the value to the game manager's collectedCoin and hides the coin, so the count rises at the end
 * of the flight, not at the touch.
 */
#include "tasks/Velmo_CoinsController.h"

#include "gameplay/Velmo_GameManager.h"
#include "platform/animation/Tween.h"
#include "platform/physics/Collider.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/TypeBuilder.h"
#include "services/KQSoundManager.h"

VELMO_REGISTER_COMPONENT(Velmo_CoinsController);

void Velmo_CoinsController::Reflect(TypeBuilder<Velmo_CoinsController>& t) {
    t.Op("OnCompleteDestination", &Velmo_CoinsController::OnCompleteDestination);
}

void Velmo_CoinsController::OnTriggerEnter(Collider& other) {
    if (!other.Owner().CompareTag("Vehicle")) return;
    if (KQSoundManager* sounds = KQSoundManager::Instance.Get()) sounds->Play(SoundType::Coins);
    Ref<Velmo_CoinsController> self(this);
    Tweens::MoveY(GetTransform(), kFlightHeight, kFlightSeconds)
        .SetEase(Ease::Linear)
        .OnComplete([self] {
            if (Velmo_CoinsController* coin = self.Get()) coin->OnCompleteDestination();
        });
}

void Velmo_CoinsController::OnCompleteDestination() {
    // With no game manager nothing is counted, but the coin still disappears.
    if (Velmo_GameManager* manager = Velmo_GameManager::Instance.Get())
        manager->collectedCoin += kCoinValue;
    Owner().SetActive(false);
}
