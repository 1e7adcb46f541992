/*
 * Notes the steps of a screen and, once ListenToEvents has run, its four event lists in one static
 * journal; entries carry the owner's name and, as nothing here empties it, stay until a test does.
 */
#include "ui/RecordingScreen.h"

#include "platform/scene/SceneObject.h"
#include "platform/scene/TypeBuilder.h"

std::vector<std::string> TestRecordingScreen::journal;

void TestRecordingScreen::Note(const std::string& step) const {
    journal.push_back(Owner().name + ":" + step);
}

void TestRecordingScreen::ListenToEvents() {
    onPreShow.AddListener([this] { Note("onPreShow"); });
    onShow.AddListener([this] { Note("onShow"); });
    onPreHide.AddListener([this] { Note("onPreHide"); });
    onHide.AddListener([this] { Note("onHide"); });
}

void TestRecordingScreen::Reflect(TypeBuilder<TestRecordingScreen>& t) {
    t.Inherit("VelmoScreen");
}

VELMO_REGISTER_COMPONENT(TestRecordingScreen);
