/*
 * Keeps a tilt that dorecoil raises or lowers and Update clamps and writes to the transform, so a
 * kick shows at the next Update and stays within the limits.
 */
#include "camera/camerarotate.h"

#include "platform/input/TouchInputKit.h"
#include "platform/scene/Engine.h"
#include "platform/scene/TypeBuilder.h"

void camerarotate::Update() {
    TouchInputKit& kit = TouchInputKit::Current();
    if (kit.GetKey(KeyCode::Escape)) stop = !stop;
    kit.SetCursorLockState(CursorLockMode::None);
    if (stop) kit.SetCursorVisible(true);
    sensitivityY = kit.GetButton("Aim") ? aimSens : normalSens;

    if (rotationY < minimumY)
        rotationY = minimumY;
    else if (rotationY > maximumY)
        rotationY = maximumY;

    Transform& t = GetTransform();
    // The heading is read back and kept, while roll is forced to zero.
    t.SetLocalEulerAngles({-rotationY, t.LocalEulerAngles().y, 0.0f});
}

void camerarotate::dorecoil(float recoil) {
    // Scaled by frame time: a recoil of 5 in a 0.02 s frame adds 0.02 * 5 * 20 = 2 degrees.
    rotationY += Time::DeltaTime() * recoil * 20.0f;
}

void camerarotate::Reflect(TypeBuilder<camerarotate>& t) {
    t.Field("minimumY", &camerarotate::minimumY)
        .Field("maximumY", &camerarotate::maximumY)
        .Field("aimSens", &camerarotate::aimSens)
        .Field("normalSens", &camerarotate::normalSens)
        .Field("speed", &camerarotate::speed)
        .Field("smooth", &camerarotate::smooth)
        .Op("dorecoil", &camerarotate::dorecoil);
}

VELMO_REGISTER_COMPONENT(camerarotate);
