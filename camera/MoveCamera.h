#pragma once
// Drag-to-turn control on a camera's object: while dragging is allowed, a
// finger moving sideways turns `target` about the vertical axis like a
// turntable. It also keeps a viewing distance (scroll wheel, pinch) and a
// vertical angle (finger moving up and down), each within limits; neither
// moves or turns anything.

#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "platform/input/Input.h"
#include "platform/scene/Component.h"

class SceneObject;
template <typename T>
class TypeBuilder;

class MoveCamera : public Component {
public:
    Ref<SceneObject> target;
    float distance = 1.5f;
    int cameraSpeed = 5;
    float xSpeed = 175.0f;
    float ySpeed = 75.0f;
    float pinchSpeed = 0.0f;

private:
    float lastDist = 0.0f;
    float curDist = 0.0f;

public:
    int yMinLimit = 10;
    int yMaxLimit = 80;
    int xLimMin = -90;
    int xLimMax = 140;
    float minDistance = 0.5f;
    float maxDistance = 1.5f;

private:
    float x = 0.0f;  // horizontal angle; the target's turn is -x
    float y = 0.0f;  // vertical angle
    Touch touch;

public:
    static Ref<MoveCamera> instance;
    bool canDrag = false;
    bool isGarage = false;
    float newXValue = -15.0f;

private:
    [[maybe_unused]] bool isFirstTime = true;

public:
    float yOffset = 0.0f;

    void Start() override;
    void Update() override;

    // The two angles, for those that watch the control (tests, a debug view).
    float HorizontalAngle() const { return x; }
    float VerticalAngle() const { return y; }

    static void Reflect(TypeBuilder<MoveCamera>& t);

private:
    Routine TakeStartAngles();
    bool CarriesCamera() const;
    static float ClampAngle(float angle, float min, float max);
};
