/*
 * Passes seven parameterless feedback calls through one helper, which checks the stored switch
 * before it asks the platform for the effect. No copy of the switch is held here, so a change by
 * SetVibration counts from the next call on.
 */
#include "services/KQVibrationsManager.h"

#include "platform/core/PreferenceStore.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Haptics.h"
#include "platform/scene/TypeBuilder.h"

namespace {
// The key names saved data: with another string, a stored "off" would no longer be found and
// vibration would read as on.
constexpr const char* kEnabledKey = "IsVibrationEnabled";

// The one place where the switch is tested; a feedback that went to Haptics directly would ignore
// the setting.
void Feel(const KQVibrationsManager& manager, HapticType type) {
    if (manager.IsVibrationEnabled()) Haptics::Get().Request(type);
}
}  // namespace

Ref<KQVibrationsManager> KQVibrationsManager::Instance;

VELMO_REGISTER_COMPONENT(KQVibrationsManager);

void KQVibrationsManager::Reflect(TypeBuilder<KQVibrationsManager>& t) {
    t.Op("SetVibration", &KQVibrationsManager::SetVibration)
        .Op("LightImpact", &KQVibrationsManager::LightImpact)
        .Op("MediumImpact", &KQVibrationsManager::MediumImpact)
        .Op("HeavyImpact", &KQVibrationsManager::HeavyImpact)
        .Op("SoftImpact", &KQVibrationsManager::SoftImpact)
        .Op("RigidImpact", &KQVibrationsManager::RigidImpact)
        .Op("Success", &KQVibrationsManager::Success)
        .Op("Failure", &KQVibrationsManager::Failure);
}

void KQVibrationsManager::Awake() {
    // Unlike the sound and music managers, this one makes no DontDestroyOnLoad call, so the
    // surviving copy is not carried into the next scene.
    if (!Instance)
        Instance = this;
    else if (Instance.Get() != this)
        Destroy(&Owner());
}

bool KQVibrationsManager::IsVibrationEnabled() const {
    return Prefs().GetInt(kEnabledKey, 1) == 1;
}

void KQVibrationsManager::SetVibration(bool on) {
    Prefs().SetInt(kEnabledKey, on ? 1 : 0);
}

// Each feedback differs only in its HapticType; a new one also needs an Op line in Reflect before
// it can be called by name.
void KQVibrationsManager::LightImpact() {
    Feel(*this, HapticType::LightImpact);
}
void KQVibrationsManager::MediumImpact() {
    Feel(*this, HapticType::MediumImpact);
}
void KQVibrationsManager::HeavyImpact() {
    Feel(*this, HapticType::HeavyImpact);
}
void KQVibrationsManager::SoftImpact() {
    Feel(*this, HapticType::SoftImpact);
}
void KQVibrationsManager::RigidImpact() {
    Feel(*this, HapticType::RigidImpact);
}
void KQVibrationsManager::Success() {
    Feel(*this, HapticType::Success);
}
void KQVibrationsManager::Failure() {
    Feel(*this, HapticType::Failure);
}
