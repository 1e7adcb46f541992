#pragma once
// The game in a browser page: the page drives the frames
// (emscripten_set_main_loop on requestAnimationFrame); each one sizes the
// WebGL2 canvas to its CSS size times the device pixel ratio, runs one engine
// frame whose Render phase draws the scene, the UI, the touch stick and the
// adverts, and the browser presents it. A lost WebGL context is made again
// with its textures when the browser gives it back; a hidden page pauses
// the level as a lost focus does on the desktop, its progress is copied to
// IndexedDB, and its hidden time is not real time for the game. Each frame
// the page's safe-area insets reach the game (Application::SafeArea) and the
// page hears whether a level is being played (it keeps the screen awake).

#include <emscripten/html5.h>

#include <cstdint>
#include <memory>
#include <string>

class Engine;
class WebClock;
class FrameBuilder;
class GLRenderer;
class UIDrawList;
class UIRenderer;
class AdOverlay;
class WebInput;
class OpenAlMixer;
class StbTextRasterizer;

class WebApp {
public:
    WebApp(Engine& engine, WebClock& clock);
    ~WebApp();
    WebApp(const WebApp&) = delete;
    WebApp& operator=(const WebApp&) = delete;

    // The canvas's GL context and the renderers; false with `error` when the
    // browser has no WebGL2. Audio missing only silences the game.
    bool Open(std::string& error);
    // One frame of the page's animation loop.
    void Frame();
    float PixelRatio() const { return ratio; }
    // A full-screen advert covers the game (for the page's own tests).
    bool AdvertShown() const;

private:
    bool OpenGraphics(std::string& error);
    void DrawFrame();
    void SizeCanvas();
    void SetVisible(bool visible);
    void ReadSafeArea();
    void TellWhetherPlaying();
    static EM_BOOL OnContextLost(int type, const void* reserved, void* self);
    static EM_BOOL OnContextRestored(int type, const void* reserved, void* self);
    static EM_BOOL OnVisibility(int type, const EmscriptenVisibilityChangeEvent* e, void* self);

    Engine& engine;
    WebClock& clock;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
    std::unique_ptr<StbTextRasterizer> text;
    std::unique_ptr<FrameBuilder> frames;
    std::unique_ptr<UIDrawList> uiList;
    std::unique_ptr<GLRenderer> renderer;
    std::unique_ptr<UIRenderer> ui;
    std::unique_ptr<AdOverlay> ads;
    std::unique_ptr<WebInput> input;
    std::unique_ptr<OpenAlMixer> mixer;
    int hook = 0;
    int width = 1, height = 1;
    float ratio = 1;
    bool contextLost = false;
    bool visible = true;
    double hiddenAt = 0;
    bool menuShown = false;
    bool playing = false;
    uint64_t levelReportedAt = 0;  // the scene load whose first level frame was reported
};
