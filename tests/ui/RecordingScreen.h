#pragma once
// The smallest concrete screen: completes PreShow and PreHide at once, as
// every screen of the game does, and notes each step of the protocol (and the
// authored lists, through listeners) in a shared journal as "Object:Step".

#include <string>
#include <vector>

#include "ui/VelmoScreen.h"

class TestRecordingScreen : public VelmoScreen {
public:
    static std::vector<std::string> journal;

    void PreShow(ScreenEvent onComplete) override {
        Note("PreShow");
        onComplete();
    }
    void Show() override { Note("Show"); }
    void PreHide(ScreenEvent onComplete) override {
        Note("PreHide");
        onComplete();
    }
    void Hide() override { Note("Hide"); }

    // Notes the four authored lists too, so a test sees their order among the steps.
    void ListenToEvents();
    void Note(const std::string& step) const;

    static void Reflect(TypeBuilder<TestRecordingScreen>& t);
};
