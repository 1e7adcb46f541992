/*
 * Start hands over to a routine that reads the object's own rotation as the starting angles,
 * waits, then settles the horizontal angle and publishes `instance`. Update does the work of a
 * frame in a fixed order: scroll wheel, one-finger drag, pinch, two-finger mouse axes, vertical
 * clamp, and last the write to the target's rotation. The angles and the distance persist between
 * frames, so each step adds to what earlier frames left.
 */
#include "camera/MoveCamera.h"

#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/scene/Engine.h"
#include "platform/scene/TypeBuilder.h"

Ref<MoveCamera> MoveCamera::instance;

namespace {

// The lower limit is tried first, so limits authored the wrong way round give
// the lower one for a small value rather than swapping.
float ClampLowFirst(float value, float lo, float hi) {
    if (value < lo) return lo;
    if (value > hi) return hi;
    return value;
}

}  // namespace

void MoveCamera::Start() {
    StartRoutine(TakeStartAngles());
}

Routine MoveCamera::TakeStartAngles() {
    const Vector3 angles = GetTransform().EulerAngles();
    x = angles.y;
    y = angles.x;
    if (Rigidbody* body = GetComponent<Rigidbody>()) body->freezeRotation = true;
    co_await WaitForSeconds(0.3);
    // Outside the garage the authored angle replaces the one read above, along with any drag made
    // during the wait.
    if (!isGarage) x = newXValue;
    instance = this;
}

bool MoveCamera::CarriesCamera() const {
    return GetComponent<Camera>() != nullptr;
}

// One full turn at most is taken off before the limits apply. With limits 10 and 80, 400 becomes
// 40 and stays, while exactly 360 is not folded and ends at 80.
float MoveCamera::ClampAngle(float angle, float min, float max) {
    if (angle < -360.0f) angle += 360.0f;
    if (angle > 360.0f) angle -= 360.0f;
    return ClampLowFirst(angle, min, max);
}

void MoveCamera::Update() {
    if (!canDrag || !target || !CarriesCamera()) return;
    const Input& in = Input::Current();

    // The step is proportional to the distance: at 1.0 an axis value of 0.1 gives 1.1.
    distance = ClampLowFirst(distance + in.GetAxis("Mouse ScrollWheel") * distance, minDistance,
                             maxDistance);

    const int touchCount = in.TouchCount();
    if (touchCount == 1 && in.GetTouch(0).phase == TouchPhase::Moved) {
        touch = in.GetTouch(0);
        // At the default speeds a delta of 10 adds 10 * 175 * 0.02 = 35 degrees here and takes 15
        // off the vertical angle below.
        x += touch.deltaPosition.x * xSpeed * 0.02f;
        y -= touch.deltaPosition.y * ySpeed * 0.02f;
    }

    if (touchCount >= 2) {
        const Touch first = in.GetTouch(0);
        const Touch second = in.GetTouch(1);
        if (first.phase == TouchPhase::Moved || second.phase == TouchPhase::Moved) {
            // The spacing only decides the direction, and an unchanged one counts as closing. The
            // amount comes from the finger movement, and is zero while pinchSpeed is 0.
            curDist = Vector2::Distance(first.position, second.position);
            const float v =
                (first.deltaPosition - second.deltaPosition).Magnitude() * pinchSpeed / 10.0f;
            // Left unclamped here: the scroll step of the next frame brings it back.
            if (curDist > lastDist)
                distance += v;
            else
                distance -= v;
            lastDist = curDist;
        }
    }

    if (touchCount == 2) {
        x += in.GetAxis("Mouse X") * xSpeed * 0.005f;
        y -= in.GetAxis("Mouse Y") * ySpeed * 0.005f;
    }

    y = ClampAngle(y, static_cast<float>(yMinLimit), static_cast<float>(yMaxLimit));
    target->transform.SetRotation(Quaternion::Euler(0.0f, -x, 0.0f));
}

void MoveCamera::Reflect(TypeBuilder<MoveCamera>& t) {
    t.Field("target", &MoveCamera::target)
        .Field("distance", &MoveCamera::distance)
        .Field("cameraSpeed", &MoveCamera::cameraSpeed)
        .Field("xSpeed", &MoveCamera::xSpeed)
        .Field("ySpeed", &MoveCamera::ySpeed)
        .Field("pinchSpeed", &MoveCamera::pinchSpeed)
        .Field("yMinLimit", &MoveCamera::yMinLimit)
        .Field("yMaxLimit", &MoveCamera::yMaxLimit)
        .Field("xLimMin", &MoveCamera::xLimMin)
        .Field("xLimMax", &MoveCamera::xLimMax)
        .Field("minDistance", &MoveCamera::minDistance)
        .Field("maxDistance", &MoveCamera::maxDistance)
        .Field("canDrag", &MoveCamera::canDrag)
        .Field("isGarage", &MoveCamera::isGarage)
        .Field("newXValue", &MoveCamera::newXValue)
        .Field("yOffset", &MoveCamera::yOffset);
}

VELMO_REGISTER_COMPONENT(MoveCamera);
