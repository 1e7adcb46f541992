// Opening a link: the platform's answer comes back to the caller, and every
// link that could not be opened, at once or later by the opener, is counted.

#include <gtest/gtest.h>

#include "TestWorld.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/scene/Application.h"

namespace {

TEST(ApplicationOpenUrl, CountsTheLinksThatCouldNotBeOpenedAtOnceOrLater) {
    TestWorld world;
    HeadlessPlatform& platform = world.platform();
    EXPECT_TRUE(Application::OpenURL("https://example.org/privacy"));
    EXPECT_EQ(Application::FailedLinks(), 0);

    platform.opensLinks = false;
    EXPECT_FALSE(Application::OpenURL("https://example.org/store"));
    EXPECT_EQ(Application::FailedLinks(), 1);

    platform.opensLinks = true;
    platform.lateLinkFailures = 2;  // two openers gave up after taking their links
    EXPECT_EQ(Application::FailedLinks(), 3);
    EXPECT_EQ(Application::FailedLinks(), 3) << "each late failure counts once";
    EXPECT_EQ(platform.openedUrls.size(), 2u);
}

}  // namespace
