/*
 * Each time the icon is enabled it starts one real-time tween to the position the target has at
 * that moment; when the tween completes, the target is shown and popped, a haptic impact is
 * requested, and the icon deactivates itself, ready to be enabled again.
 */
#include "tasks/Velmo_CoinAnimation.h"

#include "platform/core/Debug.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/TypeBuilder.h"
#include "services/KQVibrationsManager.h"

VELMO_REGISTER_COMPONENT(Velmo_CoinAnimation);

void Velmo_CoinAnimation::Reflect(TypeBuilder<Velmo_CoinAnimation>& t) {
    t.Field("target", &Velmo_CoinAnimation::target)
        .Field("easeType", &Velmo_CoinAnimation::easeType);
}

void Velmo_CoinAnimation::OnEnable() {
    SceneObject* to = target.Get();
    if (!to) {
        Debug::LogError("Velmo_CoinAnimation on '" + Owner().Path() + "': no target to fly to");
        return;
    }
    // The completion callback goes through a handle, so an icon destroyed in mid-flight is skipped
    // instead of being called through a dangling pointer.
    Ref<Velmo_CoinAnimation> self(this);
    Tweens::Move(GetTransform(), to->transform.Position(), kFlightSeconds)
        .SetEase(easeType)
        .SetRealTime(true)
        .OnComplete([self] {
            if (Velmo_CoinAnimation* icon = self.Get()) icon->Arrived();
        });
}

void Velmo_CoinAnimation::Arrived() {
    if (SceneObject* to = target.Get()) {
        to->SetActive(true);
        // Both at once, as authored: the longer one settles the counter back to its size.
        Tweens::Scale(to->transform, Vector3::One() * kPopScale, kPopSeconds);
        Tweens::Scale(to->transform, Vector3::One(), kSettleSeconds);
    }
    if (KQVibrationsManager* haptics = KQVibrationsManager::Instance.Get()) haptics->MediumImpact();
    Owner().SetActive(false);
}
