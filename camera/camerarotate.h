#pragma once
// A camera whose vertical tilt is driven by recoil (`dorecoil`, bound in scene
// data) and held within limits. Through the touch-input kit it also watches
// the pause key (Escape flips `stop`), keeps the cursor unlocked, and picks the
// aiming or normal sensitivity.

#include "platform/scene/Component.h"

template <typename T>
class TypeBuilder;

class camerarotate : public Component {
private:
    float sensitivityY = 6.0f;

public:
    float minimumY = -70.0f;
    float maximumY = 70.0f;

private:
    float rotationY = 0.0f;  // the local tilt is -rotationY

public:
    float aimSens = 2.0f;
    float normalSens = 6.0f;
    float speed = 1.0f;
    float smooth = 0.5f;

private:
    bool stop = false;

public:
    void Update() override;
    void dorecoil(float recoil);

    float RotationY() const { return rotationY; }
    float SensitivityY() const { return sensitivityY; }
    bool Stopped() const { return stop; }

    static void Reflect(TypeBuilder<camerarotate>& t);
};
