/*
 * Runs the game in a desktop window: it opens the window and its GL drawing, connects input, sound
 * and rumble to the engine, and loops over frames until something ends the run. PrepareEngine,
 * OpenWindow and Attach fill the members that Run works with, and Attach needs the ads and the
 * window from the other two. In a frame, scripted and real events pass through the same SDL queue,
 * then the engine's render hook draws. The picture stays pending until the next draw, or the end
 * of the run, swaps it.
 */
#include "platform/desktop/DesktopApp.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/adnetworks/AdOverlay.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Debug.h"
#include "platform/core/Reflection.h"
#include "platform/desktop/ControllerRumble.h"
#include "platform/desktop/DesktopClock.h"
#include "platform/desktop/DesktopInput.h"
#include "platform/desktop/DesktopWindow.h"
#include "platform/desktop/FrameLimiter.h"
#include "platform/desktop/KeyBindings.h"
#include "platform/desktop/SdlAudioMixer.h"
#include "platform/desktop/SystemFonts.h"
#include "platform/gl/GLRenderer.h"
#include "platform/gl/PngImage.h"
#include "platform/gl/StbTextRasterizer.h"
#include "platform/gl/UIRenderer.h"
#include "platform/input/Input.h"
#include "platform/render/FrameBuilder.h"
#include "platform/scene/Application.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Haptics.h"
#include "platform/scene/PlayerSettings.h"
#include "platform/ui/CanvasPainter.h"
#include "platform/ui/UIDrawList.h"

namespace {

// Marks the window events that a script pushed, so a fixed-step run can tell
// them from the display's own focus changes.
constexpr Sint32 kScriptedMark = 0x5C71;
// How long the loop keeps running after the focus went, so the pause screen shows.
constexpr double kRunOnAfterFocusLoss = 0.5;
// Without vsync and without a target from the game, this many frames a second.
constexpr int kDefaultFrameRate = 60;

// Seconds since the process started (the kernel's start time, 10 ms steps), or
// -1 where /proc cannot tell.
double ProcessAgeSeconds() {
    std::FILE* f = std::fopen("/proc/self/stat", "r");
    if (!f) return -1.0;
    char buffer[1024] = {};
    const size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
    std::fclose(f);
    // Field 22 (start time in clock ticks since boot) counts from after the ')' of the name.
    const char* p = std::strrchr(buffer, ')');
    if (!p || n == 0) return -1.0;
    unsigned long long start = 0;
    // The name in parentheses is field 2 and may hold spaces itself, hence the search for the last
    // ')'. Each space after it opens a field: the first makes 3, the twentieth 22.
    int field = 2;
    for (const char* c = p + 1; *c; ++c) {
        if (*c != ' ') continue;
        if (++field == 22) {
            start = std::strtoull(c + 1, nullptr, 10);
            break;
        }
    }
    // The kernel's start time includes time spent suspended, and so does CLOCK_BOOTTIME; a
    // monotonic clock would fall behind it. At 100 ticks a second, a start of 250000 is 2500 s, so
    // a clock at 2501.2 s gives an age of 1.2 s.
    timespec now{};
    if (start == 0 || clock_gettime(CLOCK_BOOTTIME, &now) != 0) return -1.0;
    const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9 -
           static_cast<double>(start) / ticks;
}

// Only the difference of two readings means anything; setting the system's time does not disturb
// it.
double SteadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

DesktopApp::DesktopApp(Engine& e, DesktopOptions o, DesktopClock* c)
    : engine(e), options(std::move(o)), clock(c), created(SteadySeconds()) {}

DesktopApp::~DesktopApp() {
    // The hook's lambda holds this and draws with the members reset below, so it goes first. The
    // engine's services keep raw pointers to the rumble and the mixer, so these are taken back
    // before their objects end.
    if (hook) engine.RemoveFrameHook(hook);
    if (Haptics* haptics = engine.FindService<Haptics>()) haptics->SetDevice(nullptr);
    // Goes before the input, whose controller list it refers to.
    rumble.reset();
    if (AudioSystem* audio = engine.FindService<AudioSystem>()) audio->SetMixer(nullptr);
    // GL objects go before the context.
    input.reset();
    ads.reset();
    // Users go before what they use: the UI renderer before the scene renderer whose textures it
    // shares, the draw list before its text rasterizer.
    ui.reset();
    uiList.reset();
    text.reset();
    renderer.reset();
    mixer.reset();
    window.reset();
}

void DesktopApp::PrepareEngine() {
    // The desktop game stops when the player leaves it, unless the game says otherwise.
    engine.App().runInBackground = false;
    engine.App().platform = RuntimePlatform::LinuxPlayer;
    // Made before there is a window; Attach hands it to the input, and Run gives it the screen
    // size before each engine frame.
    ads = std::make_unique<AdOverlay>(engine);
    if (!options.keepAdViewer) ads->TakeOverViewer();
}

bool DesktopApp::OpenWindow(std::string& error) {
    window = std::make_unique<DesktopWindow>();
    DesktopWindow::Options w;
    w.width = options.width;
    w.height = options.height;
    // Waiting for the display would hold an uncapped or fixed-step run to its refresh rate.
    w.vsync = !options.uncapped && !options.fixedStep;
    // Nothing below works without the window's GL context. After a failure, the members already
    // made stay until the destructor.
    if (!window->Open(w, error)) return false;
    frames = std::make_unique<FrameBuilder>();
    renderer = std::make_unique<GLRenderer>(engine.ContentDir());
    if (!renderer->Init(error)) return false;
    // The game's own font, from its content; the system's for what it lacks.
    auto font = std::make_unique<StbTextRasterizer>(
        engine.ContentDir() / StbTextRasterizer::kGameFont, SystemFontFor);
    if (!font->Ready()) {
        error = "the game's font " + font->Error();
        return false;
    }
    // Handed over only once it is ready; the draw list keeps the bare pointer, so text must not be
    // replaced while uiList lives.
    text = std::move(font);
    uiList = std::make_unique<UIDrawList>(text.get());
    ui = std::make_unique<UIRenderer>(renderer->Textures());
    if (!ui->Init(error)) return false;
    stats.glRenderer = window->RendererName();
    return true;
}

void DesktopApp::Attach() {
    input = std::make_unique<DesktopInput>(engine, *window, *ads);
    rumble = std::make_unique<ControllerRumble>(input->Controllers());
    engine.Service<Haptics>().SetDevice(rumble.get());
    FollowFullScreenSetting();
    mixer = std::make_unique<SdlAudioMixer>();
    std::string audioError;
    if (mixer->Open(audioError)) {
        engine.Service<AudioSystem>().SetMixer(mixer.get());
    } else {
        Debug::LogWarning(audioError + "; the game runs without sound");
        mixer.reset();
    }
    // Clock and sleep are passed in as functions. A wait of zero or less only yields the thread.
    limiter = std::make_unique<FrameLimiter>(SteadySeconds, [](double s) {
        if (s > 0.0)
            std::this_thread::sleep_for(std::chrono::duration<double>(s));
        else
            std::this_thread::yield();
    });
    // Drawing and capture share one hook so that the pixels are read after the draw and before the
    // swap, which leaves the back buffer undefined.
    hook = engine.AddFrameHook(FramePhase::Render, [this] {
        DrawFrame();
        CaptureIfDue();
    });
}

void DesktopApp::FollowFullScreenSetting() {
    if (options.fixedStep) return;
    const PlayerSettings& settings = engine.Service<PlayerSettings>();
    // Called after each engine frame, so the window is touched only when the version has moved.
    if (settings.Version() == fullScreenSettingSeen) return;
    fullScreenSettingSeen = settings.Version();
    window->SetFullscreen(settings.IsOn(PlayerSetting::FullScreen));
}

void DesktopApp::DrawFrame() {
    int w = 0, h = 0;
    window->DrawableSize(w, h);
    const RenderFrame& scene = frames->Build(engine, w, h);
    uiList->Begin(w, h);
    // No pointer for the UI while the mouse is captured for looking around, or while another
    // window has the focus.
    const bool pointer = !SDL_GetRelativeMouseMode() && focused;
    CanvasPainter::Paint(*uiList, input->MousePixels(), pointer);
    input->DrawTouchControls(*uiList);
    ads->Draw(*uiList);
    uiList->End();
    // The previous picture is swapped only here, once this frame's lists are built and just before
    // GL draws over the back buffer. So what frame 5 draws appears during frame 6.
    PresentPending();
    renderer->Draw(scene);
    ui->Draw(*uiList);
    framePending = true;
}

void DesktopApp::PresentPending() {
    // Without a new draw since the last swap there is nothing to show, so a repeated call does
    // nothing.
    if (!framePending) return;
    window->Swap();
    framePending = false;
    if (!presented) {
        presented = true;
        // The process age also counts the time before this object existed; where it is unknown,
        // the count starts at the constructor.
        const double age = ProcessAgeSeconds();
        stats.firstPresentSeconds = age >= 0.0 ? age : SteadySeconds() - created;
    }
}

void DesktopApp::CaptureIfDue() {
    // Run moves frame on only after engine.Frame() returns: for a run of 300 frames, the shot is
    // taken in the hook while frame is still 299. A negative limit never matches.
    if (options.screenshotPath.empty() || frame + 1 != options.frames) return;
    int w = 0, h = 0;
    window->DrawableSize(w, h);
    PngImage image;
    renderer->ReadPixels(w, h, image);
    std::string error;
    if (!image.Write(options.screenshotPath, error)) {
        Debug::LogError("screenshot " + error);
        screenshotFailed = true;
        return;
    }
    stats.screenshotWritten = true;
}

namespace {
SDL_Event ScriptedButton(Uint32 windowId, bool down, int x, int y) {
    SDL_Event b{};
    b.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    b.button.windowID = windowId;
    b.button.button = SDL_BUTTON_LEFT;
    b.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    b.button.clicks = 1;
    b.button.x = x;
    b.button.y = y;
    return b;
}

// Position and movement are separate arguments because a Look step moves without changing the
// position.
SDL_Event ScriptedMotion(Uint32 windowId, int x, int y, int dx, int dy) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = windowId;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    return e;
}
}  // namespace

SDL_Point DesktopApp::PointerPoints() const {
    const Vector2 p = input->MousePixels();
    // The input keeps drawable pixels while SDL mouse events carry window points: at a scale of 2,
    // pixel 640 is point 320.
    const float scale = window->PixelScale();
    return {static_cast<int>(p.x / scale), static_cast<int>(p.y / scale)};
}

// Steps must be sorted by frame, since the walk stops at the first later one. nextStep has already
// moved past a step when it is injected, which the insertion for a click relies on.
void DesktopApp::InjectScripted(long long f) {
    // A step may schedule another (a click's release), so each is taken by value.
    while (nextStep < options.inputs.size() && options.inputs[nextStep].frame <= f)
        InjectStep(InputStep(options.inputs[nextStep++]), f);
    for (auto it = pendingTouchUps.begin(); it != pendingTouchUps.end();) {
        if (it->first > f) {
            ++it;
            continue;
        }
        SDL_PushEvent(&it->second);
        it = pendingTouchUps.erase(it);
    }
}

void DesktopApp::InjectStep(const InputStep& s, long long f) {
    using Kind = InputStep::Kind;
    const Uint32 windowId = SDL_GetWindowID(window->Handle());
    // Script positions are in 1280 x 720 points, scaled to the window.
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window->Handle(), &ww, &wh);
    // In a 1920 x 1080 window, script position 640, 360 becomes 960, 540.
    const int x = static_cast<int>(std::lround(s.x * static_cast<float>(ww) / 1280.0f)),
              y = static_cast<int>(std::lround(s.y * static_cast<float>(wh) / 720.0f));
    // Injected events are only queued until PumpEvents, so this is the pointer before this frame's
    // script: a press meant for the target of a Move belongs in a later frame.
    const SDL_Point at = PointerPoints();
    SDL_Event e{};
    switch (s.kind) {
        case Kind::KeyDown:
        case Kind::KeyUp:
            e.type = s.kind == Kind::KeyDown ? SDL_KEYDOWN : SDL_KEYUP;
            e.key.windowID = windowId;
            e.key.state = s.kind == Kind::KeyDown ? SDL_PRESSED : SDL_RELEASED;
            e.key.keysym.scancode = ScancodeForKey(s.key);
            // Derived from the scancode through the current layout, so both fields name the same
            // key.
            e.key.keysym.sym = SDL_GetKeyFromScancode(e.key.keysym.scancode);
            break;
        case Kind::Move:
            e = ScriptedMotion(windowId, x, y, x - at.x, y - at.y);
            break;
        case Kind::Click: {
            SDL_Event move = ScriptedMotion(windowId, x, y, x - at.x, y - at.y);
            SDL_PushEvent(&move);
            // The press after the motion has landed; the release a frame later.
            e = ScriptedButton(windowId, true, x, y);
            InputStep up = s;
            up.kind = Kind::MouseUp;
            up.frame = f + 1;
            // The release goes right behind the click. As it is due at f + 1, it also holds back
            // the steps after it, even those of frame f, so nothing overtakes it.
            options.inputs.insert(options.inputs.begin() + static_cast<long>(nextStep), up);
            break;
        }
        case Kind::Look:
            // Here s.x and s.y are a movement, not a position, and are not scaled to the window.
            e = ScriptedMotion(windowId, at.x, at.y, static_cast<int>(std::lround(s.x)),
                               static_cast<int>(std::lround(s.y)));
            break;
        case Kind::MouseDown:
        case Kind::MouseUp:
            e = ScriptedButton(windowId, s.kind == Kind::MouseDown, at.x, at.y);
            break;
        case Kind::Tap: {
            e.type = SDL_FINGERDOWN;
            e.tfinger.touchId = 1;
            e.tfinger.fingerId = 1;
            // SDL gives finger positions as fractions of the window, so 640 becomes 0.5 whatever
            // its size. The lift copies the ids, which ties it to this touch.
            e.tfinger.x = s.x / 1280.0f;
            e.tfinger.y = s.y / 720.0f;
            e.tfinger.pressure = 1.0f;
            SDL_Event lift = e;
            lift.type = SDL_FINGERUP;
            pendingTouchUps.push_back({f + 1, lift});  // the finger lifts a frame later
            break;
        }
        case Kind::Blur:
        case Kind::Focus:
            e.type = SDL_WINDOWEVENT;
            e.window.windowID = windowId;
            e.window.event =
                s.kind == Kind::Blur ? SDL_WINDOWEVENT_FOCUS_LOST : SDL_WINDOWEVENT_FOCUS_GAINED;
            e.window.data1 = kScriptedMark;
            break;
    }
    SDL_PushEvent(&e);
}

void DesktopApp::SetFocused(bool value) {
    // A repeated report must not push the pause deadline further out.
    if (value == focused) return;
    focused = value;
    // The input hears of the loss even when the game runs on in the background; the game and the
    // deadline below do not.
    if (!focused) input->FocusLost();
    if (Application::RunInBackground()) return;
    Application::ReportWindowFocus(focused);
    // Focus lost at 100.0 s lets the loop idle from 100.5 s; -1 means no deadline.
    pauseIdleAt = focused ? -1.0 : SteadySeconds() + kRunOnAfterFocusLoss;
}

void DesktopApp::HandleWindowEvent(const SDL_WindowEvent& w, bool scripted) {
    switch (w.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            // A fixed-step run is a recording: only its script changes the focus.
            if (options.fixedStep && !scripted) return;
            SetFocused(w.event == SDL_WINDOWEVENT_FOCUS_GAINED);
            break;
        default:
            break;
    }
}

void DesktopApp::PumpEvents(bool& quit) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) {
            // The rest of the queue is still emptied; Run leaves the loop before starting another
            // frame.
            quit = true;
            continue;
        }
        if (e.type == SDL_WINDOWEVENT) {
            HandleWindowEvent(e.window, e.window.data1 == kScriptedMark);
            continue;
        }
        input->Handle(e);
    }
}

void DesktopApp::Idle(bool& quit) {
    // Nothing runs: wait for the focus, redrawing the last picture when the window needs it.
    const double start = SteadySeconds();
    while (!focused && !quit) {
        SDL_Event e;
        // A timeout only leads back to the loop's condition.
        if (!SDL_WaitEventTimeout(&e, 250)) continue;
        if (e.type == SDL_QUIT)
            quit = true;
        else if (e.type == SDL_WINDOWEVENT) {
            HandleWindowEvent(e.window, e.window.data1 == kScriptedMark);
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                // No later frame will swap this picture, so it is presented at once.
                DrawFrame();
                PresentPending();
            }
        } else {
            input->Handle(e);
        }
    }
    // Reports the whole stay, including one ended by quitting; the clock is optional.
    if (clock) clock->AddIdle(SteadySeconds() - start);
}

int DesktopApp::Run() {
    bool quit = false;
    double last = SteadySeconds();
    while (!quit) {
        const long long next = frame + 1;
        // Before the pump, so that scripted events reach the very frame they are written for.
        InjectScripted(next);
        PumpEvents(quit);
        if (quit) break;
        if (!focused && pauseIdleAt >= 0.0 && !options.fixedStep &&
            SteadySeconds() >= pauseIdleAt) {
            Idle(quit);
            // Otherwise the whole idle time would reach the input as the length of one frame.
            last = SteadySeconds();
            if (quit) break;
        }
        const double begin = SteadySeconds();
        input->BeginFrame(begin - last);
        last = begin;
        if (options.beforeFrame && !options.beforeFrame()) break;
        int w = 0, h = 0;
        window->DrawableSize(w, h);
        ads->SetScreen(w, h, window->PixelScale());
        engine.Frame();
        FollowFullScreenSetting();
        input->ApplyCursor(focused);
        frame = next;
        // Taken before the limiter, so pacing is left out, though a swap that waits for vsync
        // inside the draw still counts.
        frameMs.push_back((SteadySeconds() - begin) * 1000.0);
        if (options.frames >= 0 && frame >= options.frames) break;
        if (engine.App().quitRequested) break;
        if (!options.uncapped && (!options.fixedStep || options.paceFixedStep)) {
            const int target = Application::TargetFrameRate();
            // The game's own target wins. Without one, vsync already paces the swaps and the
            // limiter gets 0; with neither, it gets the default.
            limiter->SetTarget(target > 0 ? target
                                          : (window->VsyncActive() ? 0 : kDefaultFrameRate));
            limiter->Wait();
        }
    }
    PresentPending();  // the last frame drawn
    // The run is over (Exit, the window closed, the autopilot done): the window
    // goes now, not once the sound, the GL objects and the scenes are torn down.
    window->Hide();
    stats.frames = static_cast<uint64_t>(frame);
    if (frameMs.size() > 10) {
        // Leaves out the first ten frames, which startup work can slow. Of 110 frames 100 remain:
        // the median is sorted entry 50, the 95th percentile entry 95.
        std::vector<double> tail(frameMs.begin() + 10, frameMs.end());
        std::sort(tail.begin(), tail.end());
        stats.medianFrameMs = tail[tail.size() / 2];
        stats.p95FrameMs = tail[std::min(tail.size() - 1, tail.size() * 95 / 100)];
    }
    // A requested screenshot that was not written makes the run fail with 1. A failed write was
    // logged at capture, so only a run that ended early is reported here.
    if (!options.screenshotPath.empty() && !stats.screenshotWritten) {
        if (!screenshotFailed)
            Debug::LogError("no screenshot written: the run ended at frame " +
                            std::to_string(frame) + " before frame " +
                            std::to_string(options.frames));
        return 1;
    }
    return 0;
}
