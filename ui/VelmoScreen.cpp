/*
 * Runs a screen's delayed steps as routines and exposes its settings and events to scene files.
 * The two public calls only start a routine and return; the wait is in real time, so a frozen game
 * clock does not hold it up. The routines take their arguments by value, so these outlast the
 * caller.
 */
#include "ui/VelmoScreen.h"

#include "platform/scene/Engine.h"
#include "platform/scene/LoadContext.h"
#include "platform/scene/TypeBuilder.h"

void VelmoScreen::CallCompleteEvent(ScreenEvent screenEvent, float waitTime) {
    StartRoutine(CompleteAfter(std::move(screenEvent), waitTime));
}

void VelmoScreen::ToggleObject(SceneObject* obj, float waitTime, bool isActive) {
    StartRoutine(ToggleAfter(Ref<SceneObject>(obj), waitTime, isActive));
}

Routine VelmoScreen::CompleteAfter(ScreenEvent screenEvent, float waitTime) {
    // A real-time wait always ends in a later frame, even for 0 s.
    co_await WaitForSecondsRealtime(waitTime);
    if (screenEvent) screenEvent();
}

Routine VelmoScreen::ToggleAfter(Ref<SceneObject> obj, float waitTime, bool isActive) {
    co_await WaitForSecondsRealtime(waitTime);
    // The reference tests empty if the object was destroyed during the wait, and the toggle is
    // then dropped.
    if (obj) obj->SetActive(isActive);
}

void VelmoScreen::Validate(LoadContext& ctx, const std::string& /*jsonPath*/) const {
    // An unnamed screen provides nothing, so it cannot satisfy an opener's need.
    if (screenName != VelmoScreenName::None)
        ctx.Provide(kScreenNeed, VelmoScreenNameText(screenName));
}

void VelmoScreen::Reflect(TypeBuilder<VelmoScreen>& t) {
    t.Field("screenName", &VelmoScreen::screenName)
        .Field("fullScreen", &VelmoScreen::fullScreen)
        .Field("firstScreen", &VelmoScreen::firstScreen)
        .Field("container", &VelmoScreen::container)
        .Field("onPreShow", &VelmoScreen::onPreShow)
        .Field("onShow", &VelmoScreen::onShow)
        .Field("onPreHide", &VelmoScreen::onPreHide)
        .Field("onHide", &VelmoScreen::onHide);
}

VELMO_REGISTER_COMPONENT(VelmoScreen);
