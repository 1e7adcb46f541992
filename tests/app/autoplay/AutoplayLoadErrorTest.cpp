// SPDX-License-Identifier: GPL-3.0-or-later
// The headless autopilot on content whose gameplay scene has an error: the refused load
// ends the run at once, with the scene's errors told once, instead of pressing Play
// again and again until the run's hour is up.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "VelmoRun.h"
#include "WasmSkip.h"
#include "platform/core/TempDir.h"

namespace {

namespace fs = std::filesystem;

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST(AutoplayLoadError, ARefusedSceneEndsTheRunWithOneMessage) {
    VELMO_SKIP_IN_WASM(kWasmNoProcesses);
    const TempDir dir("velmo-autoplay-load");
    ASSERT_TRUE(dir.Made());
    // The shipped content, but for a gameplay scene with an unknown component.
    const fs::path content = dir.path / "content";
    const fs::path shipped = VELMO_CONTENT_DIR;
    fs::create_directories(content / "scenes");
    for (const char* folder : {"prefabs", "sounds", "strings", "fonts"})
        fs::create_directory_symlink(shipped / folder, content / folder);
    fs::create_symlink(shipped / "scenes/MainMenu.json", content / "scenes/MainMenu.json");
    std::ofstream(content / "scenes/GamePlay.json")
        << R"({"objects": [{"name": "House", "components": [{"type": "NoSuchPart"}]}]})";

    const VelmoRun r =
        RunVelmo("--headless --autoplay --level 1 --quiet --content " + content.string());
    const std::string& out = r.out;
    EXPECT_EQ(r.status, 1) << out;
    EXPECT_EQ(Count(out, "Scene 'GamePlay' was not loaded"), 1u) << out;
    EXPECT_EQ(Count(out, "unknown component type 'NoSuchPart'"), 1u) << out;
    EXPECT_NE(out.find("autoplay stopped: a scene could not be loaded"), std::string::npos) << out;
    EXPECT_NE(out.find("0 of 0 levels won"), std::string::npos) << out;
}

}  // namespace
