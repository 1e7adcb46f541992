// The shipped screens laid out as rectangles at every window size and shape
// the game runs at, from a small landscape window to 4K and portrait phones,
// with the standard banner at the bottom: in each screen state no element
// overlaps another, every text fits its rectangle, and nothing the player
// reads or presses lies under the banner.
//
// Text is measured with a conservative width per character (the bold sans
// face the windowed back ends draw with is narrower than this), so a pass
// here leaves room to spare on screen.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "TestWorld.h"
#include "gameplay/Velmo_GameManager.h"
#include "platform/adnetworks/AdNetworkSimulation.h"
#include "platform/adnetworks/FirstAdNetworkSdk.h"
#include "platform/scene/PlayerSettings.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/StringTable.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/UISlider.h"
#include "platform/ui/UIText.h"
#include "services/GameSettings.h"
#include "tasks/Velmo_LevelHandler.h"
#include "ui/VelmoScreen_Controls.h"
#include "ui/VelmoScreen_Shop.h"
#include "ui/Velmo_Captions.h"
#include "ui/Velmo_GUIManager.h"

namespace {

using Box = UIRect::Box;

// A window the game is shown in: its size in CSS pixels (points), the device pixel ratio,
// the safe area's insets in CSS pixels, and whether the player must be able to read every
// text and hit every control there at the sizes a phone needs (a window too small for
// that still gets a layout in which nothing overlaps), and whether it is a phone held
// sideways, where only the screens laid out for it yet are held to those sizes.
struct WindowSize {
    int width, height;
    float ratio = 1.0f;
    Canvas::Insets insets{};
    bool sized = false;
    bool sideways = false;
    int PixelsWide() const { return static_cast<int>(std::lround(width * ratio)); }
    int PixelsHigh() const { return static_cast<int>(std::lround(height * ratio)); }
    bool Portrait() const { return height > width; }
};

// A phone's notch (or its island) and home indicator, upright and turned.
constexpr Canvas::Insets kNotchUpright{0, 47, 0, 34};
constexpr Canvas::Insets kNotchTurned{47, 0, 47, 21};

const WindowSize kSizes[] = {
    {640, 360},
    {800, 600},
    {1024, 768},
    {1200, 380},
    {1280, 720, 1, {}, true},
    {1366, 768, 1, {}, true},
    {1600, 900},
    {1920, 1080, 1, {}, true},
    {2560, 1080},
    {2560, 1440},
    {3840, 2160},
    {400, 300},
    // A phone held sideways gets the landscape layout, which is the desktop's, at 0.54 CSS px
    // to the reference pixel: the gameplay screens' texts and buttons are sized for it; the
    // menus' are not yet (nothing overlaps and all keeps inside the safe area there).
    {844, 390, 3, {}, false, true},
    {844, 390, 3, kNotchTurned, false, true},
    {720, 1280, 1, {}, true},
    {390, 844, 3, {}, true},
    {390, 844, 3, kNotchUpright, true},
    {400, 700, 1, {}, true},
    {360, 780, 3, {}, true},
    {1080, 2340, 1, {}, true},
    {768, 1024, 2, {}, true},
};

// What a player needs on a phone, in CSS pixels.
constexpr float kMinTextCss = 14.0f;
constexpr float kMinTargetCss = 44.0f;
constexpr float kMinGapCss = 8.0f;  // between two controls
// A pop-up's panel in portrait takes at least this share of the width.
constexpr float kMinPanelShare = 0.85f;
// The text sizes the player can choose, in percent.
const int kTextSizes[] = {100, 125, 150};

std::string Name(WindowSize s) {
    std::string name = std::to_string(s.width) + "x" + std::to_string(s.height);
    if (s.ratio != 1.0f) name += "@" + std::to_string(static_cast<int>(s.ratio)) + "x";
    if (s.insets.left + s.insets.top + s.insets.right + s.insets.bottom > 0.0f) name += " notched";
    return name;
}

// The standard banner where the advert overlay puts it: bottom centre, in
// window pixels.
Box BannerPixels(WindowSize s) {
    const AdDeviceScreen screen = AdDeviceScreen::ForWindow(s.PixelsWide(), s.PixelsHigh());
    const FirstAdNetworkSdk::AdSize size = FirstAdNetworkSdk::AdSize::Banner();
    const auto width = static_cast<float>(s.PixelsWide());
    const auto height = static_cast<float>(s.PixelsHigh());
    const float w = std::min(width, static_cast<float>(size.width) * screen.scale);
    const float h = static_cast<float>(size.height) * screen.scale;
    return {(width - w) * 0.5f, height - h, w, h};
}

// Where a thumb on the touch stick rests, in window pixels: the stick's ring at rest (as
// the touch router draws it: a radius of 12 % of the shorter side, at 14 % across and 76 %
// down) and half a radius more for the thumb around it.
Box ThumbZonePixels(WindowSize s) {
    const auto w = static_cast<float>(s.PixelsWide());
    const auto h = static_cast<float>(s.PixelsHigh());
    const float r = std::min(w, h) * 0.12f * 1.5f;
    return {w * 0.14f - r, h * 0.76f - r, 2 * r, 2 * r};
}

bool Overlap(const Box& a, const Box& b) {
    // Touching edges are not an overlap; half a reference pixel of rounding is forgiven.
    constexpr float e = 0.5f;
    return a.x + e < b.x + b.width && b.x + e < a.x + a.width && a.y + e < b.y + b.height &&
           b.y + e < a.y + a.height;
}

std::string Describe(const Box& b) {
    std::ostringstream out;
    out << "(" << b.x << ", " << b.y << " " << b.width << "x" << b.height << ")";
    return out.str();
}

// Width in em of one character of the bold face, rounded up per class.
float CharEm(char32_t c) {
    if (c == ' ') return 0.36f;
    if (c == 'M' || c == 'W' || c == 'm' || c == 'w') return 1.12f;
    if (c == '.' || c == ',' || c == ':' || c == ';' || c == '!' || c == '\'' || c == 'i' ||
        c == 'l' || c == '|')
        return 0.44f;
    if (c >= 'A' && c <= 'Z') return 0.80f;
    if (c >= 'a' && c <= 'z') return 0.66f;
    if (c >= '0' && c <= '9') return 0.72f;
    if (c < 0x80) return 0.75f;
    return 1.05f;  // symbols and arrows
}

std::vector<char32_t> Decode(const std::string& s) {
    std::vector<char32_t> out;
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t c = n == 1 ? b : b & (0x7F >> n);
        for (int k = 1; k < n && i + k < s.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(c);
        i += n;
    }
    return out;
}

float LineWidth(const std::vector<char32_t>& chars, float fontSize) {
    float em = 0;
    for (char32_t c : chars) em += CharEm(c);
    return em * fontSize;
}

constexpr float kLineHeight = 1.17f;  // the face's ascent plus descent, in em

// The text's lines as the drawing breaks them: on one line when it fits,
// else broken at spaces to the rectangle's width. Returns the widest line's
// width and the block's height; a word wider than the box alone is its own
// line (and then does not fit).
Vector2 TextBlock(const std::string& text, float fontSize, float boxWidth) {
    const std::vector<char32_t> all = Decode(text);
    // A lone symbol (a star, a coin) is drawn as an icon: what must fit is
    // its glyph, not the line's spacing above and below it.
    if (all.size() == 1 && all[0] >= 0x80) return {0.9f * fontSize, fontSize};
    if (LineWidth(all, fontSize) <= boxWidth && text.find('\n') == std::string::npos)
        return {LineWidth(all, fontSize), kLineHeight * fontSize};
    float widest = 0;
    int lines = 0;
    std::vector<char32_t> line, word;
    auto flushLine = [&] {
        widest = std::max(widest, LineWidth(line, fontSize));
        ++lines;
        line.clear();
    };
    auto addWord = [&] {
        if (word.empty()) return;
        std::vector<char32_t> joined = line;
        if (!joined.empty()) joined.push_back(' ');
        joined.insert(joined.end(), word.begin(), word.end());
        if (!line.empty() && LineWidth(joined, fontSize) > boxWidth) {
            flushLine();
            line = word;
        } else {
            line = joined;
        }
        word.clear();
    };
    for (char32_t c : all) {
        if (c == ' ') {
            addWord();
        } else if (c == '\n') {
            addWord();
            flushLine();
        } else {
            word.push_back(c);
        }
    }
    addWord();
    if (!line.empty()) flushLine();
    return {widest, static_cast<float>(lines) * kLineHeight * fontSize};
}

// Where the glyphs of a text land inside its rectangle (centred vertically,
// aligned horizontally), in canvas pixels.
Box InkBox(const UIText& t, const Box& r) {
    const Canvas* canvas = t.GetComponent<UIRect>()->GetCanvas();
    const Vector2 block = TextBlock(
        t.text, canvas ? t.DrawnFontSize(*canvas) : static_cast<float>(t.fontSize), r.width);
    float x = r.x;
    if (t.alignment == TextAlignment::Center) x = r.x + (r.width - block.x) * 0.5f;
    if (t.alignment == TextAlignment::Right) x = r.x + r.width - block.x;
    return {x, r.y + (r.height - block.y) * 0.5f, block.x, block.y};
}

bool IsAncestor(const SceneObject& a, const SceneObject& b) {
    for (const SceneObject* o = b.Parent(); o; o = o->Parent())
        if (o == &a) return true;
    return false;
}

bool InsideControl(const SceneObject& o) {
    for (const SceneObject* p = &o; p; p = p->Parent())
        if (p->GetComponent<UIButton>() || p->GetComponent<UISlider>()) return true;
    return false;
}

// What one screen state shows, found on the active canvases.
struct Shown {
    struct Item {
        const UIRect* rect;
        std::string path;
        Box box;
    };
    std::vector<Item> placed;    // drawn and not a backdrop: keeps clear of the banner
    std::vector<Item> controls;  // buttons and sliders
    std::vector<Item> texts;     // texts outside controls, as their ink
    struct Sized {
        const UIText* text;
        std::string path;
        float referencePixels;  // its size on its canvas
        Box ink;
    };
    std::vector<Sized> sizes;  // every text shown, in controls too
    std::vector<std::string> faults;
};

bool Drawn(const UIRect& r) {
    const UIImage* image = r.GetComponent<UIImage>();
    const UIText* text = r.GetComponent<UIText>();
    return (image && image->Enabled() && image->color.a > 0.01f) ||
           (text && text->Enabled() && !text->text.empty() && text->color.a > 0.01f);
}

// What is on the active canvases under `root` (a path prefix; empty: all).
Shown Collect(const std::string& root = "") {
    Shown s;
    for (Canvas* canvas : Canvas::ActiveCanvases()) {
        const Vector2 size = canvas->Size();
        for (UIRect* r : canvas->DrawOrder()) {
            if (!Drawn(*r) && !r->GetComponent<UIButton>()) continue;
            const Box b = r->CanvasRect();
            const std::string path = r->Owner().Path();
            if (path.rfind(root, 0) != 0) continue;
            // A band across the whole canvas (a backdrop, a dim, a floor) is
            // scenery the banner may sit on.
            const bool band = b.width >= size.x - 1.0f || b.height >= size.y - 1.0f;
            if (b.width <= 0.0f || b.height <= 0.0f) continue;
            if (!band) s.placed.push_back({r, path, b});
            if (r->GetComponent<UIButton>() || r->GetComponent<UISlider>())
                s.controls.push_back({r, path, b});
            if (const UIText* t = r->GetComponent<UIText>(); t && !t->text.empty()) {
                const float fontSize = t->DrawnFontSize(*canvas);
                const Vector2 block = TextBlock(t->text, fontSize, b.width);
                if (block.x > b.width + 0.5f || block.y > b.height + 0.5f)
                    s.faults.push_back("text '" + t->text + "' of " + path + " needs " +
                                       std::to_string(static_cast<int>(block.x)) + "x" +
                                       std::to_string(static_cast<int>(block.y)) + " in " +
                                       Describe(b));
                if (!InsideControl(r->Owner())) s.texts.push_back({r, path, InkBox(*t, b)});
                if (Drawn(*r)) s.sizes.push_back({t, path, fontSize, InkBox(*t, b)});
            }
        }
    }
    return s;
}

// The banner's window pixels in the reference pixels of `canvas`.
Box ToCanvas(const Box& px, const Canvas& canvas) {
    const float s = canvas.ScaleFactor();
    return {px.x / s, px.y / s, px.width / s, px.height / s};
}

void CheckShown(const Shown& s, const Box& bannerPixels, std::vector<std::string>& faults) {
    faults.insert(faults.end(), s.faults.begin(), s.faults.end());
    for (const Shown::Item& i : s.placed) {
        const Box banner = ToCanvas(bannerPixels, *i.rect->GetCanvas());
        if (Overlap(i.box, banner))
            faults.push_back(i.path + " " + Describe(i.box) + " lies under the banner " +
                             Describe(banner));
    }
    // Controls and texts: none over another (a text and the control or panel
    // it belongs to are one element).
    std::vector<Shown::Item> all = s.controls;
    all.insert(all.end(), s.texts.begin(), s.texts.end());
    for (size_t a = 0; a < all.size(); ++a)
        for (size_t b = a + 1; b < all.size(); ++b) {
            const SceneObject& oa = all[a].rect->Owner();
            const SceneObject& ob = all[b].rect->Owner();
            if (IsAncestor(oa, ob) || IsAncestor(ob, oa)) continue;
            if (Overlap(all[a].box, all[b].box))
                faults.push_back(all[a].path + " " + Describe(all[a].box) + " overlaps " +
                                 all[b].path + " " + Describe(all[b].box));
        }
}

float Gap(const Box& a, const Box& b) {
    return std::max(std::max(b.x - (a.x + a.width), a.x - (b.x + b.width)),
                    std::max(b.y - (a.y + a.height), a.y - (b.y + b.height)));
}

bool Interactable(const UIRect& r) {
    if (const UIButton* b = r.GetComponent<UIButton>())
        return b->IsActiveAndEnabled() && b->interactable;
    if (const UISlider* s = r.GetComponent<UISlider>())
        return s->IsActiveAndEnabled() && s->interactable;
    return false;
}

// What a player reads and presses, in CSS pixels: every text at least kMinTextCss, every
// control at least kMinTargetCss on both sides with kMinGapCss to the next; in portrait
// every panel nearly the width of the screen; everything placed inside the safe area.
void CheckSizes(const Shown& s, WindowSize size, std::vector<std::string>& faults) {
    auto css = [&](const UIRect& r) { return r.GetCanvas()->ScaleFactor() / size.ratio; };
    for (const Shown::Item& i : s.placed) {
        const Box safe = i.rect->GetCanvas()->SafeRect();
        constexpr float e = 0.5f;
        if (i.box.x + e < safe.x || i.box.y + e < safe.y ||
            i.box.x + i.box.width > safe.x + safe.width + e ||
            i.box.y + i.box.height > safe.y + safe.height + e)
            faults.push_back(i.path + " " + Describe(i.box) + " lies outside the safe area " +
                             Describe(safe));
    }
    if (!size.sized) return;
    for (const Shown::Sized& t : s.sizes) {
        const float px = t.referencePixels * css(*t.text->GetComponent<UIRect>());
        if (px < kMinTextCss - 0.05f)
            faults.push_back("text '" + t.text->text + "' of " + t.path + " is " +
                             std::to_string(px) + " CSS px");
    }
    std::vector<const Shown::Item*> targets;
    for (const Shown::Item& c : s.controls)
        if (Interactable(*c.rect)) targets.push_back(&c);
    for (const Shown::Item* c : targets) {
        const float k = css(*c->rect);
        // What a finger must find is where the control takes the pointer.
        const UISlider* slider = c->rect->GetComponent<UISlider>();
        const Box hit = slider ? slider->HitBox(c->box) : c->box;
        if (hit.width * k < kMinTargetCss - 0.05f || hit.height * k < kMinTargetCss - 0.05f)
            faults.push_back("control " + c->path + " is " + std::to_string(hit.width * k) + "x" +
                             std::to_string(hit.height * k) + " CSS px");
        for (const Shown::Item* d : targets) {
            if (d <= c || IsAncestor(c->rect->Owner(), d->rect->Owner()) ||
                IsAncestor(d->rect->Owner(), c->rect->Owner()))
                continue;
            if (Gap(c->box, d->box) * k < kMinGapCss - 0.05f)
                faults.push_back("controls " + c->path + " and " + d->path + " are " +
                                 std::to_string(Gap(c->box, d->box) * k) + " CSS px apart");
        }
    }
    if (!size.Portrait()) return;
    for (const Shown::Item& i : s.placed) {
        const std::string& name = i.rect->Owner().name;
        if (name != "Panel" && name != "Card") continue;
        const float share = i.box.width / i.rect->GetCanvas()->Size().x;
        if (share < kMinPanelShare)
            faults.push_back("panel " + i.path + " takes " + std::to_string(share * 100) +
                             " % of the width");
    }
}

// The HUD's own elements: the top row, the instruction and the bars; none
// may cover another, and a pop-up over the HUD keeps its controls and texts
// off them, so the time and the task stay readable behind it.
std::vector<Shown::Item> HudElements(Engine& engine) {
    std::vector<Shown::Item> out;
    engine.ForEachObject([&](SceneObject& o) {
        if (o.Path().rfind("GameplayCanvas/Hud/Content/", 0) != 0) return;
        if (o.Parent() == nullptr || o.Parent()->Path() != "GameplayCanvas/Hud/Content") return;
        if (!o.ActiveInHierarchy() || o.name.find("Shadow") != std::string::npos) return;
        if (o.name == "Crosshair" || o.name == "StartLabel") return;
        const UIRect* r = o.GetComponent<UIRect>();
        if (r && Drawn(*r)) out.push_back({r, o.Path(), r->CanvasRect()});
    });
    return out;
}

class ScreenLayoutTest : public ::testing::Test {
protected:
    ScreenLayoutTest() : world(TestWorld::Options{.realContent = true}) {}

    static Velmo_GUIManager& Gui() { return *Velmo_GUIManager::Instance.Get(); }

    SceneObject* Find(const std::string& path) { return world.FindPath(path); }

    void Load(const std::string& scene) {
        std::vector<ContentError> errors;
        ASSERT_TRUE(world.LoadScene(scene, &errors))
            << (errors.empty() ? "" : errors.front().ToString());
        world.Frames(1);
        ASSERT_NE(Velmo_GUIManager::Instance.Get(), nullptr);
    }

    // Runs `check` at every size, with the banner's strip set aside as the
    // front end sets it, and checks what is shown under `root`: a pop-up
    // over a menu is checked on its own, since it covers the menu.
    // ... and at every text size the player can choose; `uprightOnly`: at the portrait sizes.
    void AtEverySize(const std::string& state, const std::string& root,
                     const std::function<void(std::vector<std::string>&)>& check,
                     bool uprightOnly = false) {
        PlayerSettings& settings = world.engine().Service<PlayerSettings>();
        for (const int percent : kTextSizes) {
            settings.Set(PlayerSetting::TextSize, static_cast<float>(percent));
            for (WindowSize size : kSizes) {
                if (uprightOnly && !size.Portrait()) continue;
                if (size.sideways && sizedSideways) size.sized = true;
                Canvas::SetScreenSize(
                    {static_cast<float>(size.PixelsWide()), static_cast<float>(size.PixelsHigh())});
                Canvas::SetKeepClearArea(BannerPixels(size));
                const Canvas::Insets in = size.insets;
                Canvas::SetSafeArea(in.left * size.ratio, in.top * size.ratio,
                                    in.right * size.ratio, in.bottom * size.ratio);
                // What a screen shows may differ per shape (a settings page split into
                // parts upright): the game runs a frame after the window turns.
                if (size.Portrait() != current.Portrait()) world.Frames(1);
                current = size;
                std::vector<std::string> faults;
                check(faults);
                const Shown shown = Collect(root);
                if (shown.controls.empty())
                    faults.push_back("no control shown under '" + root + "'");
                CheckShown(shown, BannerPixels(size), faults);
                CheckSizes(shown, size, faults);
                for (const std::string& f : faults)
                    ADD_FAILURE() << state << " at " << Name(size) << ", text at " << percent
                                  << "%: " << f;
            }
        }
        settings.Reset(PlayerSetting::TextSize);
        Canvas::SetScreenSize({Canvas::kReferenceWidth, Canvas::kReferenceHeight});
        Canvas::SetKeepClearArea({});
        Canvas::SetSafeArea(0, 0, 0, 0);
    }

    void CheckHudUnder(std::vector<std::string>& faults, bool popUp) {
        const std::vector<Shown::Item> hud = HudElements(world.engine());
        // What the HUD shows for reading keeps out from under the thumb on the stick.
        if (!popUp) {
            const Shown s = Collect("GameplayCanvas/Hud/");
            for (const Shown::Sized& t : s.sizes) {
                const Box zone = ToCanvas(ThumbZonePixels(current),
                                          *t.text->GetComponent<UIRect>()->GetCanvas());
                if (Overlap(t.ink, zone))
                    faults.push_back("text '" + t.text->text + "' of " + t.path + " " +
                                     Describe(t.ink) + " lies under the thumb on the stick " +
                                     Describe(zone));
            }
        }
        for (size_t a = 0; a < hud.size(); ++a)
            for (size_t b = a + 1; b < hud.size(); ++b)
                if (Overlap(hud[a].box, hud[b].box))
                    faults.push_back(hud[a].path + " " + Describe(hud[a].box) + " overlaps " +
                                     hud[b].path + " " + Describe(hud[b].box));
        if (!popUp) return;
        const Shown s = Collect();
        std::vector<Shown::Item> front = s.controls;
        front.insert(front.end(), s.texts.begin(), s.texts.end());
        for (const Shown::Item& f : front) {
            if (f.path.rfind("GameplayCanvas/Hud/", 0) == 0) continue;
            for (const Shown::Item& h : hud)
                if (Overlap(f.box, h.box))
                    faults.push_back(f.path + " " + Describe(f.box) + " covers the HUD's " +
                                     h.path + " " + Describe(h.box));
        }
    }

    void CheckToastClear(const std::string& root, std::vector<std::string>& faults);

    TestWorld world;
    WindowSize current{1280, 720};
    // Whether the screens checked are held to a phone's sizes when it is held sideways: the
    // gameplay screens are; the menus are not yet laid out for it.
    bool sizedSideways = false;
};

TEST_F(ScreenLayoutTest, TheHudKeepsItsElementsApartAndClearOfTheBannerAtEverySize) {
    sizedSideways = true;
    Load("GameplayUITest");
    ASSERT_EQ(Gui().currentScreenName(), VelmoScreenName::Hud);
    AtEverySize("HUD", "", [&](std::vector<std::string>& faults) { CheckHudUnder(faults, false); });

    // Later in the level: a timed task's bar with the note of a use that reached
    // nothing, then with the tick that stands in for the instruction after a task.
    world.RunFor(1.0);
    Velmo_GameManager::Instance.Get()->ShowProgressStatus();
    Find("GameplayCanvas/Hud/Content/Instruction/NothingHere")->SetActive(true);
    world.Frames(2);
    AtEverySize("HUD with the progress bar and the note", "",
                [&](std::vector<std::string>& faults) { CheckHudUnder(faults, false); });
    Find("GameplayCanvas/Hud/Content/Instruction")->SetActive(false);
    Find("GameplayCanvas/Hud/Content/TaskDone")->SetActive(true);
    world.Frames(2);
    AtEverySize("HUD with the progress bar and the tick", "",
                [&](std::vector<std::string>& faults) { CheckHudUnder(faults, false); });
    world.engine().Service<PlayerSettings>().Set(GameSetting::Captions, 1);
    Velmo_Captions::Hold("baby", "Baby crying");
    Velmo_Captions::Say("Alarm: time is running out");
    world.Frames(2);
    ASSERT_TRUE(Find("GameplayCanvas/Captions/Panel")->ActiveInHierarchy());
    AtEverySize("HUD with the progress bar, the tick and two captions", "",
                [&](std::vector<std::string>& faults) { CheckHudUnder(faults, false); });
}

// A phone turned mid-level: the HUD takes the new shape's layout at once, and the level
// runs on (no pause, the countdown goes on), both ways round.
TEST_F(ScreenLayoutTest, ATurnMidLevelReLaysOutAtOnceAndTheLevelRunsOn) {
    Load("GamePlay");
    world.RunFor(1.0);
    Velmo_GameManager* game = Velmo_GameManager::Instance.Get();
    ASSERT_NE(game, nullptr);
    const UIRect* instruction =
        Find("GameplayCanvas/Hud/Content/Instruction")->GetComponent<UIRect>();
    const Box landscape = instruction->CanvasRect();
    for (const Vector2 window : {Vector2{1170, 2532}, Vector2{2532, 1170}, Vector2{720, 1280}}) {
        const float before = game->timer;
        Canvas::SetScreenSize(window);
        const Box now = instruction->CanvasRect();
        const bool portrait = window.y > window.x;
        // In portrait it stands near the top across most of the width; in landscape at the
        // bottom, as before the turn.
        if (portrait) {
            EXPECT_LT(now.y, 300.0f) << window.x << "x" << window.y;
            EXPECT_GT(now.width, 0.85f * instruction->GetCanvas()->Size().x);
        } else {
            EXPECT_EQ(now.width, landscape.width);
            EXPECT_GT(now.y, 400.0f);
        }
        world.RunFor(1.0);
        EXPECT_FALSE(game->isPaused);
        EXPECT_EQ(Gui().currentScreenName(), VelmoScreenName::Hud);
        EXPECT_NEAR(game->timer, before - 1.0f, 0.1f) << "the countdown goes on";
    }
    Canvas::SetScreenSize({Canvas::kReferenceWidth, Canvas::kReferenceHeight});
    EXPECT_EQ(instruction->CanvasRect(), landscape);
}

TEST_F(ScreenLayoutTest, EveryLevelsInstructionsFitTheHudsInstructionLine) {
    Load("GamePlay");
    const UIText* shown =
        Find("GameplayCanvas/Hud/Content/Instruction/Text")->GetComponent<UIText>();
    ASSERT_NE(shown, nullptr);
    const Canvas& canvas = *shown->GetComponent<UIRect>()->GetCanvas();
    std::vector<Velmo_LevelHandler*> levels =
        world.engine().FindObjectsOfType<Velmo_LevelHandler>(true);
    ASSERT_GE(levels.size(), 5u);
    // Landscape (a desktop window, a phone held sideways), and portrait at its narrowest and
    // at its shortest, at every text size: each instruction fits, and none has a word under
    // the thumb on the stick.
    UIText& text = *Find("GameplayCanvas/Hud/Content/Instruction/Text")->GetComponent<UIText>();
    const std::string authored = text.text;
    int checked = 0;
    for (const int percent : kTextSizes) {
        world.engine().Service<PlayerSettings>().Set(PlayerSetting::TextSize,
                                                     static_cast<float>(percent));
        for (const WindowSize size : {WindowSize{1280, 720}, WindowSize{844, 390, 3},
                                      WindowSize{390, 844, 3}, WindowSize{400, 700}}) {
            Canvas::SetScreenSize(
                {static_cast<float>(size.PixelsWide()), static_cast<float>(size.PixelsHigh())});
            const Box box = shown->GetComponent<UIRect>()->CanvasRect();
            const Box thumb = ToCanvas(ThumbZonePixels(size), canvas);
            const float fontSize = shown->DrawnFontSize(canvas);
            for (const Velmo_LevelHandler* level : levels)
                for (const std::string& line : level->instructionText) {
                    if (line.empty()) continue;
                    ++checked;
                    // The player reads the key's English text (the other languages: TextFitTest).
                    const std::string read =
                        StringTable::LooksLikeKey(line) ? StringTable::Get().Text(line) : line;
                    const Vector2 block = TextBlock(read, fontSize, box.width);
                    const std::string where = level->Owner().name + ": '" + read + "' at " +
                                              Name(size) + ", text at " + std::to_string(percent) +
                                              "%";
                    EXPECT_LE(block.x, box.width) << where;
                    EXPECT_LE(block.y, box.height) << where;
                    text.text = read;
                    const Box ink = InkBox(text, box);
                    EXPECT_FALSE(Overlap(ink, thumb))
                        << where << ": " << Describe(ink) << " under the thumb " << Describe(thumb);
                }
        }
    }
    world.engine().Service<PlayerSettings>().Reset(PlayerSetting::TextSize);
    EXPECT_GE(checked, 60 * 4);
    text.text = authored;
    Canvas::SetScreenSize({Canvas::kReferenceWidth, Canvas::kReferenceHeight});
}

TEST_F(ScreenLayoutTest, GameplayScreensFitAndLeaveTheHudAndTheBannerClearAtEverySize) {
    sizedSideways = true;
    Load("GameplayUITest");
    struct Case {
        VelmoScreenName name;
        const char* label;
        const char* object;
    };
    for (const Case c :
         {Case{VelmoScreenName::Pause, "pause", "Pause"}, Case{VelmoScreenName::Win, "won", "Win"},
          Case{VelmoScreenName::Lose, "failed", "Lose"},
          Case{VelmoScreenName::InternetCheck, "no connection", "InternetCheck"}}) {
        Gui().OpenScreenExplicitly(c.name);
        world.RunFor(2.0);  // past the screens' entrance tweens
        ASSERT_EQ(Gui().currentScreenName(), c.name);
        const bool hudBeneath = Find("GameplayCanvas/Hud")->ActiveInHierarchy();
        AtEverySize(c.label, std::string("GameplayCanvas/") + c.object + "/",
                    [&](std::vector<std::string>& faults) {
                        if (hudBeneath) CheckHudUnder(faults, true);
                    });
        Gui().Back();
        world.Frames(2);
    }
}

// The note of a link that could not be opened, shown over a screen: it covers none of the
// screen's texts (its title) or controls. (A window too small for the sizes a player needs
// may have a banner that lifts a panel into it.)
void ScreenLayoutTest::CheckToastClear(const std::string& root, std::vector<std::string>& faults) {
    if (!current.sized) return;
    SceneObject* toast = Find("AppManagers/LinkToast/Panel");
    if (!toast) return faults.push_back("no link toast");
    toast->SetActive(true);
    const UIRect* rect = toast->GetComponent<UIRect>();
    const float ts = rect->GetCanvas()->ScaleFactor();
    const Box t = rect->CanvasRect();
    const Box pixels{t.x * ts, t.y * ts, t.width * ts, t.height * ts};
    const Shown s = Collect(root);
    std::vector<Shown::Item> all = s.controls;
    all.insert(all.end(), s.texts.begin(), s.texts.end());
    for (const Shown::Item& i : all) {
        const float k = i.rect->GetCanvas()->ScaleFactor();
        const Box b{i.box.x * k, i.box.y * k, i.box.width * k, i.box.height * k};
        if (i.path.rfind("AppManagers/", 0) != 0 && Overlap(pixels, b))
            faults.push_back("the link toast " + Describe(pixels) + " covers " + i.path + " " +
                             Describe(b) + " (window pixels)");
    }
    toast->SetActive(false);
}

TEST_F(ScreenLayoutTest, MenuScreensFitAndKeepClearOfTheBannerAtEverySize) {
    // As in a desktop window, where the controls page shows its full-screen row too.
    world.engine().App().platform = RuntimePlatform::LinuxPlayer;
    Load("MainMenu");
    Gui().OpenScreenExplicitly(VelmoScreenName::Main);
    world.RunFor(1.0);
    ASSERT_EQ(Gui().currentScreenName(), VelmoScreenName::Main);
    AtEverySize("main menu", "",
                [&](std::vector<std::string>& faults) { CheckToastClear("Canvas/", faults); });

    // Where the platform cannot quit (the browser) the row of Settings and Privacy without
    // Exit stays centred.
    SceneObject* exitButton = Find("Canvas/MainMenu/Content/Exit");
    ASSERT_NE(exitButton, nullptr);
    exitButton->SetActive(false);
    AtEverySize("main menu without Exit", "", [&](std::vector<std::string>& faults) {
        const Box a =
            Find("Canvas/MainMenu/Content/Settings")->GetComponent<UIRect>()->CanvasRect();
        const Box b = Find("Canvas/MainMenu/Content/Privacy")->GetComponent<UIRect>()->CanvasRect();
        const float middle = Gui().GetComponent<Canvas>()->Size().x * 0.5f;
        if (std::fabs((a.x + b.x + b.width) * 0.5f - middle) > 0.5f)
            faults.push_back("Settings " + Describe(a) + " and Privacy " + Describe(b) +
                             " are off the middle " + std::to_string(middle));
    });
    exitButton->SetActive(true);

    struct PopUp {
        VelmoScreenName name;
        const char* label;
        const char* root;
    };
    for (const PopUp p :
         {PopUp{VelmoScreenName::Settings, "settings", "Canvas/Settings/"},
          PopUp{VelmoScreenName::Controls, "controls", "Canvas/Controls/"},
          PopUp{VelmoScreenName::Accessibility, "accessibility", "Canvas/Accessibility/"},
          PopUp{VelmoScreenName::RatingPopUp, "rating prompt", "Canvas/Rating/"},
          PopUp{VelmoScreenName::PrivacyPolicy, "privacy", "Canvas/Privacy/"},
          PopUp{VelmoScreenName::AgeChecker, "age check", "Canvas/AgeCheck/"},
          PopUp{VelmoScreenName::InternetCheck, "no connection", "Canvas/InternetCheck/"},
          PopUp{VelmoScreenName::DailyGift, "daily gift", "Canvas/DailyGift/"}}) {
        Gui().OpenScreenExplicitly(p.name);
        world.RunFor(1.0);
        ASSERT_EQ(Gui().currentScreenName(), p.name);
        AtEverySize(p.label, p.root,
                    [&](std::vector<std::string>& faults) { CheckToastClear(p.root, faults); });
        Gui().Back();
        world.RunFor(1.0);
    }

    // The full screens that take the menu's place, with all that the canvas still shows
    // round them (the menu's bars must not show through or be pressed beneath them). On a
    // fresh store the level select has its first level open and the later days closed,
    // their titles at their longest.
    auto fullScreen = [&](const std::string& label) {
        AtEverySize(label, "Canvas/",
                    [&](std::vector<std::string>& faults) { CheckToastClear("Canvas/", faults); });
    };
    Gui().OpenScreenExplicitly(VelmoScreenName::LevelSelect);
    world.RunFor(1.0);
    ASSERT_EQ(Gui().currentScreenName(), VelmoScreenName::LevelSelect);
    ASSERT_TRUE(Find("Canvas/LevelSelect/Content/Level02/Lock")->ActiveInHierarchy());
    fullScreen("level select");
    Gui().Back();
    world.RunFor(1.0);

    // The shop on the item in use, on one for sale, and saying the coins are too few.
    Gui().OpenScreenExplicitly(VelmoScreenName::Garage);
    world.RunFor(1.0);
    ASSERT_EQ(Gui().currentScreenName(), VelmoScreenName::Garage);
    fullScreen("shop, the item in use");
    VelmoScreen_Shop& shop = *Find("Canvas/Shop")->GetComponent<VelmoScreen_Shop>();
    shop.Button_NextClicked();
    fullScreen("shop, an item for sale");
    shop.Button_BuyClicked();
    ASSERT_EQ(Find("Canvas/Shop/Content/Card/Buy/Label")->GetComponent<UIText>()->text,
              StringTable::Get().Text(VelmoScreen_Shop::kTooFewCoins));
    fullScreen("shop, too few coins");
    Gui().Back();
    world.RunFor(1.0);
    ASSERT_EQ(Gui().currentScreenName(), VelmoScreenName::Main);
}

// Upright the controls page shows its rows a part at a time: each part at every upright size
// (in landscape the page shows whole, as the menu screens' check sees it).
TEST_F(ScreenLayoutTest, EachPartOfTheControlsPageFitsUprightAtEverySize) {
    world.engine().App().platform = RuntimePlatform::LinuxPlayer;  // with the full screen row
    Load("MainMenu");
    Gui().OpenScreenExplicitly(VelmoScreenName::Controls);
    world.RunFor(1.0);
    auto* page = Find("Canvas/Controls")->GetComponent<VelmoScreen_Controls>();
    ASSERT_NE(page, nullptr);
    ASSERT_GE(page->PageCount(), 2);
    for (int part = 0; part < page->PageCount(); ++part) {
        Canvas::SetScreenSize({720, 1280});
        world.Frames(1);
        for (int step = page->CurrentPage(); step < part; ++step) page->Button_NextPageClicked();
        ASSERT_EQ(page->CurrentPage(), part);
        AtEverySize(
            "controls, part " + std::to_string(part + 1), "Canvas/Controls/",
            [&](std::vector<std::string>& faults) {
                if (page->CurrentPage() != part)
                    faults.push_back("the part shown went to " +
                                     std::to_string(page->CurrentPage() + 1));
                CheckToastClear("Canvas/Controls/", faults);
            },
            true);
    }
}

}  // namespace

namespace {

// What the front ends' advert overlay reads to dim the banner and keep its
// clicks away: up exactly while a pop-up stands over another screen.
TEST_F(ScreenLayoutTest, TheBannerIsDimmedBehindPopUpsAndNotBehindFullScreens) {
    Load("GameplayUITest");
    EXPECT_FALSE(Canvas::PopUpOpen());
    Gui().OpenScreenExplicitly(VelmoScreenName::Pause);
    world.Frames(1);
    EXPECT_TRUE(Canvas::PopUpOpen());
    Gui().Back();
    world.RunFor(1.0);
    EXPECT_FALSE(Canvas::PopUpOpen());
    Gui().OpenScreenExplicitly(VelmoScreenName::Win);
    world.RunFor(1.0);
    EXPECT_FALSE(Canvas::PopUpOpen());

    Load("MainMenu");
    Gui().OpenScreenExplicitly(VelmoScreenName::Main);
    world.RunFor(1.0);
    EXPECT_FALSE(Canvas::PopUpOpen());
    for (const VelmoScreenName popUp : {VelmoScreenName::RatingPopUp, VelmoScreenName::Settings}) {
        Gui().OpenScreenExplicitly(popUp);
        world.Frames(1);
        EXPECT_TRUE(Canvas::PopUpOpen()) << VelmoScreenNameText(popUp);
        Gui().Back();
        world.RunFor(1.0);
        EXPECT_FALSE(Canvas::PopUpOpen()) << VelmoScreenNameText(popUp);
    }
}

}  // namespace

namespace {

// Contrast as the web's accessibility guidelines reckon it: relative luminance
// of the sRGB colours, (lighter + 0.05) / (darker + 0.05).
double Linear(float c) {
    return c <= 0.04045f ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(Color c) {
    return 0.2126 * Linear(c.r) + 0.7152 * Linear(c.g) + 0.0722 * Linear(c.b);
}

double Contrast(Color a, Color b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// `top` drawn over the opaque `below`.
Color Over(Color top, Color below) {
    const float a = Mathf::Clamp01(top.a);
    return {top.r * a + below.r * (1 - a), top.g * a + below.g * (1 - a),
            top.b * a + below.b * (1 - a), 1.0f};
}

// Body text needs 4.5:1; large text (24 reference pixels and up, the face is
// bold), a lone symbol (a star, an icon) and a control's face against what is
// around it need 3:1.
constexpr double kBodyContrast = 4.5;
constexpr double kLargeContrast = 3.0;
constexpr float kLargeText = 24.0f;

// Everything drawn on the active canvases, in drawing order, as the renderer
// paints it: images (the filled share of a filled one) and texts (their ink).
struct Painted {
    const UIRect* rect;
    std::string path;
    Box box;
    Color color;
    const UIText* text = nullptr;  // null: an image
};

std::vector<Painted> PaintOrder() {
    std::vector<Painted> out;
    for (Canvas* canvas : Canvas::ActiveCanvases())
        for (UIRect* r : canvas->DrawOrder()) {
            const Box b = r->CanvasRect();
            if (b.width <= 0.0f || b.height <= 0.0f) continue;
            const std::string path = r->Owner().Path();
            if (const UIImage* image = r->GetComponent<UIImage>();
                image && image->Enabled() && image->color.a > 0.01f) {
                Box drawn = b;
                if (image->type == ImageType::Filled) {
                    if (image->fillMethod == FillMethod::Horizontal)
                        drawn.width *= image->FillAmount();
                    else if (image->fillMethod == FillMethod::Vertical) {
                        drawn.y += drawn.height * (1 - image->FillAmount());
                        drawn.height *= image->FillAmount();
                    }
                }
                if (drawn.width > 0.0f && drawn.height > 0.0f)
                    out.push_back({r, path, drawn, image->color});
            }
            if (const UIText* text = r->GetComponent<UIText>();
                text && text->Enabled() && !text->text.empty() && text->color.a > 0.01f)
                out.push_back({r, path, InkBox(*text, b), text->color, text});
        }
    return out;
}

// What is seen at `p` under paint `upTo` (everything drawn before it), over
// `base` (the 3D view: checked as white and as black). A text with the same
// string drawn just before a text is its shadow, and counts as backdrop.
Color Behind(const std::vector<Painted>& paint, size_t upTo, Vector2 p, Color base,
             const SceneObject* skipInside = nullptr) {
    Color c = base;
    for (size_t i = 0; i < upTo; ++i) {
        const Painted& layer = paint[i];
        if (!layer.box.Contains(p)) continue;
        if (skipInside &&
            (&layer.rect->Owner() == skipInside || IsAncestor(*skipInside, layer.rect->Owner())))
            continue;
        if (layer.text && (!paint[upTo].text || layer.text->text != paint[upTo].text->text))
            continue;  // another text's ink is not a backdrop
        c = Over(layer.color, c);
    }
    return c;
}

bool LoneSymbol(const std::string& text) {
    const std::vector<char32_t> chars = Decode(text);
    return chars.size() <= 2 && !chars.empty() && chars[0] >= 0x80;
}

// Every text against what lies behind its ink, and the face of every button
// and slider against what lies around it (beside its edges, where a shadow
// drawn below it does not reach).
// Whether anything opaque drawn after paint `i` covers `p`.
bool Covered(const std::vector<Painted>& paint, size_t i, Vector2 p) {
    for (size_t j = i + 1; j < paint.size(); ++j)
        if (!paint[j].text && paint[j].color.a >= 0.99f && paint[j].box.Contains(p) &&
            !IsAncestor(paint[i].rect->Owner(), paint[j].rect->Owner()) &&
            &paint[j].rect->Owner() != &paint[i].rect->Owner())
            return true;
    return false;
}

std::vector<std::string> ContrastFaults(const std::string& root) {
    std::vector<std::string> faults;
    const std::vector<Painted> paint = PaintOrder();
    const Color bases[] = {Color::White(), Color::Black()};
    auto describe = [](Color c) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", static_cast<int>(c.r * 255 + 0.5f),
                      static_cast<int>(c.g * 255 + 0.5f), static_cast<int>(c.b * 255 + 0.5f));
        return std::string(buffer);
    };
    for (size_t i = 0; i < paint.size(); ++i) {
        const Painted& p = paint[i];
        // Only the screen checked, and only what is seen of it.
        if (p.path.rfind(root, 0) != 0 || Covered(paint, i, p.box.Center())) continue;
        if (p.text) {
            const bool large =
                p.text->DrawnFontSize(*p.text->GetComponent<UIRect>()->GetCanvas()) >= kLargeText ||
                LoneSymbol(p.text->text);
            const double need = large ? kLargeContrast : kBodyContrast;
            const Box& b = p.box;
            const Vector2 samples[] = {b.Center(),
                                       {b.x + b.width * 0.2f, b.y + b.height * 0.3f},
                                       {b.x + b.width * 0.8f, b.y + b.height * 0.3f},
                                       {b.x + b.width * 0.2f, b.y + b.height * 0.7f},
                                       {b.x + b.width * 0.8f, b.y + b.height * 0.7f}};
            double worst = 1e9;
            Color worstText, worstBack;
            for (const Color base : bases)
                for (const Vector2 s : samples) {
                    const Color back = Behind(paint, i, s, base);
                    const Color ink = Over(p.color, back);
                    const double ratio = Contrast(ink, back);
                    if (ratio < worst) {
                        worst = ratio;
                        worstText = ink;
                        worstBack = back;
                    }
                }
            if (worst + 1e-6 < need) {
                char ratio[16];
                std::snprintf(ratio, sizeof ratio, "%.2f", worst);
                faults.push_back("text '" + p.text->text + "' of " + p.path + ": " +
                                 describe(worstText) + " on " + describe(worstBack) + " is " +
                                 ratio + ":1, needs " + (large ? "3" : "4.5") + ":1");
            }
            continue;
        }
        // A control's face: the image on the button or slider itself, or, for a
        // see-through control, the images on its children (a switch's states).
        const SceneObject& owner = p.rect->Owner();
        const SceneObject* control = nullptr;
        if (owner.GetComponent<UIButton>() || owner.GetComponent<UISlider>())
            control = &owner;
        else if (const SceneObject* parent = owner.Parent();
                 parent && (parent->GetComponent<UIButton>() || parent->GetComponent<UISlider>())) {
            const UIImage* own = parent->GetComponent<UIImage>();
            if (!own || own->color.a <= 0.01f) control = parent;
        }
        if (!control) continue;
        const Box b = control->GetComponent<UIRect>()->CanvasRect();
        const Vector2 beside[] = {{b.x + b.width * 0.5f, b.y - 3.0f},
                                  {b.x - 3.0f, b.y + b.height * 0.5f},
                                  {b.x + b.width + 3.0f, b.y + b.height * 0.5f}};
        const Vector2 canvas = p.rect->GetCanvas()
                                   ? p.rect->GetCanvas()->Size()
                                   : Vector2{Canvas::kReferenceWidth, Canvas::kReferenceHeight};
        // The face stands out if it does against the clearer of its sides, over
        // either base.
        double worst = 1e9;
        Color face, around;
        for (const Color base : bases) {
            double best = -1;
            Color bestAround;
            const Color f = Over(p.color, Behind(paint, i, b.Center(), base, control));
            for (const Vector2 s : beside) {
                if (s.x < 0 || s.y < 0 || s.x > canvas.x || s.y > canvas.y) continue;
                const Color back = Behind(paint, i, s, base, control);
                if (const double ratio = Contrast(f, back); ratio > best) {
                    best = ratio;
                    bestAround = back;
                }
            }
            if (best >= 0 && best < worst) {
                worst = best;
                face = f;
                around = bestAround;
            }
        }
        if (worst < 1e9 && worst + 1e-6 < kLargeContrast) {
            char ratio[16];
            std::snprintf(ratio, sizeof ratio, "%.2f", worst);
            faults.push_back("control " + p.path + ": " + describe(face) + " against " +
                             describe(around) + " is " + ratio + ":1, needs 3:1");
        }
    }
    return faults;
}

}  // namespace

namespace {

TEST_F(ScreenLayoutTest, EveryTextAndControlStandsOutFromWhatIsBehindIt) {
    auto check = [](const std::string& state, const std::string& root = "") {
        for (const std::string& f : ContrastFaults(root)) ADD_FAILURE() << state << ": " << f;
    };
    Load("GameplayUITest");
    world.engine().Service<PlayerSettings>().Set(GameSetting::Captions, 1);
    world.RunFor(1.0);
    check("HUD");
    Velmo_GameManager::Instance.Get()->ShowProgressStatus();
    Find("GameplayCanvas/Hud/Content/Instruction/NothingHere")->SetActive(true);
    Velmo_Captions::Say("Baby laughing");
    world.Frames(2);
    check("HUD with the progress bar, the note and a caption");
    Find("GameplayCanvas/Hud/Content/Instruction")->SetActive(false);
    Find("GameplayCanvas/Hud/Content/TaskDone")->SetActive(true);
    world.Frames(2);
    check("HUD with the progress bar, the tick and a caption");
    for (const auto& [name, root] :
         {std::pair{VelmoScreenName::Pause, "GameplayCanvas/Pause/"},
          std::pair{VelmoScreenName::Win, "GameplayCanvas/Win/"},
          std::pair{VelmoScreenName::Lose, "GameplayCanvas/Lose/"},
          std::pair{VelmoScreenName::InternetCheck, "GameplayCanvas/InternetCheck/"}}) {
        Gui().OpenScreenExplicitly(name);
        world.RunFor(2.0);
        check(VelmoScreenNameText(name), root);
        Gui().Back();
        world.Frames(2);
    }

    world.engine().App().platform = RuntimePlatform::LinuxPlayer;
    Load("MainMenu");
    for (const auto& [name, root] :
         {std::pair{VelmoScreenName::Main, ""},
          std::pair{VelmoScreenName::Settings, "Canvas/Settings/"},
          std::pair{VelmoScreenName::Controls, "Canvas/Controls/"},
          std::pair{VelmoScreenName::Accessibility, "Canvas/Accessibility/"},
          std::pair{VelmoScreenName::RatingPopUp, "Canvas/Rating/"},
          std::pair{VelmoScreenName::PrivacyPolicy, ""},
          std::pair{VelmoScreenName::InternetCheck, "Canvas/InternetCheck/"},
          std::pair{VelmoScreenName::AgeChecker, ""},
          std::pair{VelmoScreenName::DailyGift, "Canvas/DailyGift/"},
          std::pair{VelmoScreenName::LevelSelect, "Canvas/"},
          std::pair{VelmoScreenName::Garage, "Canvas/"}}) {
        Gui().OpenScreenExplicitly(name);
        world.RunFor(1.0);
        ASSERT_EQ(Gui().currentScreenName(), name);
        check(VelmoScreenNameText(name), root);
        if (name != VelmoScreenName::Main) {
            Gui().Back();
            world.RunFor(1.0);
        }
    }
}

}  // namespace
