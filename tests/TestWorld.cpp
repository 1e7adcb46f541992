/*
 * Builds an engine on a virtual clock inside a temporary folder and steps it for a test. The
 * constructor prepares the folder and the log sink once, then Boot() makes the engine; Restart()
 * drops that engine and calls Boot() again, so preferences written to the folder carry over. The
 * clock and platform pointers are borrowed from objects handed to the engine, and each Boot()
 * replaces them.
 */
#include "TestWorld.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "platform/core/Debug.h"
#include "platform/core/PreferenceStore.h"

TestWorld::TestWorld() : TestWorld(Options{}) {}

TestWorld::TestWorld(Options options) : opts(options) {
    if (!folder.Made()) std::abort();
    std::filesystem::create_directories(folder.path / "content" / "scenes");
    // The game's string catalogues belong to any content: fixture scenes and
    // the game's code read their texts as the shipped game does.
    std::error_code ec;
    std::filesystem::copy(std::filesystem::path(VELMO_CONTENT_DIR) / "strings",
                          folder.path / "content" / "strings", ec);
    if (ec) std::abort();
    // Added before Boot(), so lines logged while the engine is built are caught too. The sink
    // holds `this` and must go before the object does.
    sink = Debug::AddSink([this](LogLevel, std::string_view line) { logLines.emplace_back(line); });
    Boot();
}

TestWorld::~TestWorld() {
    // The engine goes first, so its last log lines still find the sink and logLines alive.
    eng.reset();
    Debug::RemoveSink(sink);
}

void TestWorld::Boot() {
    auto clock = std::make_unique<VirtualClock>(opts.step);
    auto platform = std::make_unique<HeadlessPlatform>();
    // The raw pointers are taken before the moves below empty the owners.
    clk = clock.get();
    plat = platform.get();
    auto prefs = std::make_unique<PreferenceStore>();
    prefs->Open(PrefsPath(), [this](const std::string& line) { logLines.push_back(line); });
    Engine::Config config;
    config.clock = std::move(clock);
    config.services = std::move(platform);
    config.prefs = std::move(prefs);
    config.contentDir =
        opts.realContent ? std::filesystem::path(VELMO_CONTENT_DIR) : folder.path / "content";
    eng = std::make_unique<Engine>(std::move(config));
}

void TestWorld::Restart() {
    // The old engine is gone before the new one opens the same preferences file. References from
    // clock() and platform() do not survive this.
    eng.reset();
    Boot();
}

void TestWorld::Frames(int count) {
    for (int i = 0; i < count; ++i) eng->Frame();
}

void TestWorld::RunFor(double seconds) {
    // The small slack absorbs rounding: sixty steps of 1/60 may sum to just under 1, which would
    // otherwise run a 61st frame.
    const double until = clk->Now() + seconds - 1e-9;
    while (clk->Now() < until) eng->Frame();
}

void TestWorld::WriteScene(const std::string& name, std::string_view json) {
    std::ofstream out(folder.path / "content" / "scenes" / (name + ".json"), std::ios::binary);
    out << json;
}

SceneObject* TestWorld::FindPath(const std::string& path) {
    SceneObject* found = nullptr;
    engine().ForEachObject([&](SceneObject& o) {
        // The walk goes on after a match, so `!found` keeps the first one.
        if (!found && o.Path() == path) found = &o;
    });
    return found;
}

bool TestWorld::LoadScene(const std::string& name, std::vector<ContentError>* errors) {
    if (errors) return eng->LoadSceneNow(name, errors);
    // A test that does not look at the errors still gets them in its failure output.
    std::vector<ContentError> found;
    const bool loaded = eng->LoadSceneNow(name, &found);
    for (const ContentError& e : found) std::fprintf(stderr, "%s\n", e.ToString().c_str());
    return loaded;
}

bool TestWorld::LogContains(std::string_view text) const {
    for (const std::string& l : logLines)
        if (l.find(text) != std::string::npos) return true;
    return false;
}
