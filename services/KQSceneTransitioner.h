#pragma once
// Loads a scene behind a short transition animation: sets the animator's
// "start" trigger, waits one second of real time (so a paused game, at time
// scale 0, still gets there) and loads the scene. The first scene of the run
// shows no transition: its animator stays disabled until the first LoadScene;
// every scene after that plays its animator's entry animation.

#include <string>

#include "platform/animation/Animator.h"
#include "platform/scene/Component.h"

template <typename T>
class TypeBuilder;

class KQSceneTransitioner : public Component {
public:
    static Ref<KQSceneTransitioner> Instance;
    // True until the first LoadScene of the app's run.
    static bool isFirstTime;

    static void Reflect(TypeBuilder<KQSceneTransitioner>& t);
    void Awake() override;
    void Validate(LoadContext& ctx, const std::string& jsonPath) const override;

    // Starts the transition and returns at once.
    void LoadScene(std::string sceneName);

private:
    Routine LoadSceneWorker(std::string sceneName);

    Ref<Animator> animator;
};
