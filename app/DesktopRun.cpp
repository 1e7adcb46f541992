#include "app/DesktopRun.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

#include "app/GameApp.h"
#include "app/RunStats.h"
#include "app/ScratchStore.h"
#include "app/autoplay/Autoplay.h"
#include "platform/desktop/DesktopApp.h"
#include "platform/desktop/DesktopClock.h"
#include "platform/desktop/SystemPlatform.h"
#include "platform/headless/VirtualClock.h"
#include "platform/scene/Engine.h"

namespace {
// A screenshot without --frames shows the scene one second in, when fades have settled.
constexpr long long kDefaultScreenshotFrame = 60;
// How long the autopilot's last screen stays in the window after its run.
constexpr double kAutoplayLingerSeconds = 2.5;

// What the window is asked for; 2 (the exit status) for a bad --inputs script, else 0.
int WindowOptions(const LaunchOptions& options, DesktopOptions& d) {
    d.width = options.windowWidth;
    d.height = options.windowHeight;
    d.uncapped = options.uncapped;
    d.frames = options.frames;
    d.screenshotPath = options.screenshotPath;
    if (options.autoplay) {
        d.fixedStep = true;
        d.paceFixedStep = true;
        d.keepAdViewer = true;
    }
    if (!d.screenshotPath.empty()) {
        d.fixedStep = true;
        d.paceFixedStep = false;
        if (d.frames < 0) d.frames = kDefaultScreenshotFrame;
        if (d.frames == 0) d.frames = 1;
    }
    if (options.inputScript.empty()) return 0;
    std::string error;
    if (InputScript::Parse(options.inputScript, d.inputs, error)) return 0;
    std::fprintf(stderr, "velmo: bad value for --inputs: %s\n", error.c_str());
    return 2;
}

// A fixed-step run (a screenshot, the autopilot) on the virtual clock, so frame N
// is always the same picture; else the real clock, also handed out as `real`.
std::unique_ptr<Clock> ClockFor(const DesktopOptions& d, double step, DesktopClock*& real) {
    real = nullptr;
    if (d.fixedStep) return std::make_unique<VirtualClock>(step);
    auto clock = std::make_unique<DesktopClock>();
    real = clock.get();
    return clock;
}

// Opens the window while the first scene loads: neither waits for the other.
// The exit status: 0 when both are ready.
int OpenWhileLoading(DesktopApp& app, Engine& engine, const std::string& scene) {
    bool loaded = false;
    std::thread loader([&] { loaded = engine.LoadSceneNow(scene); });
    std::string error;
    const bool opened = app.OpenWindow(error);
    loader.join();
    if (!opened) {
        std::fprintf(stderr, "velmo: cannot open the game window: %s\n", error.c_str());
        return 1;
    }
    app.Attach();
    if (!loaded) {
        std::fprintf(stderr, "velmo: cannot start: scene '%s' has errors (see above)\n",
                     scene.c_str());
        return 1;
    }
    return 0;
}

void PrintStats(const RunStats& runStats, const Engine& engine, const DesktopRunStats& s) {
    std::printf("%s\n",
                runStats.Line(engine.Time().frameCount, engine.Time().unscaledTime).c_str());
    std::printf(
        "velmo: first frame presented %.1f ms after start, frame work median %.2f ms, p95 %.2f "
        "ms (%s)\n",
        s.firstPresentSeconds * 1000.0, s.medianFrameMs, s.p95FrameMs, s.glRenderer.c_str());
}
}  // namespace

int RunDesktop(const LaunchOptions& given) {
    const RunStats runStats;
    LaunchOptions options = given;
    // The autopilot in the window: the same virtual steps as headless, shown
    // at the target frame rate.
    // The autopilot and a screenshot play on a fresh store unless --prefs names one.
    std::optional<ScratchStore> store;
    if (options.autoplay || !options.screenshotPath.empty()) {
        store.emplace(options, options.autoplay ? "autoplay" : "screenshot");
        if (!store->Ready()) return 1;
    }
    if (options.autoplay) options.scene = "MainMenu";
    DesktopOptions d;
    if (const int status = WindowOptions(options, d); status != 0) return status;
    DesktopClock* desktopClock = nullptr;
    std::unique_ptr<Clock> clock = ClockFor(d, options.step, desktopClock);
    auto engine = MakeEngine(options, std::move(clock), std::make_unique<SystemPlatform>());
    const std::filesystem::path scene = engine->ScenePath(options.scene);
    if (!std::filesystem::exists(scene)) {
        std::fprintf(stderr, "velmo: cannot start: no scene '%s' (%s does not exist)\n",
                     options.scene.c_str(), scene.string().c_str());
        return 1;
    }
    std::optional<Autoplay> pilot;
    if (options.autoplay) {
        pilot.emplace(
            Autoplay::ForLevel(*engine, options.level, options.pace, options.trial, stdout));
        // A screenshot frame after the autopilot's end is still waited for;
        // without one the last screen (the level won) stands a moment before
        // the window closes, as it would for a player.
        const bool shot = !d.screenshotPath.empty();
        const auto lingerFrames = static_cast<long long>(kAutoplayLingerSeconds / options.step);
        d.beforeFrame = [&pilot, shot, lingerFrames, linger = -1LL]() mutable {
            if (linger < 0) {
                if (pilot->BeforeFrame()) return true;
                linger = lingerFrames;
            }
            return shot || linger-- > 0;
        };
    }
    DesktopApp app(*engine, d, desktopClock);
    app.PrepareEngine();
    if (const int status = OpenWhileLoading(app, *engine, options.scene); status != 0)
        return status;
    if (const std::string why = options.autoplay ? LevelChoiceError(options) : ""; !why.empty()) {
        std::fprintf(stderr, "velmo: %s\n", why.c_str());
        return 2;
    }
    int status = app.Run();
    // A screenshot run ends at its frame, whatever the autopilot had reached.
    if (pilot && d.screenshotPath.empty()) status = std::max(status, pilot->Report());
    if (options.stats) PrintStats(runStats, *engine, app.Stats());
    return status;
}
