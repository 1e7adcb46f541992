#include "platform/web/WebApp.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>

#include "platform/adnetworks/AdOverlay.h"
#include "platform/adnetworks/AdNetworkSimulation.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Debug.h"
#include "platform/gl/GLRenderer.h"
#include "platform/gl/StbTextRasterizer.h"
#include "platform/gl/UIRenderer.h"
#include "platform/render/FrameBuilder.h"
#include "platform/input/Input.h"
#include "platform/scene/Application.h"
#include "platform/scene/Engine.h"
#include "platform/ui/CanvasPainter.h"
#include "platform/ui/UIDrawList.h"
#include "platform/web/OpenAlMixer.h"
#include "platform/web/WebClock.h"
#include "platform/web/WebInput.h"
#include "platform/web/WebStorage.h"

namespace {
// JavaScript inside: not for clang-format.
// clang-format off
constexpr const char* kCanvas = "#canvas";
// A phone's 3x screen would cost nine times the pixels of its CSS size for a
// picture the eye cannot tell from 2x.
constexpr double kMaxPixelRatio = 2.0;

// Tells the page (its loading screen, the tests) that the menu is on the screen.
EM_JS(void, ReportFirstMenuFrame, (), {
    Module.velmoFirstMenuFrame = performance.now();
    if (Module.velmoOnFirstFrame) Module.velmoOnFirstFrame();
});
// The safe area's insets as the page reads them from CSS, in CSS pixels: top, right, bottom, left.
EM_JS(void, ReadSafeArea, (double* out), {
    var s = Module.velmoSafeArea ? Module.velmoSafeArea() : null;
    var v = s ? [s.top, s.right, s.bottom, s.left] : [0, 0, 0, 0];
    for (var i = 0; i < 4; ++i) HEAPF64[(out >> 3) + i] = +v[i] || 0;
});
// A level is being played, or no longer: the page keeps the screen awake meanwhile.
EM_JS(void, TellPlaying, (int playing), {
    if (Module.velmoPlaying) Module.velmoPlaying(!!playing);
});

// Tells the page (the benchmark) when the first frame of each level scene was drawn.
EM_JS(void, ReportLevelFrame, (), {
    Module.velmoLevelFrames = Module.velmoLevelFrames || [];
    Module.velmoLevelFrames.push(performance.now());
});
// clang-format on
}  // namespace

WebApp::WebApp(Engine& e, WebClock& c) : engine(e), clock(c) {}

WebApp::~WebApp() {
    // The hook captures this object and the audio system was handed a bare pointer to the mixer,
    // so both are detached before anything is destroyed. The renderers go before the GL context
    // they were made in.
    if (hook) engine.RemoveFrameHook(hook);
    if (AudioSystem* audio = engine.FindService<AudioSystem>()) audio->SetMixer(nullptr);
    input.reset();
    ui.reset();
    renderer.reset();
    mixer.reset();
    if (context) emscripten_webgl_destroy_context(context);
}

bool WebApp::OpenGraphics(std::string& error) {
    ui.reset();
    renderer.reset();
    if (context) emscripten_webgl_destroy_context(context);
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.alpha = EM_FALSE;
    attributes.antialias = EM_TRUE;
    attributes.depth = EM_TRUE;
    attributes.powerPreference = EM_WEBGL_POWER_PREFERENCE_DEFAULT;
    context = emscripten_webgl_create_context(kCanvas, &attributes);
    if (context <= 0) {
        context = 0;
        error = "this browser has no WebGL2";
        return false;
    }
    emscripten_webgl_make_context_current(context);
    renderer = std::make_unique<GLRenderer>(engine.ContentDir());
    if (!renderer->Init(error)) return false;
    ui = std::make_unique<UIRenderer>(renderer->Textures());
    // The text images went with the old context.
    uiList->ForgetTexts();
    return ui->Init(error);
}

bool WebApp::Open(std::string& error) {
    engine.App().runInBackground = false;
    ads = std::make_unique<AdOverlay>(engine);
    ads->TakeOverViewer();
    // The packed cut of the game's font has every character the content uses.
    auto font =
        std::make_unique<StbTextRasterizer>(engine.ContentDir() / StbTextRasterizer::kGameFont);
    if (!font->Ready()) {
        error = "the game's font " + font->Error();
        return false;
    }
    text = std::move(font);
    frames = std::make_unique<FrameBuilder>();
    uiList = std::make_unique<UIDrawList>(text.get());
    SizeCanvas();
    if (!OpenGraphics(error)) return false;
    emscripten_set_webglcontextlost_callback(kCanvas, this, EM_TRUE, OnContextLost);
    emscripten_set_webglcontextrestored_callback(kCanvas, this, EM_TRUE, OnContextRestored);
    emscripten_set_visibilitychange_callback(this, EM_TRUE, OnVisibility);
    input = std::make_unique<WebInput>(engine, *ads);
    mixer = std::make_unique<OpenAlMixer>();
    std::string audioError;
    if (mixer->Open(audioError)) {
        engine.Service<AudioSystem>().SetMixer(mixer.get());
    } else {
        Debug::LogWarning(audioError + "; the game runs without sound");
        mixer.reset();
    }
    hook = engine.AddFrameHook(FramePhase::Render, [this] { DrawFrame(); });
    return true;
}

bool WebApp::AdvertShown() const {
    return ads && ads->BlocksGame();
}

void WebApp::SizeCanvas() {
    double cssWidth = 0, cssHeight = 0;
    emscripten_get_element_css_size(kCanvas, &cssWidth, &cssHeight);
    const double r = std::clamp(emscripten_get_device_pixel_ratio(), 1.0, kMaxPixelRatio);
    // A 390 x 844 CSS canvas on a 3x screen is held to 2x and gets 780 x 1688 pixels. A canvas
    // with no CSS size still gets one pixel each way.
    const int w = std::max(1, static_cast<int>(std::lround(cssWidth * r)));
    const int h = std::max(1, static_cast<int>(std::lround(cssHeight * r)));
    ratio = static_cast<float>(r);
    // Setting a canvas's size clears it even when the numbers are unchanged, so this is skipped
    // unless they differ. The ratio is stored above because it can change alone.
    if (w == width && h == height) return;
    width = w;
    height = h;
    emscripten_set_canvas_element_size(kCanvas, w, h);
}

void WebApp::DrawFrame() {
    if (contextLost || !renderer) return;
    const RenderFrame& scene = frames->Build(engine, width, height);
    uiList->Begin(width, height);
    CanvasPainter::Paint(*uiList, input->PointerPixels(), input->PointerShown());
    input->DrawTouchControls(*uiList);
    ads->Draw(*uiList);
    uiList->End();
    renderer->Draw(scene);
    ui->Draw(*uiList);
}

void WebApp::ReadSafeArea() {
    double css[4] = {0, 0, 0, 0};
    ::ReadSafeArea(css);
    SafeAreaInsets& safe = engine.App().safeArea;
    safe.top = static_cast<float>(css[0]) * ratio;
    safe.right = static_cast<float>(css[1]) * ratio;
    safe.bottom = static_cast<float>(css[2]) * ratio;
    safe.left = static_cast<float>(css[3]) * ratio;
    // The first network's SDK sizes its banners to the safe area's width.
    if (auto* sim = engine.FindService<AdNetworkSimulation>())
        sim->Screen().safeAreaWidth =
            std::max(1.0f, static_cast<float>(width) - safe.left - safe.right);
}

void WebApp::TellWhetherPlaying() {
    // A level played with nothing over it: the HUD holds the pointer exactly then.
    const Input* in = engine.FindService<Input>();
    const bool now = engine.ActiveSceneName() == "GamePlay" && in &&
                     in->Cursor().lockState == CursorLockMode::Locked && !ads->BlocksGame();
    if (now == playing) return;
    playing = now;
    TellPlaying(playing ? 1 : 0);
}

void WebApp::Frame() {
    SizeCanvas();
    input->SetCanvas(width, height, ratio);
    ads->SetScreen(width, height, ratio);
    ReadSafeArea();
    input->PollGamepads();
    engine.Frame();
    input->ApplyCursor();
    TellWhetherPlaying();
    if (!menuShown && engine.ActiveSceneName() == "MainMenu" && !contextLost) {
        menuShown = true;
        ReportFirstMenuFrame();
    }
    if (levelReportedAt != engine.SceneLoadCount() && engine.ActiveSceneName() == "GamePlay" &&
        !contextLost) {
        levelReportedAt = engine.SceneLoadCount();
        ReportLevelFrame();
    }
}

void WebApp::SetVisible(bool value) {
    // A repeated hidden event would otherwise move hiddenAt forward and lose part of the hidden
    // time.
    if (value == visible) return;
    visible = value;
    if (!visible) {
        hiddenAt = clock.Now();
        input->FocusLost();
        WebStorage::SyncOut();
    } else {
        // The page got no frames while hidden: none of that is the game's time.
        clock.AddHidden(std::max(0.0, clock.Now() - hiddenAt));
    }
    Application::ReportWindowFocus(visible);
}

EM_BOOL WebApp::OnContextLost(int, const void*, void* self) {
    static_cast<WebApp*>(self)->contextLost = true;
    return EM_TRUE;  // ask the browser to give it back
}

EM_BOOL WebApp::OnContextRestored(int, const void*, void* self) {
    auto& app = *static_cast<WebApp*>(self);
    std::string error;
    // On failure contextLost stays true, so DrawFrame never touches the half-built renderers.
    if (!app.OpenGraphics(error)) {
        Debug::LogError("the WebGL context came back unusable: " + error);
        return EM_TRUE;
    }
    app.contextLost = false;
    return EM_TRUE;
}

EM_BOOL WebApp::OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* self) {
    static_cast<WebApp*>(self)->SetVisible(!e->hidden);
    return EM_TRUE;
}
