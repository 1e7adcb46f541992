#pragma once
// The tweening facility: moves a position, a height or a scale to a target
// over a duration with an ease, then calls its completion. A tween runs on
// game time unless it is set to real time, and ends with the object it moves.
//
//   Tweens::Move(coin.transform, target, 0.6f).SetRealTime(true).OnComplete([&] { ... });

#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/scene/Engine.h"

class Transform;
struct EnumName;

enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    OutBack,
    InOutSine
};
float Evaluate(Ease ease, float t);
// Scene files may name an ease ("OutBack").
std::span<const EnumName> EnumNames(Ease);

struct TweenState {
    Ref<Object> owner;
    std::function<Vector3()> get;
    std::function<void(Vector3)> set;
    Vector3 from;
    Vector3 to;
    float duration = 0.0f;
    float elapsed = 0.0f;
    Ease ease = Ease::OutQuad;
    bool realTime = false;
    bool started = false;
    bool done = false;
    std::function<void()> onComplete;
};

// A handle to a running tween; setters return it for chaining.
class Tween {
public:
    Tween() = default;
    explicit Tween(std::shared_ptr<TweenState> s) : state(std::move(s)) {}
    Tween& SetEase(Ease ease);
    Tween& SetRealTime(bool realTime);
    Tween& OnComplete(std::function<void()> callback);
    void Kill();
    bool IsActive() const { return state && !state->done; }

private:
    std::shared_ptr<TweenState> state;
};

class Tweens final : public EngineService {
public:
    explicit Tweens(Engine& engine);
    ~Tweens() override;
    static Tweens& Current();

    // A Vector3 property of `owner` from its current value to `to`.
    static Tween To(Object& owner, std::function<Vector3()> get, std::function<void(Vector3)> set,
                    Vector3 to, float duration);
    static Tween Move(Transform& t, Vector3 worldTarget, float duration);
    static Tween MoveY(Transform& t, float worldY, float duration);
    static Tween Scale(Transform& t, Vector3 localScale, float duration);
    // Ends every tween of `owner` without calling completions.
    static void KillAll(const Object& owner);

    void Step();

private:
    Engine& engine;
    int hook = 0;
    std::vector<std::shared_ptr<TweenState>> running;
};
