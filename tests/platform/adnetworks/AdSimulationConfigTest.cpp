// The ad simulation's settings as typed on the command line: what a good settings
// sets, and that a bad one names its part and what was expected.

#include <gtest/gtest.h>

#include "platform/adnetworks/AdSimulationConfig.h"

namespace {

// Feeds settings strings to AdSimulationConfig::Parse and reads the result back per network and ad
// format. A string is a list of groups split by semicolons, each a target, a colon and
// comma-separated KEY=VALUE pairs, while seed stands alone. The config passed in is the baseline:
// Parse overwrites what the groups name and keeps the rest, so the defaults checked first also
// explain values seen later.
TEST(AdSimulationConfig, DefaultsFillEveryRequestAfterOneSecond) {
    AdSimulationConfig c;
    for (AdNetworkId n : {AdNetworkId::First, AdNetworkId::Second}) {
        for (const AdFormatBehaviour& f : c.Of(n).formats) {
            EXPECT_DOUBLE_EQ(f.fill, 1.0);
            EXPECT_DOUBLE_EQ(f.latency, 1.0);
            EXPECT_DOUBLE_EQ(f.showFailure, 0.0);
        }
    }
    EXPECT_TRUE(c.viewer.enabled);
}

TEST(AdSimulationConfig, GoodSettingsSetWhatTheyName) {
    AdSimulationConfig c;
    std::string error;
    ASSERT_TRUE(AdSimulationConfig::Parse(
        "first:fill=1,latency=0.25; second:fill=0,interstitial.showfail=0.5;"
        "both:rewarded.latency=3;viewer:close=4,skip=1;second:video=7,initfail=1;seed=42;",
        c, error))
        << error;
    EXPECT_DOUBLE_EQ(c.first.Of(AdFormat::Banner).latency, 0.25);
    // "first:latency=0.25" reaches every format of the network, then "both:rewarded.latency=3"
    // replaces it for Rewarded alone, which is why Banner above still reads 0.25.
    EXPECT_DOUBLE_EQ(c.first.Of(AdFormat::Rewarded).latency, 3.0);  // a later part wins
    EXPECT_DOUBLE_EQ(c.second.Of(AdFormat::Rewarded).latency, 3.0);
    // The second network's own groups set no latency, so Banner keeps the default of 1.
    EXPECT_DOUBLE_EQ(c.second.Of(AdFormat::Banner).latency, 1.0);
    EXPECT_DOUBLE_EQ(c.second.Of(AdFormat::Rectangle).fill, 0.0);
    EXPECT_DOUBLE_EQ(c.second.Of(AdFormat::Interstitial).showFailure, 0.5);
    EXPECT_DOUBLE_EQ(c.second.Of(AdFormat::Rewarded).showFailure, 0.0);
    EXPECT_DOUBLE_EQ(c.first.Of(AdFormat::Interstitial).fill, 1.0);
    EXPECT_DOUBLE_EQ(c.second.videoSeconds, 7.0);
    EXPECT_DOUBLE_EQ(c.second.initFailure, 1.0);
    EXPECT_DOUBLE_EQ(c.viewer.closeAfter, 4.0);
    EXPECT_TRUE(c.viewer.skipRewarded);
    EXPECT_EQ(c.seed, 42u);
}

TEST(AdSimulationConfig, BadSettingsSayWhereAndLeaveTheConfigAlone) {
    struct Case {
        const char* settings;
        const char* text;
    } cases[] = {
        {"third:fill=1", "unknown network 'third'"},
        {"first:fil=1", "unknown setting 'fil'"},
        {"first:fill=1.5", "probability from 0 to 1"},
        {"first:fill=", "probability"},
        {"first:latency=-1", "seconds from 0 to 3600"},
        {"first:latency=1e9", "seconds from 0 to 3600"},
        {"first:latency=nan", "seconds"},
        {"first:video.fill=1", "unknown ad format 'video'"},
        {"first:banner.video=3", "applies to a whole network"},
        {"first:fill", "expected KEY=VALUE"},
        {"first:", "no settings"},
        {"fill=1", "expected NETWORK:SETTINGS"},
        {"seed=-3", "whole number"},
        {"viewer:skip=maybe", "expected 0 or 1"},
        {"first:fill=1;second:latency=x", "group 2 'second:latency=x'"},
    };
    for (const Case& c : cases) {
        AdSimulationConfig config;
        // 0.5 differs from the default 1 and from the fill values in the table. The last case
        // needs this: its first group is valid and would set fill to 1 if groups were applied
        // before the whole string had been read.
        config.first.Of(AdFormat::Banner).fill = 0.5;
        std::string error;
        EXPECT_FALSE(AdSimulationConfig::Parse(c.settings, config, error)) << c.settings;
        EXPECT_NE(error.find(c.text), std::string::npos) << c.settings << " -> " << error;
        EXPECT_DOUBLE_EQ(config.first.Of(AdFormat::Banner).fill, 0.5) << c.settings;
    }
}

}  // namespace
