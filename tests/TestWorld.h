#pragma once
// A headless engine for a test: a virtual clock (1/60 s per frame), recorded
// platform services, preferences and content in a fresh temporary folder (with
// the shipped string catalogues), and the log captured. Steps frames and
// clocks exactly.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/TempDir.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/headless/VirtualClock.h"
#include "platform/scene/Engine.h"

class TestWorld {
public:
    struct Options {
        bool realContent = false;  // load scenes from the shipped content folder
        double step = 1.0 / 60.0;
    };
    TestWorld();
    explicit TestWorld(Options options);
    ~TestWorld();

    Engine& engine() { return *eng; }
    HeadlessPlatform& platform() { return *plat; }
    VirtualClock& clock() { return *clk; }
    const std::filesystem::path& Dir() const { return folder.path; }
    std::filesystem::path PrefsPath() const { return folder.path / "prefs.json"; }

    void Frames(int count);
    // Runs frames until `seconds` of real time have passed since the call.
    void RunFor(double seconds);

    // Writes a fixture scene into the temporary content folder.
    void WriteScene(const std::string& name, std::string_view json);
    bool LoadScene(const std::string& name, std::vector<ContentError>* errors = nullptr);
    // The first object at `path` ("Canvas/Hud/Timer"), inactive ones included; null if none.
    SceneObject* FindPath(const std::string& path);

    const std::vector<std::string>& Log() const { return logLines; }
    bool LogContains(std::string_view text) const;
    void ClearLog() { logLines.clear(); }

    // Makes a fresh engine on the same folder, as a restart of the game would.
    void Restart();

private:
    void Boot();
    Options opts;
    TempDir folder{"velmo-test"};
    std::unique_ptr<Engine> eng;
    HeadlessPlatform* plat = nullptr;
    VirtualClock* clk = nullptr;
    std::vector<std::string> logLines;
    int sink = -1;
};
