// Haptic feedback through the stored on/off setting.
#include <gtest/gtest.h>

#include "TestWorld.h"
#include "platform/core/PreferenceStore.h"
#include "platform/scene/Haptics.h"
#include "services/KQVibrationsManager.h"

namespace {

using Feedback = void (KQVibrationsManager::*)();
// Pairs each feedback method with the haptic it must request. The same table drives the calls and
// the expected results, so a new feedback needs just one more row.
const struct {
    Feedback op;
    HapticType type;
} kFeedbacks[] = {
    {&KQVibrationsManager::LightImpact, HapticType::LightImpact},
    {&KQVibrationsManager::MediumImpact, HapticType::MediumImpact},
    {&KQVibrationsManager::HeavyImpact, HapticType::HeavyImpact},
    {&KQVibrationsManager::SoftImpact, HapticType::SoftImpact},
    {&KQVibrationsManager::RigidImpact, HapticType::RigidImpact},
    {&KQVibrationsManager::Success, HapticType::Success},
    {&KQVibrationsManager::Failure, HapticType::Failure},
};

class KQVibrationsManagerTest : public ::testing::Test {
protected:
    KQVibrationsManagerTest() {
        manager = world.engine().CreateObject("Haptics")->AddComponent<KQVibrationsManager>();
    }
    // Returns the requests in order and clears them, so each call covers just what happened since
    // the previous one.
    std::vector<HapticType> Felt() {
        std::vector<HapticType> out;
        for (const auto& r : Haptics::Get().Requests()) out.push_back(r.type);
        Haptics::Get().ClearRequests();
        return out;
    }
    void CallAll() {
        for (const auto& f : kFeedbacks) (manager->*f.op)();
    }
    TestWorld world;
    KQVibrationsManager* manager = nullptr;
};

}  // namespace

TEST_F(KQVibrationsManagerTest, FreshInstallGivesEveryHaptic) {
    EXPECT_TRUE(manager->IsVibrationEnabled());
    CallAll();
    std::vector<HapticType> expected;
    for (const auto& f : kFeedbacks) expected.push_back(f.type);
    EXPECT_EQ(Felt(), expected);
}

TEST_F(KQVibrationsManagerTest, OffSilencesEveryFeedbackAndStoresZero) {
    manager->SetVibration(false);
    // The fallback of -1 tells a stored 0 apart from a setting that was never written.
    EXPECT_EQ(world.engine().Prefs().GetInt("IsVibrationEnabled", -1), 0);
    EXPECT_FALSE(manager->IsVibrationEnabled());
    CallAll();
    EXPECT_TRUE(Felt().empty());

    // The settings toggle: turned on, the next medium impact is felt at once.
    manager->SetVibration(true);
    EXPECT_EQ(world.engine().Prefs().GetInt("IsVibrationEnabled", -1), 1);
    manager->MediumImpact();
    EXPECT_EQ(Felt(), std::vector<HapticType>{HapticType::MediumImpact});
}

TEST_F(KQVibrationsManagerTest, OnlyAStoredOneCountsAsOn) {
    // Both 2 and -1 are nonzero and still count as off, so the setting is compared with exactly 1
    // and not tested for being nonzero. The value is written past the manager, straight into the
    // store.
    for (int stored : {2, -1, 0}) {
        SCOPED_TRACE(stored);
        world.engine().Prefs().SetInt("IsVibrationEnabled",
                                      stored);  // read on every call, no cached copy
        EXPECT_FALSE(manager->IsVibrationEnabled());
        CallAll();
        EXPECT_TRUE(Felt().empty());
    }
}

TEST_F(KQVibrationsManagerTest, ASecondCopyRemovesItsObjectAndNeitherSurvivesALoad) {
    // The second copy gets one frame to disappear, and the instance must still be the manager from
    // the fixture.
    SceneObject* second = world.engine().CreateObject("Haptics2");
    second->AddComponent<KQVibrationsManager>();
    world.Frames(1);
    EXPECT_EQ(KQVibrationsManager::Instance.Get(), manager);
    EXPECT_EQ(world.engine().FindObjectsOfType<KQVibrationsManager>(true).size(), 1u);

    // Unlike the sound manager, this one goes away with its scene. Its instance must then read as
    // empty, so callers have to check it after a load before they use it.
    world.WriteScene("Next", R"({"objects": []})");
    ASSERT_TRUE(world.LoadScene("Next"));
    EXPECT_FALSE(KQVibrationsManager::Instance);
}
