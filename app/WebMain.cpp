// velmo in a browser page: waits for the stored progress to come in from
// IndexedDB, boots the engine on the packaged content, and hands the frames
// to the page. The page (platform/web/index.html) shows what went wrong when
// the game cannot start.

#include <emscripten/emscripten.h>

#include <memory>
#include <string>

#include "app/WebTestProbe.h"
#include "platform/core/Debug.h"
#include "platform/core/PreferenceStore.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Haptics.h"
#include "platform/web/WebApp.h"
#include "platform/web/WebClock.h"
#include "platform/web/WebPlatform.h"
#include "platform/web/WebStorage.h"

namespace {

struct Game {
    WebPlatform* platform = nullptr;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<WebApp> app;
    WebTestProbe probe;
};
std::unique_ptr<Game> game;

// JavaScript inside: not for clang-format.
// clang-format off
EM_JS(void, ShowFailure, (const char* text), {
    if (Module.velmoFail) Module.velmoFail(UTF8ToString(text));
});
// clang-format on

// Builds the game once the stored files are in; false (the page told) when it cannot start.
bool StartGame() {
    Debug::AddStderrSink(LogLevel::Info);  // the browser's console
    auto prefs = std::make_unique<PreferenceStore>();
    WebStorage::OpenStore(*prefs, [](const std::string& line) { Debug::LogWarning(line); });
    prefs->SetOnWritten([] { WebStorage::SyncOut(); });
    auto platform = std::make_unique<WebPlatform>();
    auto clock = std::make_unique<WebClock>();
    WebClock& clockRef = *clock;
    game = std::make_unique<Game>();
    game->platform = platform.get();
    Engine::Config config;
    config.clock = std::move(clock);
    config.services = std::move(platform);
    config.prefs = std::move(prefs);
    config.contentDir = "/content";
    game->engine = std::make_unique<Engine>(std::move(config));
    Engine& engine = *game->engine;
    engine.App().canQuit = false;  // the player leaves by closing the page
    engine.Service<Haptics>().SetDevice(game->platform);
    game->app = std::make_unique<WebApp>(engine, clockRef);
    std::string error;
    if (!game->app->Open(error)) {
        ShowFailure(("The game cannot start: " + error + ".").c_str());
        return false;
    }
    if (!engine.LoadSceneNow("MainMenu")) {
        ShowFailure("The game's content has errors (see the browser's console).");
        return false;
    }
    return true;
}

void Step() {
    if (!game) {
        if (!WebStorage::Ready()) return;
        if (!StartGame()) {
            game.reset();
            emscripten_cancel_main_loop();
        }
        return;
    }
    game->app->Frame();
    game->engine->Prefs().Flush();
    if (game->engine->App().quitRequested) emscripten_cancel_main_loop();
}

}  // namespace

// For the page's own tests (app/WebTestProbe.h).
extern "C" EMSCRIPTEN_KEEPALIVE const char* velmo_probe() {
    static std::string text;
    text = game && game->app ? game->probe.Describe(*game->engine, *game->app) : "{}";
    return text.c_str();
}

int main() {
    WebStorage::Mount();
    emscripten_set_main_loop(Step, 0, false);
    return 0;
}
