/*
 * Shows a settings page whole, or one part at a time when it has several parts and its canvas is
 * portrait. The previous and next clicks both go through StepTo, which stores the new `page` and
 * has ShowParts set what is visible. ShowParts also records the mode it drew in `shownPaged`;
 * Update compares that with the current mode each frame and redraws when they differ. Subclasses
 * join in through MayShow, asked before an object is shown, and PageChanged, called after a step.
 */
#include "ui/VelmoScreen_SettingsPage.h"

#include <algorithm>

#include "platform/scene/LoadContext.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/StringTable.h"
#include "platform/scene/TypeBuilder.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UIText.h"
#include "services/KQSoundManager.h"
#include "services/KQVibrationsManager.h"
#include "ui/Velmo_GUIManager.h"

VELMO_REGISTER_COMPONENT(VelmoScreen_SettingsPage);

namespace {
void ButtonFeedback() {
    if (KQSoundManager* sounds = KQSoundManager::Instance.Get()) sounds->Play(SoundType::BUTTON);
    if (KQVibrationsManager* haptics = KQVibrationsManager::Instance.Get()) haptics->MediumImpact();
}

// Takes null, so optional references can be passed straight in, and calls SetActive only on a real
// change of state.
void SetShown(SceneObject* object, bool on) {
    if (object && object->ActiveSelf() != on) object->SetActive(on);
}
}  // namespace

void VelmoScreen_SettingsPage::Reflect(TypeBuilder<VelmoScreen_SettingsPage>& t) {
    using P = VelmoScreen_SettingsPage;
    t.Inherit("VelmoScreen")
        .Field("portraitPages", &P::portraitPages)
        .Field("previousPage", &P::previousPage)
        .Field("nextPage", &P::nextPage)
        .Field("pageIndicator", &P::pageIndicator)
        .Field("pageFormat", &P::pageFormat)
        .Op("Button_BackClicked", &P::Button_BackClicked)
        .Op("Button_PreviousPageClicked", &P::Button_PreviousPageClicked)
        .Op("Button_NextPageClicked", &P::Button_NextPageClicked);
}

void VelmoScreen_SettingsPage::Button_BackClicked() {
    if (Velmo_GUIManager* gui = Velmo_GUIManager::Instance.Get()) gui->Back();
    ButtonFeedback();
}

void VelmoScreen_SettingsPage::Button_PreviousPageClicked() {
    StepTo(page - 1);
}

void VelmoScreen_SettingsPage::Button_NextPageClicked() {
    StepTo(page + 1);
}

void VelmoScreen_SettingsPage::StepTo(int next) {
    // A click that lands as the window turns to landscape steps nothing.
    if (!Paged()) return;
    // Paged() has ensured at least two parts, so the upper bound is never below 0. With 3 parts, a
    // step on from page 2 asks for 3 and gets 2.
    next = std::clamp(next, 0, PageCount() - 1);
    // Comes before the equality test, so a click at either end still sounds and vibrates though
    // the part stays the same.
    ButtonFeedback();
    if (next == page) return;
    // ShowParts reads `page`, so it is stored first; PageChanged comes last, so an override finds
    // the new part already showing.
    page = next;
    ShowParts();
    PageChanged();
}

// Walks up from the page's own object, so the nearest canvas decides. With none, Paged() is false
// and every part shows.
const Canvas* VelmoScreen_SettingsPage::FindCanvas() const {
    for (const SceneObject* o = &Owner(); o; o = o->Parent())
        if (const Canvas* canvas = o->GetComponent<Canvas>()) return canvas;
    return nullptr;
}

bool VelmoScreen_SettingsPage::Paged() const {
    const Canvas* canvas = FindCanvas();
    return PageCount() > 1 && canvas && canvas->Portrait();
}

bool VelmoScreen_SettingsPage::MayShow(const SceneObject&) const {
    return true;
}

void VelmoScreen_SettingsPage::OnEnable() {
    page = 0;
    ShowParts();
}

void VelmoScreen_SettingsPage::Update() {
    // An empty `shownPaged` is unequal to both true and false, so a page that has not been drawn
    // yet is drawn here too.
    if (shownPaged != Paged()) ShowParts();
}

void VelmoScreen_SettingsPage::ShowParts() {
    const bool paged = Paged();
    shownPaged = paged;
    // Hide first, then show: an object on two parts (a status line) stays up.
    for (int i = 0; i < PageCount(); ++i)
        if (paged && i != page)
            for (const Ref<SceneObject>& o : portraitPages[static_cast<size_t>(i)])
                SetShown(o.Get(), false);
    // When not paged, every part passes this test and the hiding loop above does nothing. MayShow
    // is asked on every pass, so an object it refuses is switched off here even when its part is
    // showing.
    for (int i = 0; i < PageCount(); ++i)
        if (!paged || i == page)
            for (const Ref<SceneObject>& o : portraitPages[static_cast<size_t>(i)])
                if (SceneObject* object = o.Get()) SetShown(object, MayShow(*object));
    // With 3 parts, page 0 shows only the next button, page 1 both, and page 2 only the previous
    // one.
    SetShown(previousPage.Get(), paged && page > 0);
    SetShown(nextPage.Get(), paged && page < PageCount() - 1);
    if (UIText* indicator = pageIndicator.Get()) {
        SetShown(&indicator->Owner(), paged);
        std::string text = pageFormat;
        StringTable& strings = StringTable::Get();
        // Replaces the first occurrence of a token and leaves the text alone when it is absent.
        // For page 1 of 3 parts, "{page} / {count}" becomes "2 / {count}", then "2 / 3".
        auto fill = [&](const std::string& name, int value) {
            if (const size_t at = text.find(name); at != std::string::npos)
                text.replace(at, name.size(), strings.Number(static_cast<double>(value), 0));
        };
        fill("{page}", page + 1);
        fill("{count}", PageCount());
        if (indicator->text != text) indicator->SetText(text);
    }
}

void VelmoScreen_SettingsPage::Validate(LoadContext& ctx, const std::string& jsonPath) const {
    VelmoScreen::Validate(ctx, jsonPath);
    if (portraitPages.empty()) return;
    const std::string fields = jsonPath + "/fields";
    for (size_t i = 0; i < portraitPages.size(); ++i) {
        if (portraitPages[i].empty())
            ctx.Error(fields + "/portraitPages/" + std::to_string(i),
                      "expected the objects the part shows");
        for (size_t k = 0; k < portraitPages[i].size(); ++k)
            if (!portraitPages[i][k])
                ctx.Error(fields + "/portraitPages/" + std::to_string(i) + "/" + std::to_string(k),
                          "expected an object of the page");
    }
    // A single part never pages, so the stepping buttons, the indicator and its format are
    // required only from two parts up.
    if (portraitPages.size() < 2) return;
    if (!previousPage) ctx.Error(fields + "/previousPage", "expected the previous part's button");
    if (!nextPage) ctx.Error(fields + "/nextPage", "expected the next part's button");
    if (!pageIndicator)
        ctx.Error(fields + "/pageIndicator", "expected the text that says the part");
    if (pageFormat.find("{page}") == std::string::npos)
        ctx.Error(fields + "/pageFormat", "expected {page} where the part's number goes");
}
