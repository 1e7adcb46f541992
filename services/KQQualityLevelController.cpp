/*
 * Keeps the first copy as the instance, offers three tuning values to scene content and sets one
 * constant quality level in Awake.
 */
#include "services/KQQualityLevelController.h"

#include "platform/render/QualitySettings.h"
#include "platform/scene/Engine.h"
#include "platform/scene/TypeBuilder.h"

Ref<KQQualityLevelController> KQQualityLevelController::Instance;

VELMO_REGISTER_COMPONENT(KQQualityLevelController);

void KQQualityLevelController::Reflect(TypeBuilder<KQQualityLevelController>& t) {
    t.Field("maxFrameRate", &KQQualityLevelController::maxFrameRate)
        .Field("minFrameRate", &KQQualityLevelController::minFrameRate)
        .Field("switchThreshold", &KQQualityLevelController::switchThreshold);
}

void KQQualityLevelController::Awake() {
    // A later copy gives up its object but does not return here, so the two calls below run for it
    // as well.
    if (!Instance)
        Instance = this;
    else if (Instance.Get() != this)
        Destroy(&Owner());
    DontDestroyOnLoad(Owner());
    QualitySettings::SetQualityLevel(kQualityLevel);
}
