/*
 * Moves Vector3 properties toward a target once per frame, in the animation phase. To and its
 * three wrappers add a state holding a getter, a setter and a target to the current service's
 * list, and return a handle that shares that state. The handle's setters, Kill and KillAll write
 * only to the state; Step reads it, writes the property and drops finished or killed entries. A
 * killed tween leaves the property at the last value written.
 */
#include "platform/animation/Tween.h"

#include <cmath>

#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/scene/TypeBuilder.h"

namespace {
constexpr EnumName kEaseNames[] = {
    {"Linear", static_cast<int>(Ease::Linear)},
    {"InQuad", static_cast<int>(Ease::InQuad)},
    {"OutQuad", static_cast<int>(Ease::OutQuad)},
    {"InOutQuad", static_cast<int>(Ease::InOutQuad)},
    {"InCubic", static_cast<int>(Ease::InCubic)},
    {"OutCubic", static_cast<int>(Ease::OutCubic)},
    {"InOutCubic", static_cast<int>(Ease::InOutCubic)},
    {"OutBack", static_cast<int>(Ease::OutBack)},
    {"InOutSine", static_cast<int>(Ease::InOutSine)},
};
}  // namespace

std::span<const EnumName> EnumNames(Ease) {
    return kEaseNames;
}

// Clamping first lets Step pass a ratio above 1 on the last frame. The curves start at 0 and end
// at 1, but OutBack passes the target on the way: at t = 0.5 it gives about 1.088.
float Evaluate(Ease ease, float t) {
    t = Mathf::Clamp01(t);
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return t * (2.0f - t);
        case Ease::InOutQuad:
            return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic: {
            const float u = t - 1;
            return u * u * u + 1;
        }
        case Ease::InOutCubic:
            return t < 0.5f ? 4 * t * t * t : (t - 1) * (2 * t - 2) * (2 * t - 2) + 1;
        case Ease::OutBack: {
            const float c1 = 1.70158f, c3 = c1 + 1;
            const float u = t - 1;
            return 1 + c3 * u * u * u + c1 * u * u;
        }
        case Ease::InOutSine:
            return -(std::cos(Mathf::PI * t) - 1) / 2;
    }
    return t;
}

// A default-made handle has no state, so the setters do nothing on it. A change midway applies to
// the whole elapsed ratio, so the property can jump to the new curve.
Tween& Tween::SetEase(Ease ease) {
    if (state) state->ease = ease;
    return *this;
}

Tween& Tween::SetRealTime(bool realTime) {
    if (state) state->realTime = realTime;
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
    if (state) state->onComplete = std::move(callback);
    return *this;
}

void Tween::Kill() {
    if (state) state->done = true;
}

Tweens::Tweens(Engine& e) : engine(e) {
    // The hook holds this object's address, so the destructor has to take it back.
    hook = engine.AddFrameHook(FramePhase::Animation, [this] { Step(); });
}

Tweens::~Tweens() {
    engine.RemoveFrameHook(hook);
}

Tweens& Tweens::Current() {
    return Engine::Current().Service<Tweens>();
}

Tween Tweens::To(Object& owner, std::function<Vector3()> get, std::function<void(Vector3)> set,
                 Vector3 to, float duration) {
    auto s = std::make_shared<TweenState>();
    s->owner = Ref<Object>(&owner);
    s->get = std::move(get);
    s->set = std::move(set);
    s->to = to;
    s->duration = std::max(0.0f, duration);
    Current().running.push_back(s);
    return Tween(s);
}

Tween Tweens::Move(Transform& t, Vector3 worldTarget, float duration) {
    // The raw pointer is used only through get and set, which Step calls after checking that the
    // owner still exists.
    Transform* tr = &t;
    return To(
        t.Owner(), [tr] { return tr->Position(); }, [tr](Vector3 v) { tr->SetPosition(v); },
        worldTarget, duration);
}

Tween Tweens::MoveY(Transform& t, float worldY, float duration) {
    Transform* tr = &t;
    // Only the height moves; x and z follow whatever else moves them meanwhile.
    return To(
        t.Owner(), [tr] { return Vector3(0, tr->Position().y, 0); },
        [tr](Vector3 v) {
            Vector3 now = tr->Position();
            now.y = v.y;
            tr->SetPosition(now);
        },
        Vector3(0, worldY, 0), duration);
}

Tween Tweens::Scale(Transform& t, Vector3 localScale, float duration) {
    Transform* tr = &t;
    return To(
        t.Owner(), [tr]() -> Vector3 { return tr->localScale; },
        [tr](Vector3 v) { tr->localScale = v; }, localScale, duration);
}

void Tweens::KillAll(const Object& owner) {
    for (auto& s : Current().running)
        if (s->owner.Get() == &owner) s->done = true;
}

void Tweens::Step() {
    const TimeState& time = engine.Time();
    // Index loop: a completion may start new tweens.
    for (size_t i = 0; i < running.size(); ++i) {
        // The copied pointer keeps this state alive if a callback grows the list and its storage
        // moves.
        std::shared_ptr<TweenState> s = running[i];
        if (s->done) continue;
        if (!s->owner) {
            s->done = true;
            continue;
        }
        // The start value is read on the first step, not when the tween is made, so movement in
        // between is taken into account.
        if (!s->started) {
            s->started = true;
            s->from = s->get();
        }
        s->elapsed += static_cast<float>(s->realTime ? time.unscaledDeltaTime : time.deltaTime);
        // For example 0.25 s of 0.5 s gives t = 0.5, which the default OutQuad turns into k =
        // 0.75.
        const float t = s->duration > 0.0f ? s->elapsed / s->duration : 1.0f;
        const float k = Evaluate(s->ease, t);
        s->set(s->from + (s->to - s->from) * k);
        if (t >= 1.0f - 1e-6f) {
            s->set(s->to);
            // Set before the callback, so inside it the handle already reports inactive.
            s->done = true;
            if (s->onComplete) s->onComplete();
        }
    }
    std::erase_if(running, [](const std::shared_ptr<TweenState>& s) { return s->done; });
}
