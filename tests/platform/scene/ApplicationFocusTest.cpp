// The game's focus: the window's focus and a full-screen advert's cover
// together; each change of the whole reaches the scene's active objects by
// name, once, as focus and pause messages.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestWorld.h"
#include "platform/scene/Application.h"
#include "platform/scene/Engine.h"
#include "platform/scene/TypeBuilder.h"

namespace {

std::vector<std::string> heard;

class TestFocusListener : public Component {
public:
    void OnApplicationFocus(bool focus) { heard.push_back(focus ? "focus" : "blur"); }
    void OnApplicationPause(bool pause) { heard.push_back(pause ? "pause" : "resume"); }
    static void Reflect(TypeBuilder<TestFocusListener>& t) {
        t.Op("OnApplicationFocus", &TestFocusListener::OnApplicationFocus)
            .Op("OnApplicationPause", &TestFocusListener::OnApplicationPause);
    }
};
VELMO_REGISTER_COMPONENT(TestFocusListener);

TEST(ApplicationFocus, WindowAndAdvertTogetherAndOnlyChangesAreSent) {
    using Strings = std::vector<std::string>;
    struct Step {
        const char* what;  // "window" or "advert"
        bool value;        // focused / covered
        bool focusedAfter;
        Strings sent;
    } steps[] = {
        {"window", true, true, {}},  // no change
        {"advert", true, false, {"blur", "pause"}},
        {"window", false, false, {}},  // already in the background
        {"advert", false, false, {}},  // the window still lacks the focus
        {"window", true, true, {"focus", "resume"}},
        {"advert", false, true, {}},
    };
    TestWorld world;
    world.engine().CreateObject("Listener")->AddComponent<TestFocusListener>();
    SceneObject* hidden = world.engine().CreateObject("Inactive");
    hidden->AddComponent<TestFocusListener>();
    hidden->SetActive(false);
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.what) + (s.value ? " on" : " off"));
        heard.clear();
        if (std::string(s.what) == "window")
            Application::ReportWindowFocus(s.value);
        else
            Application::ReportAdvertCover(s.value);
        EXPECT_EQ(Application::IsFocused(), s.focusedAfter);
        EXPECT_EQ(heard, s.sent);
    }
}

}  // namespace
