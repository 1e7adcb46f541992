/*
 * Keeps a list of caption lines and writes the newest of them into one text. The static calls
 * reach the component through `Instance`, and do nothing without one; they change `lines` and set
 * `dirty`. Update then drops expired lines, rebuilds the text if anything changed and switches the
 * panel, so a caption appears on the next Update and not inside the call.
 */
#include "ui/Velmo_Captions.h"

#include <algorithm>

#include "platform/scene/Engine.h"
#include "platform/scene/LoadContext.h"
#include "platform/scene/PlayerSettings.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/StringTable.h"
#include "platform/scene/TypeBuilder.h"
#include "platform/ui/UIText.h"
#include "services/GameSettings.h"

Ref<Velmo_Captions> Velmo_Captions::Instance;

VELMO_REGISTER_COMPONENT(Velmo_Captions);

void Velmo_Captions::Reflect(TypeBuilder<Velmo_Captions>& t) {
    t.Field("panel", &Velmo_Captions::panel)
        .Field("text", &Velmo_Captions::text)
        .Field("shownWith", &Velmo_Captions::shownWith)
        .Field("seconds", &Velmo_Captions::seconds);
}

void Velmo_Captions::Awake() {
    // The first component to wake keeps the role. The panel starts hidden and waits for Update to
    // find something to show.
    if (!Instance) Instance = this;
    if (SceneObject* p = panel.Get()) p->SetActive(false);
}

namespace {
// A caption is a string table key ("caption.baby_crying"), or a text shown as written.
std::string Resolve(const std::string& caption) {
    return StringTable::LooksLikeKey(caption) ? StringTable::Get().Text(caption) : caption;
}
}  // namespace

void Velmo_Captions::Say(const std::string& caption) {
    if (caption.empty()) return;
    // The empty source marks a line said once. Said at real time 10 with `seconds` at 3, it goes
    // at 13.
    if (Velmo_Captions* c = Instance.Get())
        c->Add({"", Resolve(caption), Time::RealTime() + static_cast<double>(c->seconds)});
}

void Velmo_Captions::Hold(const std::string& source, const std::string& caption) {
    if (Velmo_Captions* c = Instance.Get()) {
        // Drops the source's line whatever its caption was, so holding an empty caption has the
        // effect of Release.
        std::erase_if(c->lines, [&](const Line& l) { return l.source == source; });
        c->dirty = true;
        if (!caption.empty()) c->Add({source, Resolve(caption), -1});
    }
}

void Velmo_Captions::Release(const std::string& source) {
    if (Velmo_Captions* c = Instance.Get())
        if (std::erase_if(c->lines, [&](const Line& l) { return l.source == source; }) > 0)
            c->dirty = true;
}

// Both source and caption must match, so the same words said once and held by a source make two
// lines.
void Velmo_Captions::Add(Line line) {
    // The same sound again keeps one line, renewed, at the bottom.
    std::erase_if(
        lines, [&](const Line& l) { return l.source == line.source && l.caption == line.caption; });
    lines.push_back(std::move(line));
    dirty = true;
}

std::string Velmo_Captions::Shown() const {
    return PlayerSettings::Current().IsOn(GameSetting::Captions) ? shown : std::string();
}

void Velmo_Captions::Update() {
    const double now = Time::RealTime();
    // Held lines carry -1 and fail the first test, so time never removes them. Lines also expire
    // while the panel is hidden or captions are off.
    if (std::erase_if(lines, [now](const Line& l) { return l.until >= 0 && now >= l.until; }) > 0)
        dirty = true;
    const SceneObject* with = shownWith.Get();
    const bool on = PlayerSettings::Current().IsOn(GameSetting::Captions) &&
                    (!with || with->ActiveInHierarchy());
    SceneObject* p = panel.Get();
    // Must run before the panel test below, which reads the `shown` text it rebuilds.
    if (dirty) Refresh();
    if (p && p->ActiveSelf() != (on && !shown.empty())) p->SetActive(on && !shown.empty());
}

void Velmo_Captions::Refresh() {
    dirty = false;
    shown.clear();
    // With 5 lines and room for 2, starts at index 3. The size test keeps the unsigned subtraction
    // from wrapping when there are fewer lines than room. Older lines stay in the list and show
    // again if they outlast newer ones.
    const size_t first = lines.size() > kShownLines ? lines.size() - kShownLines : 0;
    for (size_t i = first; i < lines.size(); ++i) {
        if (!shown.empty()) shown += '\n';
        shown += lines[i].caption;
    }
    if (UIText* t = text.Get()) t->SetText(shown);
}

void Velmo_Captions::Validate(LoadContext& ctx, const std::string& jsonPath) const {
    if (!panel) ctx.Error(jsonPath + "/fields/panel", "expected the captions' panel object");
    if (!text) ctx.Error(jsonPath + "/fields/text", "expected the captions' text");
}

void Velmo_Captions::ValidateCaption(LoadContext& ctx, const std::string& caption,
                                     const std::string& jsonPath) {
    // Text that is not a key is displayed as written, so there is nothing to look up.
    if (caption.empty() || !StringTable::LooksLikeKey(caption)) return;
    StringTable& strings = StringTable::Get();
    if (strings.Loaded() && !strings.Has(caption))
        ctx.Error(jsonPath, "no text for the caption \"" + caption + "\" in the string table");
}
