/*
 * Settles where preferences and content come from, builds an engine from the answers and drives it
 * without a window, frame by frame or under the autopilot. PrepareLaunch has to come first, since
 * MakeEngine relies on the content folder it stores in the options. RunHeadless then either loads
 * one scene and steps it, or hands over to RunAutoplay, which plays one or more paces through
 * RunAutoplayAt. Both ways get their engine from MakeHeadlessEngine, a wrapper around MakeEngine.
 * The log sinks belong to the process, so engines made one after another share them.
 */
#include "app/GameApp.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/RunStats.h"
#include "app/ScratchStore.h"
#include "app/autoplay/Autoplay.h"
#include "platform/adnetworks/AdNetworkSimulation.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Debug.h"
#include "platform/core/PreferenceStore.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/headless/VirtualClock.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/StringTable.h"
#include "progress/Velmo_LevelsManager.h"

std::filesystem::path ResolvePrefsPath(const LaunchOptions& options) {
    if (!options.prefsPath.empty()) return options.prefsPath;
    // A variable that is set but empty counts as unset.
    if (const char* env = std::getenv("VELMO_PREFS"); env && *env) return env;
    return PreferenceStore::DefaultPath();
}

ContentLookup ResolveContentDir(const LaunchOptions& options) {
    std::filesystem::path named = options.contentDir;
    if (const char* env = std::getenv("VELMO_CONTENT"); named.empty() && env && *env) named = env;
#ifdef VELMO_SOURCE_CONTENT
    // The Node build runs only from its build folder, under Node's own binary.
    if (named.empty()) named = VELMO_SOURCE_CONTENT;
#endif
    // A named folder is returned unchecked and without an error; the binary's location is
    // consulted only when nothing was named.
    return named.empty() ? FindContentDir({}, RunningBinary()) : ContentLookup{named, ""};
}

std::optional<int> PrepareLaunch(const std::vector<std::string>& args, bool hasWindow,
                                 LaunchOptions& options) {
    const ParseResult parsed = ParseCommandLine(args, hasWindow);
    // A value means the run is over and is its exit status; the caller's options are then still
    // untouched.
    if (const std::optional<int> code = AnswerWithoutStarting(parsed)) return code;
    options = parsed.options;
    const ContentLookup content = ResolveContentDir(options);
    if (!content.error.empty()) {
        std::fprintf(stderr, "velmo: %s\n", content.error.c_str());
        return 1;
    }
    // Stored as if --content had given it, so a later ResolveContentDir returns this folder
    // without looking at the environment or the binary again.
    options.contentDir = content.dir.string();
    return std::nullopt;
}

namespace {

// --ads, then $VELMO_ADS; false (and why) when the environment's value is bad.
bool ResolveAdSimulation(const LaunchOptions& options, AdSimulationConfig& out,
                         std::string& error) {
    if (!options.adsSettings.empty())
        return AdSimulationConfig::Parse(options.adsSettings, out, error);
    const char* env = std::getenv("VELMO_ADS");
    // Unset or empty is a success that leaves the caller's defaults in place.
    if (!env || !*env) return true;
    if (AdSimulationConfig::Parse(env, out, error)) return true;
    error = "bad value '" + std::string(env) + "' in $VELMO_ADS: " + error;
    return false;
}

}  // namespace

std::unique_ptr<Engine> MakeEngine(const LaunchOptions& options, std::unique_ptr<Clock> clock,
                                   std::unique_ptr<PlatformServices> services) {
    // Static because a run over several paces makes several engines, and a second sink would print
    // each line twice. The first call's quiet setting therefore holds for the whole process.
    static int stderrSink = -1;
    if (stderrSink < 0)
        stderrSink = Debug::AddStderrSink(options.quiet ? LogLevel::Warning : LogLevel::Info);

    // The log goes beside the store, in the folder the store itself writes in, and nowhere
    // when the store writes nowhere (--prefs /dev/null): what the store says on opening waits
    // until that is known, then goes to the log file too.
    struct HeldLines {
        bool holding = true;
        std::vector<std::string> lines;
    };
    // Shared ownership, because the callback keeps its own reference and can still be called after
    // this function has returned.
    auto held = std::make_shared<HeldLines>();
    auto prefs = std::make_unique<PreferenceStore>();
    prefs->Open(ResolvePrefsPath(options), [held](const std::string& line) {
        if (held->holding)
            held->lines.push_back(line);
        else
            Debug::LogWarning(line);
    });
    // Also one per process: the log stays beside the first store that has a folder, even when
    // later engines open other stores.
    static int fileSink = -1;
    if (const std::filesystem::path folder = prefs->Folder(); fileSink < 0 && !folder.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        fileSink = Debug::AddFileSink((folder / "velmo.log").string());
    }
    // Cleared only now that both sinks have had their chance to open. The held lines follow in
    // their original order, and later ones go straight to the log.
    held->holding = false;
    for (const std::string& line : held->lines) Debug::LogWarning(line);

    Engine::Config config;
    config.clock = std::move(clock);
    config.services = std::move(services);
    config.prefs = std::move(prefs);
    // Only the folder is taken and a lookup error is dropped here, which is why PrepareLaunch must
    // have reported it before.
    config.contentDir = ResolveContentDir(options).dir;
    auto engine = std::make_unique<Engine>(std::move(config));
    // The store identifier goes into links, so only the characters such an id has.
    if (const char* id = std::getenv("VELMO_BUNDLE_ID"); id && *id) {
        const std::string value = id;
        // One character outside the set rejects the whole value: com.example.game passes, while
        // a/b fails at the slash and the engine keeps the identifier it had.
        if (value.find_first_not_of(
                "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._-") ==
            std::string::npos)
            engine->App().bundleIdentifier = value;
        else
            Debug::LogError("VELMO_BUNDLE_ID: expected letters, digits, '.', '_' or '-'; keeping " +
                            engine->App().bundleIdentifier);
    }
    AdSimulationConfig ads;
    std::string adsError;
    // A headless run has already ended with status 2 on a bad value; a windowed run gets this far,
    // and there it is logged without stopping the game.
    if (!ResolveAdSimulation(options, ads, adsError))
        Debug::LogError(adsError + "; the ad networks run with their defaults");
    else if (!options.adsSettings.empty() || std::getenv("VELMO_ADS"))
        engine->Service<AdNetworkSimulation>().Configure(ads);
    return engine;
}

// A headless engine: no mixer asks for samples, so synthesised clips are
// only checked at load and rendered if something reads them.
static std::unique_ptr<Engine> MakeHeadlessEngine(const LaunchOptions& options,
                                                  VirtualClock** clockOut = nullptr) {
    auto clock = std::make_unique<VirtualClock>(options.step);
    // Taken before the clock is moved into the engine, which then owns it, so the pointer must not
    // be used after the engine is gone.
    if (clockOut) *clockOut = clock.get();
    auto engine = MakeEngine(options, std::move(clock), std::make_unique<HeadlessPlatform>());
    engine->Service<AudioSystem>().SetRenderOnFirstUse(true);
    return engine;
}

// The autopilot from the menu scene. It plays on a fresh preference store of
// its own unless one is named, so a player's progress is never touched.
static int RunAutoplayAt(const LaunchOptions& given, const RunStats& stats,
                         std::vector<LevelResult>* results) {
    LaunchOptions options = given;
    // Declared before the engine, so it is destroyed after it and the store outlasts its user.
    const ScratchStore store(options, "autoplay");
    if (!store.Ready()) return 1;
    VirtualClock* clock = nullptr;
    auto engine = MakeHeadlessEngine(options, &clock);
    store.Relax(engine->Prefs());
    // The menu scene loads first; the level scene and its prefabs are parsed meanwhile.
    SceneLoader::ReadAhead(engine->ContentDir());
    // Stays 1 when the menu scene does not load; results and statistics are still handed out in
    // that case.
    int status = 1;
    Autoplay pilot =
        Autoplay::ForLevel(*engine, options.level, options.pace, options.trial, stdout);
    pilot.FastForwardWith(clock);
    if (engine->LoadSceneNow("MainMenu")) {
        // Possible only after the load, because the number of levels comes from the loaded scene.
        // Returning here skips the results and the statistics.
        if (const std::string why = LevelChoiceError(options); !why.empty()) {
            std::fprintf(stderr, "velmo: %s\n", why.c_str());
            return 2;
        }
        while (pilot.BeforeFrame()) engine->Frame();
        status = pilot.Report();
    }
    if (results) *results = pilot.Results();
    if (options.stats)
        std::printf("%s\n",
                    stats.Line(engine->Time().frameCount, engine->Time().unscaledTime).c_str());
    return status;
}

// Several paces play in turn, each on a fresh store of its own, and are then set side by side.
static int RunAutoplay(const LaunchOptions& options, const RunStats& stats) {
    // The order here is both the playing order and the order of the comparison.
    std::vector<AutoplayPace> paces;
    if (options.pace == AutoplayPace::Both)
        paces = {AutoplayPace::Regular, AutoplayPace::Human};
    else if (options.pace == AutoplayPace::All)
        paces = {AutoplayPace::Regular, AutoplayPace::Human, AutoplayPace::Newcomer};
    else
        return RunAutoplayAt(options, stats, nullptr);
    if (!options.prefsPath.empty()) {
        std::fprintf(stderr,
                     "velmo: --pace %s plays each pace on a fresh store; it cannot be used "
                     "with --prefs\n",
                     options.pace == AutoplayPace::Both ? "both" : "all");
        return 2;
    }
    std::vector<std::vector<LevelResult>> runs;
    int status = 0;
    for (AutoplayPace pace : paces) {
        LaunchOptions one = options;
        one.pace = pace;
        // Added before the run, so a pace that fails early still keeps its place, with an empty
        // list, in the comparison.
        runs.emplace_back();
        const int result = RunAutoplayAt(one, stats, &runs.back());
        // A usage error would be the same for the remaining paces, so it ends the run without a
        // comparison. A failed pace does not: results 0, 1, 0 play to the end and give status 1.
        if (result == 2) return result;
        status = std::max(status, result);
    }
    Autoplay::PrintComparison(stdout, runs);
    return status;
}

std::string LevelChoiceError(const LaunchOptions& options) {
    // Zero or less passes unchecked; only a positive level is compared with the content.
    if (options.level <= 0) return "";
    const Velmo_LevelsManager* levels = Velmo_LevelsManager::Instance.Get();
    // No levels manager counts as no levels, so a positive choice is then refused with "none" as
    // the range. With 40 levels, 40 passes and 41 is answered with "expected 1 to 40".
    const int count = levels ? levels->easyLevels.Count() : 0;
    if (options.level <= count) return "";
    const std::string range = count > 0 ? "expected 1 to " + std::to_string(count) : "none";
    return "bad value '" + std::to_string(options.level) + "' for --level: this content has " +
           std::to_string(count) + " levels (" + range + ")";
}

int RunHeadless(const LaunchOptions& given) {
    const LaunchOptions& options = given;
    const RunStats stats;
    AdSimulationConfig ads;
    // Parsed here just to refuse a bad value before anything starts; the result is discarded and
    // MakeEngine parses the setting again for the engine.
    if (std::string adsError; !ResolveAdSimulation(options, ads, adsError)) {
        std::fprintf(stderr, "velmo: %s\n", adsError.c_str());
        return 2;
    }
    if (options.autoplay) return RunAutoplay(options, stats);
    LaunchOptions run = given;
    const ScratchStore store(run, "headless");
    if (!store.Ready()) return 1;
    auto engine = MakeHeadlessEngine(run);
    store.Relax(engine->Prefs());
    if (!engine->LoadSceneNow(options.scene)) return 1;
    // A negative count runs until the game asks to quit; zero loads the scene and plays no frame.
    for (long long f = 0; options.frames < 0 || f < options.frames; ++f) {
        engine->Frame();
        // Tested after the frame, so the one in which quitting was requested is still completed.
        // Quitting early counts as success.
        if (engine->App().quitRequested) break;
    }
    if (options.stats)
        std::printf("%s\n",
                    stats.Line(engine->Time().frameCount, engine->Time().unscaledTime).c_str());
    return 0;
}
