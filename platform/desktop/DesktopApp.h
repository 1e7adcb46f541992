#pragma once
// The windowed game: the window, the loop and everything the back end draws,
// plays and feeds. Each turn of the loop: SDL events (and scripted ones) into
// the input, one engine frame (whose Render phase draws the scene, the UI,
// the touch controls and the adverts), present, then the frame limiter.
//
// The player's full-screen setting is taken up at start and whenever it
// changes; the vibration setting's feedback rumbles the game controllers.
//
// Focus: with "run in background" off, losing the window's focus sends
// OnApplicationFocus(false) and OnApplicationPause(true) to the scene (the
// HUD pauses the level and shows its pause screen), the loop runs half a
// second more so the pause screen is seen, then idles until the focus comes
// back; idle time does not count as real time for the game.

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/input/InputScript.h"

class Engine;
class DesktopClock;
class DesktopWindow;
class FrameBuilder;
class GLRenderer;
class UIRenderer;
class UIDrawList;
class TextRasterizer;
class DesktopInput;
class AdOverlay;
class SdlAudioMixer;
class FrameLimiter;
class ControllerRumble;

struct DesktopOptions {
    int width = 1280;
    int height = 720;
    std::string screenshotPath;  // written at frame `frames`, then the run ends
    long long frames = -1;       // end after this many frames; -1: until the game quits
    std::vector<InputStep> inputs;
    bool uncapped = false;   // no vsync and no frame limiter (benchmarks)
    bool fixedStep = false;  // the engine's clock is virtual: frame N is always the same picture
    bool paceFixedStep = false;  // a fixed-step run shown at the target frame rate (to be watched)
    bool keepAdViewer = false;   // the simulated viewer closes adverts, not the player (autoplay)
    // Called between the window's input and each engine frame, to feed more
    // input (the autopilot); returning false ends the run.
    std::function<bool()> beforeFrame;
};

struct DesktopRunStats {
    uint64_t frames = 0;
    double firstPresentSeconds = 0.0;  // from the process's start to the first presented frame
    double medianFrameMs =
        0.0;  // work per frame (limiter waits excluded), after the first 10 frames
    double p95FrameMs = 0.0;
    std::string glRenderer;
    bool screenshotWritten = false;
};

class DesktopApp {
public:
    // `clock` is the engine's clock when it is a DesktopClock (null for a virtual one).
    DesktopApp(Engine& engine, DesktopOptions options, DesktopClock* clock);
    ~DesktopApp();
    DesktopApp(const DesktopApp&) = delete;
    DesktopApp& operator=(const DesktopApp&) = delete;

    // Opening takes three steps so that the first scene can load on another
    // thread while the window and GL start, which take about as long:
    //   PrepareEngine()  what the scene's components read of the platform;
    //   OpenWindow()     the window, GL and the renderers, touching nothing of
    //                    the engine (false with a one-line `error` when the game
    //                    cannot show);
    //   Attach()         once no scene is loading: input, the audio (a missing
    //                    device only silences the game) and the frame hook.
    void PrepareEngine();
    bool OpenWindow(std::string& error);
    void Attach();
    // Runs until the game quits, the window closes or `frames` have run.
    // Returns the exit status: 0, or 1 when a screenshot could not be written.
    int Run();
    const DesktopRunStats& Stats() const { return stats; }

private:
    // Works out the frame and its UI, shows the one before, then draws this
    // one: the software rasteriser finishes the last frame while the CPU
    // prepares the next, instead of each waiting for the other.
    void DrawFrame();
    // Shows the frame drawn last, if it has not been shown.
    void PresentPending();
    void PumpEvents(bool& quit);
    void InjectScripted(long long frame);
    void InjectStep(const InputStep& step, long long frame);
    // The pointer's place in window points, as SDL reports mouse positions.
    SDL_Point PointerPoints() const;
    void HandleWindowEvent(const SDL_WindowEvent& w, bool scripted);
    void SetFocused(bool focused);
    void Idle(bool& quit);
    void CaptureIfDue();
    // The window takes up the player's full-screen setting when it changes (not in a
    // recording, whose picture keeps the size it was started with).
    void FollowFullScreenSetting();

    Engine& engine;
    DesktopOptions options;
    DesktopClock* clock;
    std::unique_ptr<DesktopWindow> window;
    std::unique_ptr<FrameBuilder> frames;
    std::unique_ptr<GLRenderer> renderer;
    std::unique_ptr<TextRasterizer> text;
    std::unique_ptr<UIDrawList> uiList;
    std::unique_ptr<UIRenderer> ui;
    std::unique_ptr<AdOverlay> ads;
    std::unique_ptr<DesktopInput> input;
    std::unique_ptr<SdlAudioMixer> mixer;
    std::unique_ptr<FrameLimiter> limiter;
    std::unique_ptr<ControllerRumble> rumble;
    uint64_t fullScreenSettingSeen = ~uint64_t{0};
    int hook = 0;
    size_t nextStep = 0;
    bool focused = true;
    double pauseIdleAt = -1.0;  // wall second when a lost focus turns into idling
    long long frame = 0;
    bool screenshotFailed = false;
    bool framePending = false;  // drawn, not yet shown
    bool presented = false;     // some frame has been shown
    double created = 0.0;
    DesktopRunStats stats;
    std::vector<double> frameMs;
    std::vector<std::pair<long long, SDL_Event>> pendingTouchUps;
};
