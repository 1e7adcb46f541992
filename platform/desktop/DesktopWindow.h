#pragma once
// The game's window: SDL2 with an OpenGL 3.3 core context (functions through
// libepoxy), resizable, HiDPI-aware (the drawable size, not the window size,
// gives the viewport), desktop-fullscreen on demand.

#include <SDL.h>

#include <string>

class DesktopWindow {
public:
    struct Options {
        std::string title = "Velmo";
        int width = 1280;
        int height = 720;
        bool vsync = true;
    };

    DesktopWindow() = default;
    ~DesktopWindow();
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    // Initialises SDL's video (and the subsystems the game uses) and opens the
    // window; on failure `error` says what failed.
    bool Open(const Options& options, std::string& error);
    void Swap();
    void SetFullscreen(bool on);
    // Off the screen at once (the run is over): what is torn down after it is not seen.
    void Hide();
    bool IsFullscreen() const;
    // Drawable size in pixels (twice the window size on a 2x display).
    void DrawableSize(int& width, int& height) const;
    // Drawable pixels per window point (mouse coordinates come in points).
    float PixelScale() const;
    bool VsyncActive() const { return vsyncActive; }
    SDL_Window* Handle() const { return window; }
    std::string RendererName() const;

private:
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool vsyncActive = false;
    bool sdlStarted = false;
};
