// The fixed rendering quality level, and the real-time readings beside it.
#include <gtest/gtest.h>

#include "TestWorld.h"
#include "platform/core/PreferenceStore.h"
#include "platform/render/QualitySettings.h"
#include "services/KQQualityLevelController.h"
#include "services/RealTime.h"

namespace {
// Frame-rate limits that look as if they would drive automatic switching. The tests show that they
// are read into the fields but do not move the level.
constexpr const char* kScene = R"({"objects": [{"name": "Quality", "components": [
  {"type": "KQQualityLevelController", "fields": {"maxFrameRate": 52.5, "minFrameRate": 29, "switchThreshold": 4}}]}]})";
}

TEST(KQQualityLevelController, StartUpSetsPositionThreeWhateverTheStoredChoice) {
    // -1 stands for an untouched store, since the key is written only from 0 up. The others cover
    // a range of stored numbers, and none may affect the result.
    for (int stored : {-1, 0, 1, 5, 99}) {
        SCOPED_TRACE(stored);
        TestWorld world;
        if (stored >= 0) world.engine().Prefs().SetInt("GRAPHICS_QUALITY", stored);
        world.WriteScene("Menu", kScene);
        // Starts from another level, so that the 3 read afterwards must have been set by the load.
        QualitySettings::SetQualityLevel(0);
        ASSERT_TRUE(world.LoadScene("Menu"));
        EXPECT_EQ(QualitySettings::GetQualityLevel(), 3);
        EXPECT_EQ(QualitySettings::Names()[3], "High");
        const KQQualityLevelController* c = KQQualityLevelController::Instance.Get();
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->maxFrameRate, 52.5);
        EXPECT_EQ(c->switchThreshold, 4);
    }
}

TEST(KQQualityLevelController, FrameRatesChangeNothingAndEachCopySetsTheLevelAgain) {
    TestWorld world;
    world.WriteScene("Menu", kScene);
    world.WriteScene("Play", kScene);
    ASSERT_TRUE(world.LoadScene("Menu"));
    KQQualityLevelController* first = KQQualityLevelController::Instance.Get();
    // The steps give 20, 120 and 40 frames per second. Each is held for 40 frames, ten times the
    // authored threshold of 4, so a switch would have had time to happen.
    for (double step : {1.0 / 20, 1.0 / 120, 1.0 / 40}) {  // below 30, above 52, between
        world.clock().SetStep(step);
        world.Frames(40);
        EXPECT_EQ(QualitySettings::GetQualityLevel(), 3);
    }
    // Moves the level away from 3 by hand. The surviving controller does not put it back by
    // itself; a controller arriving with the next scene does so.
    QualitySettings::SetQualityLevel(1);
    world.engine().LoadScene("Play");
    world.Frames(2);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 3);  // the later copy set it before it left
    EXPECT_EQ(KQQualityLevelController::Instance.Get(), first);
    EXPECT_EQ(world.engine().FindObjectsOfType<KQQualityLevelController>(true).size(), 1u);
}

TEST(QualitySettings, PositionsOutsideTheListGoToItsEnds) {
    TestWorld world;
    QualitySettings& q = QualitySettings::Get();
    q.SetLevel(42);
    EXPECT_EQ(q.Level(), static_cast<int>(q.Levels().size()) - 1);
    q.SetLevel(-3);
    EXPECT_EQ(q.Level(), 0);
    // Replacing the list clamps the current level as well: it was at least 3 and the new list ends
    // at position 1, so without the clamp it would point past the end.
    q.SetLevel(5);
    q.SetLevels({"Low", "High"});
    EXPECT_EQ(q.Level(), 1);
}

// Four frames of 0.25 s make 1.0 s of real time, although the scaled delta is 0 throughout.
TEST(RealTime, ReadsRealTimeWhateverTheTimeScale) {
    TestWorld world(TestWorld::Options{false, 0.25});
    Time::SetTimeScale(0.0f);
    world.Frames(4);
    EXPECT_FLOAT_EQ(RealTime::time(), 1.0f);
    EXPECT_FLOAT_EQ(RealTime::deltaTime(), 0.25f);
    EXPECT_FLOAT_EQ(Time::DeltaTime(), 0.0f);
    // The scale is set through a static call rather than on the world, so the test puts it back
    // itself.
    Time::SetTimeScale(1.0f);
}
