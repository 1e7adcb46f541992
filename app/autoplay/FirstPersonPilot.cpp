/*
 * Steers a first-person body one call at a time by feeding stick, mouse and key input. Drive turns
 * the view to the route's next stop and pushes forward; within reach and sight of the item it
 * stands, aims and presses use, and its next call lets the key up. TurnTowards turns the view for
 * Drive, WalkInto and LookRound. The route, key state and timers carry over between calls, so a
 * caller that breaks off needs Release to let go of the stick and key.
 */
#include "app/autoplay/FirstPersonPilot.h"

#include <algorithm>
#include <cmath>

#include "platform/firstperson/FirstPersonLook.h"
#include "platform/firstperson/FirstPersonUse.h"
#include "platform/input/Input.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"

namespace {

float FlatDistance(Vector3 a, Vector3 b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

}  // namespace

void FirstPersonPilot::Release() {
    Input& in = Input::Current();
    in.FeedStick(GamepadStick::Left, {0, 0});
    // The key goes up only if this pilot holds it down. The route and lookRoundLeft are kept, so a
    // look round cut short goes on at the next LookRound.
    if (useDown) in.FeedKeyUp(KeyCode::E);
    useDown = false;
    aimedSeconds = 0.0f;
}

void FirstPersonPilot::WalkInto(const Player& p, SceneObject& target) {
    if (!p.body || !p.look) return;
    const Vector3 at = p.body->transform.Position();
    const Vector3 next = route.NextWaypoint(*p.body, target, NavRoute::AimPoint(target));
    const Vector3 dir = next - at;
    // Yaw 0 faces +z and 90 faces +x, hence x before z: a waypoint at (1, 0, 0) from the body
    // gives 90.
    const float left = TurnTowards(p, std::atan2(dir.x, dir.z) * Mathf::Rad2Deg, 0.0f);
    Input::Current().FeedStick(GamepadStick::Left,
                               {0, left > 45.0f ? 0.0f : (left > 15.0f ? 0.4f : 1.0f)});
}

bool FirstPersonPilot::LookRound(const Player& p) {
    if (lookRoundLeft <= 0.0f || !p.look) return false;
    Input::Current().FeedStick(GamepadStick::Left, {0, 0});
    float most = pace.turnPerFrame;
    if (pace.turnPerSecond > 0.0f)
        most = std::min(most, pace.turnPerSecond * Time::UnscaledDeltaTime());
    const float turn = std::min(most, lookRoundLeft);
    TurnTowards(p, p.look->Yaw() + turn, p.look->Vertical());
    // Counts the degrees asked for, not those measured: at 9 a call the 360 take 40 calls.
    lookRoundLeft -= turn;
    return true;
}

float FirstPersonPilot::TurnTowards(const Player& p, float yaw, float vertical) {
    const float dyaw = Mathf::WrapAngle(yaw - p.look->Yaw());
    const float lo = std::min(p.look->minimumVertical, p.look->maximumVertical);
    const float hi = std::max(p.look->minimumVertical, p.look->maximumVertical);
    // The limits may be stored in either order, so they are sorted first. Clamping keeps a pitch
    // the view cannot reach from holding the difference open.
    const float dvert = Mathf::Clamp(vertical, lo, hi) - p.look->Vertical();
    const float step = std::max(std::fabs(dyaw), std::fabs(dvert));
    float most = pace.turnPerFrame;
    if (pace.turnPerSecond > 0.0f)
        most = std::min(most, pace.turnPerSecond * Time::UnscaledDeltaTime());
    // One factor scales both axes, so the view moves in a straight line: 30 across and 10 up with
    // 9 allowed gives 0.3, a turn of 9 and 3.
    const float k = step > most ? most / step : 1.0f;
    Input& in = Input::Current();
    // The player's own look settings (sensitivity, inverted) are taken into account.
    const Vector2 perPixel = p.look->DegreesPerLookUnit() * in.mouseAxisPerPixel;
    if (step > 1e-3f && perPixel.x > 0.0f && perPixel.y != 0.0f)
        in.FeedMouseMotion(in.MousePosition(), {dyaw * k / perPixel.x, dvert * k / perPixel.y});
    // This is the difference before the turn just fed, so callers judge by where the view stood.
    return step;
}

bool FirstPersonPilot::Drive(const Player& p, SceneObject& target) {
    Input& in = Input::Current();
    if (useDown) {  // a press is a down and an up, a frame apart
        in.FeedKeyUp(KeyCode::E);
        useDown = false;
        return false;
    }
    if (!p.body || !p.look || !p.use) return false;
    const Vector3 eye = p.look->GetTransform().Position();
    const Vector3 aim = NavRoute::AimPoint(target);
    const Vector3 to = aim - eye;
    const float flat = FlatDistance(aim, eye);
    const float yaw = std::atan2(to.x, to.z) * Mathf::Rad2Deg;
    const float vertical = std::atan2(to.y, std::max(flat, 1e-3f)) * Mathf::Rad2Deg;

    route.Towards(*p.body, target, aim);

    // Close enough and in sight: stop, aim, use.
    const bool inReach = to.Magnitude() < p.use->reach * 0.9f;
    // The distance is measured from the eye, height included, with a tenth of the reach as margin:
    // a reach of 2 stops the walk below 1.8.
    if (inReach && NavRoute::InSight(*p.body, eye, aim, &target)) {
        in.FeedStick(GamepadStick::Left, {0, 0});
        route.Arrive();
        const float left = TurnTowards(p, yaw, vertical);
        if (p.use->Aimed() == &target) {  // the use reaches only the tagged object itself
            if (left < 3.0f || p.look->minimumVertical == p.look->maximumVertical) {
                // The press comes once the aim has rested on the item as long as the pace needs.
                if (aimedSeconds < pace.aimSeconds) {
                    // Real time, so a slowed game clock does not lengthen the wait. With 0.4 to
                    // rest and frames of 0.25, two calls wait and the third presses; with 0 the
                    // first call presses.
                    aimedSeconds += Time::UnscaledDeltaTime();
                    return false;
                }
                aimedSeconds = 0.0f;
                in.FeedKeyDown(KeyCode::E);
                useDown = true;
                return true;
            }
            aimedSeconds = 0.0f;
            return false;
        }
        aimedSeconds = 0.0f;
        // A view held at a fixed pitch cannot aim up or down: walk on until the ray meets it.
        if (left < 1.0f) in.FeedStick(GamepadStick::Left, {0, 0.4f});
        return false;
    }

    // Walk: through the waypoints, then straight to the item.
    aimedSeconds = 0.0f;
    const Vector3 at = p.body->transform.Position();
    const Vector3 next = route.NextStop(*p.body, eye, target, aim);
    const Vector3 dir = next - at;
    const float walkYaw = std::atan2(dir.x, dir.z) * Mathf::Rad2Deg;
    const float left = TurnTowards(p, walkYaw, 0.0f);
    // Far off course it turns on the spot, nearer it creeps, so it does not swing wide: 50 degrees
    // gives 0, 30 gives 0.4, 10 gives full stick.
    const float forward = left > 45.0f ? 0.0f : (left > 15.0f ? 0.4f : 1.0f);
    in.FeedStick(GamepadStick::Left, {0, forward});

    // Caught on a corner: plan again from where the walker stands.
    const float dt = Time::DeltaTime();
    // Slower than 0.2 units a second counts as stuck, but only while walking is asked for, as
    // turning on the spot covers no ground. One freer frame restarts the count.
    if (forward > 0.0f && FlatDistance(at, lastPosition) < 0.2f * dt) {
        stuckSeconds += dt;
        if (stuckSeconds > 1.0f) {
            stuckSeconds = 0.0f;
            route.Replan(*p.body, aim);
        }
    } else {
        stuckSeconds = 0.0f;
    }
    lastPosition = at;
    return false;
}
