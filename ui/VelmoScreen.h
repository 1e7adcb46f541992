#pragma once
// The base of every screen. A screen sits on a scene object of its own, with
// its visible content under a child, its container. The screen manager drives
// it through four steps: PreShow, Show, PreHide, Hide; PreShow and PreHide
// report their end through the callback they are given (at once, or later
// after an animation through CallCompleteEvent).

#include <functional>

#include "platform/scene/Component.h"
#include "platform/scene/EventList.h"
#include "ui/VelmoScreenName.h"

class SceneObject;
template <typename T>
class TypeBuilder;

class VelmoScreen : public Component {
public:
    using ScreenEvent = std::function<void()>;

    VelmoScreenName screenName = VelmoScreenName::None;
    bool fullScreen = false;  // true: replaces the current screen; false: a pop-up over it
    bool firstScreen = false;
    Ref<SceneObject> container;
    EventList onPreShow;
    EventList onShow;
    EventList onPreHide;
    EventList onHide;

    // The four steps; most screens show and hide at once, so each step is
    // instant unless a screen overrides it (PreShow and PreHide report their
    // end straight away).
    virtual void PreShow(ScreenEvent onComplete) { onComplete(); }
    virtual void Show() {}
    virtual void PreHide(ScreenEvent onComplete) { onComplete(); }
    virtual void Hide() {}

    // Invokes `screenEvent` after `waitTime` seconds of real time, and never
    // before the next frame.
    void CallCompleteEvent(ScreenEvent screenEvent, float waitTime);
    // Sets `obj` active or inactive after `waitTime` seconds of real time.
    void ToggleObject(SceneObject* obj, float waitTime, bool isActive);

    // Provides the screen's name to the file, for the openers that need it.
    void Validate(LoadContext& ctx, const std::string& jsonPath) const override;

    static void Reflect(TypeBuilder<VelmoScreen>& t);

private:
    Routine CompleteAfter(ScreenEvent screenEvent, float waitTime);
    Routine ToggleAfter(Ref<SceneObject> obj, float waitTime, bool isActive);
};
