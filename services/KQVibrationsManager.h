#pragma once
// The game's one entry to haptic feedback: seven named feedbacks, each asked
// of the platform only while the stored setting is on. The setting is read
// from the store on every call. Lives with its scene; a second copy in the
// same scene removes its object.

#include "platform/scene/Component.h"

template <typename T>
class TypeBuilder;

class KQVibrationsManager : public Component {
public:
    static Ref<KQVibrationsManager> Instance;

    static void Reflect(TypeBuilder<KQVibrationsManager>& t);
    void Awake() override;

    // "IsVibrationEnabled" holds 1 (a missing key counts as 1); any other value is off.
    bool IsVibrationEnabled() const;
    void SetVibration(bool on);

    void LightImpact();
    void MediumImpact();
    void HeavyImpact();
    void SoftImpact();
    void RigidImpact();
    void Success();
    void Failure();
};
