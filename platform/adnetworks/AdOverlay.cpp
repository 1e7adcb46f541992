/*
 * Turns the simulation's visible adverts into pixel rectangles, and uses those same rectangles to
 * draw them, test clicks and reserve the strip that canvases avoid. Layout is worked out afresh on
 * every use from the simulation's views, so no placement is stored and a closed advert drops out
 * by itself. SetScreen has to run first and again on each resize, because it sets the size and the
 * dp scale that everything else multiplies by. Between calls the overlay remembers just those and
 * the close button being held.
 */
#include "platform/adnetworks/AdOverlay.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/adnetworks/AdNetworkSimulation.h"
#include "platform/adnetworks/FirstAdNetworkSdk.h"
#include "platform/core/Debug.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Canvas.h"

namespace {
const Color kTitle{1.0f, 1.0f, 1.0f, 1.0f};
const Color kBadge{1.0f, 0.78f, 0.1f, 1.0f};
// As dark as the pop-ups' own backdrops.
const Color kPopUpDim{0.12f, 0.09f, 0.16f, 0.65f};

std::string NetworkLabel(AdNetworkId n) {
    return n == AdNetworkId::First ? "first test network" : "second test network";
}
}  // namespace

AdOverlay::AdOverlay(Engine& e) : engine(e) {}

// Null while the engine has no simulation service. Layout, and so the drawing and click code built
// on it, then treats the screen as having no adverts.
AdNetworkSimulation* AdOverlay::Sim() const {
    return engine.FindService<AdNetworkSimulation>();
}

void AdOverlay::TakeOverViewer() {
    AdNetworkSimulation& sim = engine.Service<AdNetworkSimulation>();
    AdSimulationConfig config = sim.Config();
    // Configure restarts the random generator from its seed, so leaving early here keeps a
    // repeated call from replaying the sequence of loads and shows.
    if (!config.viewer.enabled) return;
    config.viewer.enabled = false;
    sim.Configure(config);
}

// The size and dp must be stored before KeepClearArea is called at the end, since it lays the
// banners out with them.
void AdOverlay::SetScreen(int w, int h, float pixelScale) {
    width = w;
    height = h;
    // Adverts are sized in dp; a 1280 x 720 drawable gets 1.5 pixels a dp.
    (void)pixelScale;  // the drawable size already counts a HiDPI display's pixels
    const AdDeviceScreen screen = AdDeviceScreen::ForWindow(w, h);
    dp = screen.scale;
    if (AdNetworkSimulation* sim = Sim()) sim->Screen() = screen;
    const UIDrawList::Rect k = KeepClearArea();
    Canvas::SetKeepClearArea({k.x, k.y, k.w, k.h});
}

// Starts from the standard banner's centred place at the bottom and grows it to the union with
// each visible bottom banner. The result always reaches down to the window's lower edge.
UIDrawList::Rect AdOverlay::KeepClearArea() const {
    const auto fw = static_cast<float>(width), fh = static_cast<float>(height);
    const FirstAdNetworkSdk::AdSize standard = FirstAdNetworkSdk::AdSize::Banner();
    // Capped at the window's width, so in a narrow window x0 stays at 0 instead of going negative.
    const float bw = std::min(fw, static_cast<float>(standard.width) * dp);
    float x0 = (fw - bw) * 0.5f, x1 = x0 + bw;
    float y0 = fh - static_cast<float>(standard.height) * dp;
    const AdNetworkSimulation* sim = Sim();
    for (const Placed& p : Layout(width, height)) {
        const AdView* v = sim ? sim->FindView(p.id) : nullptr;
        if (p.fullScreen || !v || v->format != AdFormat::Banner) continue;
        // The half pixel absorbs float rounding in y + h. In a 720 pixel window a banner ending at
        // 719.8 counts as a bottom one, while a top strip ending at 75 is skipped.
        if (p.box.y + p.box.h < fh - 0.5f) continue;  // not at the bottom
        x0 = std::min(x0, p.box.x);
        x1 = std::max(x1, p.box.x + p.box.w);
        y0 = std::min(y0, p.box.y);
    }
    return {x0, y0, x1 - x0, fh - y0};
}

// Places the visible adverts in drawing order, the last one on top. PointerDown walks the result
// backwards to find the topmost advert under the pointer, so the order matters to both.
std::vector<AdOverlay::Placed> AdOverlay::Layout(int w, int h) const {
    std::vector<Placed> out;
    const AdNetworkSimulation* sim = Sim();
    if (!sim) return out;
    const auto fw = static_cast<float>(w), fh = static_cast<float>(h);
    for (const AdView& v : sim->Views()) {
        if (!v.visible) continue;
        Placed p{v.id, {}, {}, false};
        if (v.format == AdFormat::Interstitial || v.format == AdFormat::Rewarded) {
            p.fullScreen = true;
            p.box = {0, 0, fw, fh};
            // A 44 dp square set 16 dp in from the top right corner. In a 1280 x 720 window at 1.5
            // pixels a dp it is 66 pixels wide, at x 1280 - 66 - 24 = 1190 and y 24.
            const float c = 44.0f * dp;
            p.close = {fw - c - 16.0f * dp, 16.0f * dp, c, c};
        } else {
            // A width of 0 means the full window, and a missing height falls back to 50 dp, so a
            // strip never has an empty box.
            const float bw = v.width > 0 ? static_cast<float>(v.width) * dp : fw;
            const float bh = static_cast<float>(v.height > 0 ? v.height : 50) * dp;
            // Bottom centre is the starting point; each case below changes just the coordinates in
            // which its anchor differs.
            float x = (fw - bw) * 0.5f, y = fh - bh;
            switch (v.anchor) {
                case AdAnchor::TopLeft:
                    x = 0;
                    y = 0;
                    break;
                case AdAnchor::TopCenter:
                    y = 0;
                    break;
                case AdAnchor::TopRight:
                    x = fw - bw;
                    y = 0;
                    break;
                case AdAnchor::Center:
                    y = (fh - bh) * 0.5f;
                    break;
                case AdAnchor::BottomLeft:
                    x = 0;
                    break;
                case AdAnchor::BottomCenter:
                    break;
                case AdAnchor::BottomRight:
                    x = fw - bw;
                    break;
            }
            p.box = {x, y, bw, bh};
        }
        out.push_back(p);
    }
    // Full-screen adverts go on top of banners.
    std::stable_sort(out.begin(), out.end(), [](const Placed& a, const Placed& b) {
        return !a.fullScreen && b.fullScreen;
    });
    return out;
}

bool AdOverlay::BlocksGame() const {
    const AdNetworkSimulation* sim = Sim();
    return sim && sim->FullScreen() && sim->FullScreen()->visible;
}

bool AdOverlay::Back() {
    AdNetworkSimulation* sim = Sim();
    if (!sim || !sim->FullScreen()) return false;
    // Forgets a close button still held by the pointer, so that its later release does nothing.
    pressedClose = 0;
    return sim->Back();
}

// A press on the close button merely arms it; PointerUp does the closing. The button is tested
// before the box because it lies inside it, and a full-screen box covers the window, so it takes
// every other press.
bool AdOverlay::PointerDown(Vector2 px) {
    const std::vector<Placed> placed = Layout(width, height);
    for (auto it = placed.rbegin(); it != placed.rend(); ++it) {
        if (it->close.w > 0 && it->close.Contains(px)) {
            pressedClose = it->id;
            return true;
        }
        // Behind a pop-up the banner is part of the dimmed screen beneath.
        if (!it->fullScreen && Canvas::PopUpOpen()) continue;
        if (it->box.Contains(px)) {
            Debug::Log("test advert " + std::to_string(it->id) +
                       " clicked (test adverts open nothing)");
            return true;
        }
    }
    return false;
}

// Closes the advert only if the release is still on the button that was pressed, so sliding off
// cancels. An id of 0 means nothing is held, as the simulation numbers adverts from 1.
void AdOverlay::PointerUp(Vector2 px) {
    if (!pressedClose) return;
    const int id = pressedClose;
    pressedClose = 0;
    // Laid out again, so an advert that left the screen during the press is not found and Close is
    // not called. The list is a copy, which Close cannot disturb while it is being walked.
    for (const Placed& p : Layout(width, height))
        if (p.id == id && p.close.Contains(px))
            if (AdNetworkSimulation* sim = Sim()) sim->Close(id);
}

void AdOverlay::Draw(UIDrawList& list) const {
    const AdNetworkSimulation* sim = Sim();
    if (!sim) return;
    // Boxes follow the list's size but dp and click tests follow SetScreen's, so the two sizes
    // must agree for clicks to land on what is drawn.
    for (const Placed& p : Layout(list.Width(), list.Height())) {
        const AdView* v = sim->FindView(p.id);
        if (!v) continue;
        if (p.fullScreen)
            DrawFullScreen(list, p, *v);
        else
            DrawBanner(list, p, *v);
    }
}

void AdOverlay::DrawBanner(UIDrawList& ui, const Placed& p, const AdView& v) const {
    const float u = dp;
    const UIDrawList::Rect& b = p.box;
    ui.Quad(b, {0.1f, 0.32f, 0.42f, 0.96f});
    ui.Frame(b, std::max(1.0f, u), {1, 1, 1, 0.5f});
    const float badge = 18.0f * u;
    ui.RoundedRect({b.x + 6 * u, b.y + 6 * u, badge * 1.6f, badge}, kBadge);
    ui.Text("Ad", {b.x + 6 * u, b.y + 6 * u, badge * 1.6f, badge}, 11.0f * u, {0.1f, 0.1f, 0.1f, 1},
            1);
    if (v.format == AdFormat::Banner) {
        // Two short lines beside the badge, so no word runs under it.
        const float left = 6 * u + badge * 1.6f + 6 * u;
        // The badge takes 6 + 28.8 + 6 = 40.8 dp on the left and 6 dp stay free on the right, so a
        // 320 dp strip leaves 273.2 dp for text.
        const UIDrawList::Rect text{b.x + left, b.y, b.w - left - 6 * u, b.h};
        ui.Text("TEST ADVERT", {text.x, text.y + text.h * 0.08f, text.w, text.h * 0.5f}, 15.0f * u,
                kTitle, 1);
        ui.Text("banner from the " + NetworkLabel(v.network),
                {text.x, text.y + text.h * 0.52f, text.w, text.h * 0.4f}, 11.0f * u,
                {1, 1, 1, 0.8f}, 1);
    } else {
        // The medium rectangle: the label and three coloured dots.
        ui.Text("TEST ADVERT", {b.x, b.y + b.h * 0.2f, b.w, b.h * 0.2f}, 22.0f * u, kTitle, 1);
        ui.Text("medium rectangle", {b.x, b.y + b.h * 0.42f, b.w, b.h * 0.14f}, 13.0f * u,
                {1, 1, 1, 0.8f}, 1);
        ui.Text(NetworkLabel(v.network), {b.x, b.y + b.h * 0.56f, b.w, b.h * 0.14f}, 13.0f * u,
                {1, 1, 1, 0.8f}, 1);
        // Centres fall at 30, 50 and 70 percent of the width; red rises from 0.4 to 1.0 as blue
        // drops from 0.9 to 0.3.
        for (int i = 0; i < 3; ++i)
            ui.Disc({b.x + b.w * (0.3f + 0.2f * static_cast<float>(i)), b.y + b.h * 0.84f},
                    9.0f * u,
                    {0.4f + 0.3f * static_cast<float>(i), 0.8f, 0.9f - 0.3f * static_cast<float>(i),
                     1});
    }
    // Drawn last so that it dims the text and badge too. PointerDown checks the same condition, so
    // a dimmed banner takes no clicks.
    if (Canvas::PopUpOpen()) ui.Quad(b, kPopUpDim);
}

void AdOverlay::DrawFullScreen(UIDrawList& ui, const Placed& p, const AdView& v) const {
    // A dark backdrop, a card, the label, and the close button.
    const float u = dp;
    const UIDrawList::Rect& b = p.box;
    const bool rewarded = v.format == AdFormat::Rewarded;
    ui.Quad(b, {0.04f, 0.05f, 0.09f, 0.97f});
    // Sized as shares of the window, with 18 percent left free on either side; it relies on the
    // full-screen box starting at 0, 0.
    const UIDrawList::Rect card{b.w * 0.18f, b.h * 0.16f, b.w * 0.64f, b.h * 0.62f};
    ui.RoundedRect(card, rewarded ? Color{0.38f, 0.2f, 0.55f, 1} : Color{0.1f, 0.38f, 0.5f, 1});
    ui.RoundedRect({card.x + 16 * u, card.y + 16 * u, 40 * u, 24 * u}, kBadge);
    ui.Text("Ad", {card.x + 16 * u, card.y + 16 * u, 40 * u, 24 * u}, 14 * u, {0.1f, 0.1f, 0.1f, 1},
            1);
    ui.Text("TEST ADVERT", {card.x, card.y + card.h * 0.14f, card.w, card.h * 0.2f}, 44 * u, kTitle,
            1);
    ui.Text(std::string(rewarded ? "Rewarded video" : "Interstitial") + " from the " +
                NetworkLabel(v.network),
            {card.x, card.y + card.h * 0.36f, card.w, card.h * 0.1f}, 17 * u, {1, 1, 1, 0.85f}, 1);
    ui.Text("Nothing is being sold: this stands in for a real advert.",
            {card.x, card.y + card.h * 0.47f, card.w, card.h * 0.1f}, 13 * u, {1, 1, 1, 0.7f}, 1);
    if (rewarded) DrawRewardProgress(ui, card, v);
    DrawCloseButton(ui, p, v);
}

// Uses Sim() without a null check, so it may be called only by way of Draw, which has already
// returned when there is no simulation.
void AdOverlay::DrawRewardProgress(UIDrawList& ui, const UIDrawList::Rect& card,
                                   const AdView& v) const {
    const float u = dp;
    const AdNetworkBehaviour& nb = Sim()->Config().Of(v.network);
    // The floor of 0.1 keeps the division below from dividing by zero when the video length is set
    // to 0.
    const double total = std::max(nb.videoSeconds, 0.1);
    const double left = std::max(0.0, v.secondsLeft);
    // With 7.5 of 30 seconds left this gives 1 - 0.25 = 0.75. A finished video is forced to a full
    // bar whatever the countdown holds.
    const float done =
        v.state == AdViewState::Finished ? 1.0f : static_cast<float>(1.0 - left / total);
    const UIDrawList::Rect bar{card.x + card.w * 0.1f, card.y + card.h * 0.68f, card.w * 0.8f,
                               14 * u};
    ui.RoundedRect(bar, {1, 1, 1, 0.2f});
    // Never narrower than it is high, so the rounded ends keep their shape at the start; clamping
    // keeps the fill inside the bar.
    ui.RoundedRect({bar.x, bar.y, std::max(bar.h, bar.w * Mathf::Clamp01(done)), bar.h}, kBadge);
    // Rounded up, so 7.5 seconds reads as 8 and the text shows 1 until the time has run out.
    const std::string line =
        v.state == AdViewState::Finished
            ? "Reward earned - close the advert to go back"
            : "Reward in " + std::to_string(static_cast<int>(std::ceil(left))) + " s";
    ui.Text(line, {card.x, card.y + card.h * 0.76f, card.w, card.h * 0.12f}, 20 * u, kTitle, 1);
}

void AdOverlay::DrawCloseButton(UIDrawList& ui, const Placed& p, const AdView& v) const {
    // A round button with a cross; a rewarded video in play says it skips.
    const float u = dp;
    const UIDrawList::Rect& c = p.close;
    // Stays set until the release, so the button keeps its darker look even if the pointer slides
    // off it.
    const bool held = pressedClose == p.id;
    ui.Disc({c.x + c.w * 0.5f, c.y + c.h * 0.5f}, c.w * 0.5f,
            held ? Color{0.75f, 0.75f, 0.8f, 1} : Color{1, 1, 1, 0.95f});
    ui.Text("X", c, 22 * u, {0.1f, 0.1f, 0.15f, 1}, 1);
    // The words end 10 dp left of the button and lie outside its rectangle, so a press on them
    // does not skip the video.
    if (v.format == AdFormat::Rewarded && v.state != AdViewState::Finished)
        ui.Text("skip (no reward)", {c.x - 150 * u, c.y, 140 * u, c.h}, 13 * u, {1, 1, 1, 0.8f}, 2);
}
