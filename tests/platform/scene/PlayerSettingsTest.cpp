// The player's settings in the preference store: each read held within its
// range and steps (what the file holds out of it is said once and kept), each
// change stored at once, and all of it there again after a restart.

#include <gtest/gtest.h>

#include <fstream>

#include "TestWorld.h"
#include "platform/core/PreferenceStore.h"
#include "platform/scene/PlayerSettings.h"
#include "services/GameSettings.h"

namespace {

void WritePrefs(TestWorld& world, const std::string& json) {
    std::ofstream(world.PrefsPath()) << json;
    world.Restart();
}

int CountLines(const TestWorld& world, const std::string& text) {
    int n = 0;
    for (const std::string& line : world.Log())
        if (line.find(text) != std::string::npos) ++n;
    return n;
}

TEST(PlayerSettings, AStoredValueOutsideItsRangeIsUsedClampedSaidOnceAndKept) {
    struct Case {
        const SettingRange& setting;
        const char* stored;
        float read;
        bool logged;
    } cases[] = {
        {PlayerSetting::LookSensitivity, "9", 3.0f, true},
        {PlayerSetting::LookSensitivity, "-1", 0.25f, true},
        {PlayerSetting::LookSensitivity, "1.3", 1.25f, true},  // off its steps
        {PlayerSetting::LookSensitivity, "1.5", 1.5f, false},
        {PlayerSetting::FieldOfView, "200", 90.0f, true},
        {PlayerSetting::FieldOfView, "65", 65.0f, false},
        {PlayerSetting::TextSize, "130", 125.0f, true},
        {PlayerSetting::TextSize, "1000", 150.0f, true},
        {PlayerSetting::InvertLook, "2", 1.0f, true},
        {GameSetting::HighlightStyle, "-3", 0.0f, true},
        {GameSetting::Captions, "1", 1.0f, false},
    };
    for (const Case& c : cases) {
        const std::string key = c.setting.key;
        SCOPED_TRACE(key + " = " + c.stored);
        TestWorld world;
        WritePrefs(world, "{\"" + key + "\": " + c.stored + "}");
        PlayerSettings& settings = world.engine().Service<PlayerSettings>();
        EXPECT_FLOAT_EQ(settings.Get(c.setting), c.read);
        EXPECT_FLOAT_EQ(settings.Get(c.setting), c.read);
        const std::string said = world.PrefsPath().string() + ": " + key + ": " + c.stored;
        EXPECT_EQ(CountLines(world, said), c.logged ? 1 : 0)
            << ::testing::PrintToString(world.Log());
        // Nothing is lost to the read: the file keeps what the player wrote.
        EXPECT_EQ(world.engine().Prefs().GetFloat(key), std::stof(c.stored));
    }
}

TEST(PlayerSettings, AValueOfTheWrongKindReadsAsTheDefault) {
    TestWorld world;
    WritePrefs(world, R"({"TEXT_SIZE": "huge"})");
    EXPECT_FLOAT_EQ(world.engine().Service<PlayerSettings>().Get(PlayerSetting::TextSize), 100.0f);
    EXPECT_TRUE(world.LogContains("TEXT_SIZE"));
}

TEST(PlayerSettings, AChangeIsStoredAtOnceFittedToItsStepsAndSurvivesARestart) {
    TestWorld world;
    PlayerSettings* settings = &world.engine().Service<PlayerSettings>();
    const uint64_t before = settings->Version();
    EXPECT_FLOAT_EQ(settings->Set(PlayerSetting::FieldOfView, 73), 75.0f);
    EXPECT_GT(settings->Version(), before);
    EXPECT_FLOAT_EQ(settings->Step(PlayerSetting::LookSensitivity, -2), 0.5f);
    EXPECT_FLOAT_EQ(settings->Step(PlayerSetting::LookSensitivity, -9), 0.25f);  // held at the end
    settings->Set(PlayerSetting::TextSize, 150);
    // Whole settings are integers in the file, the others floats.
    std::ifstream file(world.PrefsPath());
    const std::string text((std::istreambuf_iterator<char>(file)), {});
    EXPECT_NE(text.find("\"FIELD_OF_VIEW\": 75"), std::string::npos) << text;
    EXPECT_EQ(text.find("\"FIELD_OF_VIEW\": 75."), std::string::npos) << text;

    world.Restart();
    settings = &world.engine().Service<PlayerSettings>();
    EXPECT_FLOAT_EQ(settings->Get(PlayerSetting::FieldOfView), 75.0f);
    EXPECT_FLOAT_EQ(settings->Get(PlayerSetting::LookSensitivity), 0.25f);
    EXPECT_FLOAT_EQ(settings->Get(PlayerSetting::TextSize), 150.0f);
    settings->Reset(PlayerSetting::TextSize);
    EXPECT_FALSE(world.engine().Prefs().HasKey("TEXT_SIZE"));
    EXPECT_FLOAT_EQ(settings->Get(PlayerSetting::TextSize), 100.0f);
    EXPECT_FLOAT_EQ(settings->Get(PlayerSetting::FullScreen), 0.0f);  // the default of a fresh one
}

// A setting read every frame follows every change of the store, made through the settings
// or straight in the store (a settings screen, a restore of the defaults), at once.
TEST(PlayerSettings, AReadFollowsEveryChangeOfTheStoreAtOnce) {
    TestWorld world;
    PlayerSettings& settings = world.engine().Service<PlayerSettings>();
    PreferenceStore& prefs = world.engine().Prefs();
    const auto fov = [&] { return settings.Get(PlayerSetting::FieldOfView); };
    const auto look = [&] { return settings.Get(PlayerSetting::LookSensitivity); };
    EXPECT_FLOAT_EQ(fov(), 60.0f);
    EXPECT_FLOAT_EQ(look(), 1.0f);
    prefs.SetInt("FIELD_OF_VIEW", 80);
    EXPECT_FLOAT_EQ(fov(), 80.0f);
    EXPECT_FLOAT_EQ(look(), 1.0f);
    prefs.SetFloat("LOOK_SENSITIVITY", 2.0f);
    EXPECT_FLOAT_EQ(look(), 2.0f);
    // More settings asked in turn than are kept between changes.
    for (int k = 0; k < 12; ++k) {
        const std::string key = "SETTING_" + std::to_string(k);
        EXPECT_FLOAT_EQ(settings.Get({key.c_str(), 0, 20, static_cast<float>(k), 1}),
                        static_cast<float>(k));
    }
    EXPECT_FLOAT_EQ(fov(), 80.0f);
    prefs.DeleteKey("FIELD_OF_VIEW");
    EXPECT_FLOAT_EQ(fov(), 60.0f);
    prefs.DeleteAll();
    EXPECT_FLOAT_EQ(look(), 1.0f);
    // A key of the same text from another string is the same setting.
    const std::string key = "FIELD_OF_VIEW";
    const SettingRange copy{key.c_str(), 50, 90, 60, 5};
    prefs.SetInt("FIELD_OF_VIEW", 55);
    EXPECT_FLOAT_EQ(settings.Get(copy), 55.0f);
    EXPECT_FLOAT_EQ(fov(), 55.0f);
    prefs.Open(world.PrefsPath());  // read again from the file
    EXPECT_FLOAT_EQ(fov(), 55.0f);
}

}  // namespace
