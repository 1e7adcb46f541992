/*
 * Runs the way out of a scene: LoadScene enables the animator and starts a coroutine that triggers
 * the animation, waits and then changes the scene. A static flag carries over from scene to scene
 * whether any transition has been asked for yet, and Awake uses it to decide if the animator may
 * run.
 */
#include "services/KQSceneTransitioner.h"

#include <algorithm>

#include "platform/scene/Engine.h"
#include "platform/scene/TypeBuilder.h"

Ref<KQSceneTransitioner> KQSceneTransitioner::Instance;
bool KQSceneTransitioner::isFirstTime = true;

VELMO_REGISTER_COMPONENT(KQSceneTransitioner);

void KQSceneTransitioner::Reflect(TypeBuilder<KQSceneTransitioner>& t) {
    t.Op("LoadScene", &KQSceneTransitioner::LoadScene);
}

void KQSceneTransitioner::Awake() {
    // A second transitioner in the same scene neither takes over nor leaves.
    if (!Instance) Instance = this;
    animator = GetComponent<Animator>();
    // The flag is static, so it outlives this component: once LoadScene has cleared it, the
    // animators of later scenes are left as authored.
    if (isFirstTime && animator) animator->SetEnabled(false);
}

void KQSceneTransitioner::Validate(LoadContext& ctx, const std::string& jsonPath) const {
    const Animator* a = GetComponent<Animator>();
    if (!a) {
        ctx.Error(jsonPath, "KQSceneTransitioner runs the Animator of its own object, and '" +
                                Owner().name + "' has none");
        // The parameter check below reads through the animator, so it cannot go on without one.
        return;
    }
    const bool hasStart =
        std::any_of(a->parameters.begin(), a->parameters.end(), [](const Animator::Parameter& p) {
            return p.name == "start" && p.kind == Animator::ParameterKind::Trigger;
        });
    if (!hasStart)
        ctx.Error(jsonPath,
                  "the Animator of '" + Owner().name + "' needs a trigger parameter \"start\"");
}

void KQSceneTransitioner::LoadScene(std::string sceneName) {
    isFirstTime = false;
    // Enabled before the coroutine starts, because Awake may have disabled the animator that is
    // about to get the trigger.
    if (Animator* a = animator.Get()) a->SetEnabled(true);
    StartRoutine(LoadSceneWorker(std::move(sceneName)));
}

// The name is taken by value since the coroutine resumes after the caller has returned, when a
// reference could dangle.
Routine KQSceneTransitioner::LoadSceneWorker(std::string sceneName) {
    if (Animator* a = animator.Get()) a->SetTrigger("start");
    co_await WaitForSecondsRealtime(1.0);
    SceneManager::LoadScene(sceneName);
}
