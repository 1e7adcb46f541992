#pragma once
// The simulated networks' adverts over the game, laid out on the window and
// drawn into the UI draw list, and the player's clicks on them: a banner
// strip, a medium rectangle, a full-screen interstitial with a close button,
// and a rewarded video with its countdown and a close button. Every advert
// says plainly that it is a test advert. While a full-screen advert is up it
// takes every click and key away from the game.
//
// The game's canvases keep clear of the banner's strip, which the overlay
// names to them each frame. While a pop-up is up over another screen the
// banner is dimmed with the screen beneath and a click on it goes to the
// pop-up's backdrop.

#include <vector>

#include "platform/core/Math.h"
#include "platform/ui/ScreenOverlay.h"
#include "platform/ui/UIDrawList.h"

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
    UIDrawList::Rect KeepClearArea() const;
    // Every advert on show, over what the list holds, in its window.
    void Draw(UIDrawList& list) const;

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
        UIDrawList::Rect box;
        UIDrawList::Rect close;  // zero size: none
        bool fullScreen;
    };
    AdNetworkSimulation* Sim() const;
    std::vector<Placed> Layout(int width, int height) const;
    void DrawBanner(UIDrawList& list, const Placed& p, const AdView& v) const;
    void DrawFullScreen(UIDrawList& list, const Placed& p, const AdView& v) const;
    void DrawRewardProgress(UIDrawList& list, const UIDrawList::Rect& card, const AdView& v) const;
    void DrawCloseButton(UIDrawList& list, const Placed& p, const AdView& v) const;

    Engine& engine;
    int width = 1280, height = 720;
    float dp = 1.5f;       // pixels per density-independent pixel
    int pressedClose = 0;  // the advert whose close button is held
};
