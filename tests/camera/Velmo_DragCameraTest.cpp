// The drag switch: an authored camera is kept, else the one on
// "Camera-4-Orbit" is found at the end of the first frame, else the switch
// disables itself.

#include <gtest/gtest.h>

#include <string>

#include "TestWorld.h"
#include "camera/MoveCamera.h"
#include "camera/Velmo_DragCamera.h"
#include "platform/core/Reflection.h"

namespace {

// Two drag cameras, one on "Camera-4-Orbit", and a switch with `cm` as given.
std::string SceneWith(bool orbitObject, const char* cm) {
    std::string s = R"({"objects": [
      {"name": "Other", "components": [{"type": "Camera"}, {"type": "MoveCamera"}]},)";
    if (orbitObject)
        s += R"(
      {"name": "Camera-4-Orbit", "components": [{"type": "Camera"}, {"type": "MoveCamera"}]},)";
    s += R"(
      {"name": "Switch", "components": [{"type": "Velmo_DragCamera", "fields": {"cm": )";
    s += cm;
    s += "}}]}]}";
    return s;
}

MoveCamera* CameraOn(Engine& e, const char* name) {
    SceneObject* o = e.Find(name);
    return o ? o->GetComponent<MoveCamera>() : nullptr;
}

TEST(Velmo_DragCamera, AuthoredCameraIsKeptAndOrbitIsNotLookedUp) {
    TestWorld w;
    w.WriteScene("Drag", SceneWith(true, R"("Other")"));
    ASSERT_TRUE(w.LoadScene("Drag"));
    w.Frames(1);
    SceneObject* sw = w.engine().Find("Switch");
    sw->SendMessage("EnableDrag", Value(true));
    EXPECT_TRUE(CameraOn(w.engine(), "Other")->canDrag);
    EXPECT_FALSE(CameraOn(w.engine(), "Camera-4-Orbit")->canDrag);
    EXPECT_TRUE(sw->GetComponent<Velmo_DragCamera>()->Enabled());
    sw->SendMessage("EnableDrag", Value(false));
    EXPECT_FALSE(CameraOn(w.engine(), "Other")->canDrag);
}

TEST(Velmo_DragCamera, EmptyCameraIsFoundOnOrbitAtTheEndOfTheFirstFrame) {
    TestWorld w;
    w.WriteScene("Drag", SceneWith(true, "null"));
    ASSERT_TRUE(w.LoadScene("Drag"));
    auto* sw = w.engine().Find("Switch")->GetComponent<Velmo_DragCamera>();
    sw->EnableDrag(true);  // before the look-up: nothing to switch yet
    EXPECT_FALSE(CameraOn(w.engine(), "Camera-4-Orbit")->canDrag);
    w.Frames(1);
    EXPECT_EQ(sw->cm.Get(), CameraOn(w.engine(), "Camera-4-Orbit"));
    sw->EnableDrag(true);
    EXPECT_TRUE(CameraOn(w.engine(), "Camera-4-Orbit")->canDrag);
    EXPECT_FALSE(CameraOn(w.engine(), "Other")->canDrag);
}

TEST(Velmo_DragCamera, DisablesItselfWhenThereIsNoCameraToSwitch) {
    TestWorld w;
    w.WriteScene("Drag", SceneWith(false, "null"));
    ASSERT_TRUE(w.LoadScene("Drag"));
    auto* sw = w.engine().Find("Switch")->GetComponent<Velmo_DragCamera>();
    w.Frames(1);
    EXPECT_FALSE(sw->Enabled());
    sw->EnableDrag(true);  // unbound: ignored, the other camera is not touched
    EXPECT_FALSE(CameraOn(w.engine(), "Other")->canDrag);
}

}  // namespace
