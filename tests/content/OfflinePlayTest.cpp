// The shipped game with no network: the menu and level 1 look and play as
// with one (the connectivity screen never covers them), the adverts asked for
// do not fill and none is shown, and the level is won from a fresh start.

#include <gtest/gtest.h>

#include <algorithm>

#include "TestWorld.h"
#include "app/autoplay/Autoplay.h"
#include "platform/adnetworks/AdNetworkSimulation.h"
#include "ui/VelmoScreenName.h"
#include "ui/VelmoScreen_InternetCheck.h"
#include "ui/Velmo_GUIManager.h"

namespace {

TEST(OfflinePlay, TheMenuAndLevelOnePlayAsWithANetworkButForTheAdverts) {
    TestWorld world(TestWorld::Options{.realContent = true});
    world.platform().reachability = NetworkReachability::NotReachable;
    ASSERT_TRUE(world.LoadScene("MainMenu"));
    const auto& sim = world.engine().Service<AdNetworkSimulation>();
    int coveredFrames = 0;
    auto step = [&] {
        world.Frames(1);
        const Velmo_GUIManager* gui = Velmo_GUIManager::Instance.Get();
        if (gui && gui->currentScreenName() == VelmoScreenName::InternetCheck) ++coveredFrames;
        for (const AdView& v : sim.Views()) EXPECT_FALSE(v.visible) << "an advert filled offline";
    };
    // Longer than any check's period at the first screen.
    for (int i = 0; i < 60 * 12; ++i) step();
    Autoplay pilot(world.engine(), 1, 600.0, nullptr);
    while (pilot.BeforeFrame()) step();
    ASSERT_EQ(pilot.Results().size(), 1u) << pilot.Failure();
    EXPECT_TRUE(pilot.Results()[0].won);
    EXPECT_EQ(coveredFrames, 0) << "the connectivity screen covered the game";
    EXPECT_FALSE(world.LogContains(VelmoScreen_InternetCheck::kNoConnectionLine));
    const auto loads = std::count_if(
        sim.Calls().begin(), sim.Calls().end(),
        [](const AdSdkCall& c) { return c.operation.find("Load") != std::string::npos; });
    EXPECT_GT(loads, 0) << "the game still asks; the networks just do not fill";
}

}  // namespace
