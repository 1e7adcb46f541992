#pragma once
// Draws the simulated networks' adverts over the game and lets the player
// click them: a banner strip, a medium rectangle, a full-screen interstitial
// with a close button, and a rewarded video with its countdown and a close
// button. Every advert says plainly that it is a test advert. While a
// full-screen advert is up it takes every click and key away from the game.
//
// The game's canvases keep clear of the banner's strip, which the overlay
// names to them each frame. While a pop-up is up over another screen the
// banner is dimmed with the screen beneath and a click on it goes to the
// pop-up's backdrop.

#include <vector>

#include "platform/core/Math.h"
#include "platform/gl/ScreenOverlay.h"
#include "platform/gl/UIRenderer.h"

class Engine;
class AdNetworkSimulation;
struct AdView;

class AdOverlay final : public ScreenOverlay {
public:
    explicit AdOverlay(Engine& engine);

    // Turns the simulated viewer off: closing adverts is the player's job here.
    void TakeOverViewer();
    // Keeps the adverts' screen in step with the window, and tells the
    // canvases which strip to keep clear.
    void SetScreen(int width, int height, float pixelScale);
    // The window pixels the game keeps clear: the standard banner's place at
    // the bottom (held before one shows, so nothing moves when it arrives)
    // and any banner shown at the bottom.
    UIRenderer::Rect KeepClearArea() const;
    void Draw(UIRenderer& ui, int width, int height);

    // Pointer in pixels (y down); true when an advert took the press.
    bool PointerDown(Vector2 px) override;
    void PointerUp(Vector2 px) override;
    bool BlocksGame() const override;
    // Esc (a phone's Back): closes the full-screen advert, as its close button
    // would; true when it took the key.
    bool Back();

private:
    struct Placed {
        int id;
        UIRenderer::Rect box;
        UIRenderer::Rect close;  // zero size: none
        bool fullScreen;
    };
    AdNetworkSimulation* Sim() const;
    std::vector<Placed> Layout(int width, int height) const;

    Engine& engine;
    int width = 1280, height = 720;
    float dp = 1.5f;       // pixels per density-independent pixel
    int pressedClose = 0;  // the advert whose close button is held
};
