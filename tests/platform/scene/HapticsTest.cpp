// The haptics facility: every request recorded, passed to a device when one is installed.
#include <gtest/gtest.h>

#include "TestWorld.h"
#include "platform/scene/Haptics.h"

namespace {
// Requests go through the shared Haptics facility, and the tests check its history, its running
// count and what reaches an installed device. The class below plays the part of that device and
// keeps the types in order.
class RecordingDevice : public Haptics::Device {
public:
    void Play(HapticType type) override { played.push_back(type); }
    std::vector<HapticType> played;
};
}  // namespace

TEST(Haptics, RecordsEachRequestWithItsFrameAndPassesItToTheDevice) {
    TestWorld world;
    Haptics& haptics = Haptics::Get();
    RecordingDevice device;
    // No device yet: this one is recorded but never played later.
    haptics.Request(HapticType::Success);
    haptics.SetDevice(&device);
    world.Frames(2);
    haptics.Request(HapticType::RigidImpact);
    ASSERT_EQ(haptics.Requests().size(), 2u);
    EXPECT_EQ(haptics.Requests()[1].type, HapticType::RigidImpact);
    EXPECT_EQ(haptics.Requests()[1].frame, 2u);
    EXPECT_EQ(device.played, std::vector<HapticType>{HapticType::RigidImpact});
    EXPECT_STREQ(HapticTypeName(HapticType::RigidImpact), "RigidImpact");
    // The device is a local, so it is taken out before it goes.
    haptics.SetDevice(nullptr);
}

TEST(Haptics, KeepsABoundedHistoryAndTheFullCount) {
    TestWorld world;
    Haptics& haptics = Haptics::Get();
    for (size_t i = 0; i < Haptics::kHistoryLimit + 10; ++i)
        haptics.Request(HapticType::LightImpact);
    // Ten past the limit and this one make limit + 11.
    haptics.Request(HapticType::Failure);
    EXPECT_EQ(haptics.Requests().size(), Haptics::kHistoryLimit);
    EXPECT_EQ(haptics.Requests().back().type, HapticType::Failure);
    EXPECT_EQ(haptics.RequestCount(), Haptics::kHistoryLimit + 11);
}
