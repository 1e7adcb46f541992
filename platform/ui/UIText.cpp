/*
 * Feeds a text widget from either a literal or a string table key. Resolve is where a key becomes
 * `text`: SetKey, OnEnable and a language change all go through it. It also registers the widget
 * with the table, and OnDisable undoes that, with `listening` keeping the two paired.
 */
#include "platform/ui/UIText.h"

#include <array>

#include "platform/scene/PlayerSettings.h"
#include "platform/scene/TypeBuilder.h"
#include "platform/ui/Canvas.h"

namespace {
constexpr std::array<EnumName, 3> kAlignments{{{"Left", 0}, {"Center", 1}, {"Right", 2}}};
}

std::span<const EnumName> EnumNames(TextAlignment) {
    return kAlignments;
}

// With a font size of 14, a portrait size of 20 gives 20 in portrait, while 0 gives 14 in both
// shapes.
int UIText::FontSizeOn(const Canvas& canvas) const {
    return portraitFontSize > 0 && canvas.Portrait() ? portraitFontSize : fontSize;
}

// The key is cleared so that a later language change finds nothing to resolve and leaves this text
// alone.
void UIText::SetText(std::string value) {
    text = std::move(value);
    key.clear();
}

void UIText::SetKey(std::string value) {
    key = std::move(value);
    Resolve();
}

// An empty key leaves `text` as it is. A disabled widget still gets its text but registers only
// when OnEnable comes back here; `listening` prevents a second registration.
void UIText::Resolve() {
    if (key.empty()) return;
    StringTable& strings = StringTable::Get();
    text = strings.Text(key);
    if (!listening && IsActiveAndEnabled()) {
        strings.AddListener(this);
        listening = true;
    }
}

void UIText::OnEnable() {
    Resolve();
}

void UIText::OnDisable() {
    if (!listening) return;
    listening = false;
    // When the engine has no string table there is nothing to leave, so a null result is passed
    // over.
    if (StringTable* strings = Engine::Current().FindService<StringTable>())
        strings->RemoveListener(this);
}

void UIText::OnLanguageChanged() {
    Resolve();
}

// The setting is a percentage: 125 gives 1.25.
float UIText::TextScale() {
    Engine* engine = Engine::TryCurrent();
    if (!engine) return 1.0f;
    return engine->Service<PlayerSettings>().Get(PlayerSetting::TextSize) / 100.0f;
}

void UIText::Validate(LoadContext& ctx, const std::string& jsonPath) const {
    if (fontSize <= 0 || fontSize > 1000)
        ctx.Error(jsonPath + "/fields/fontSize", "expected a font size in 1..1000");
    if (portraitFontSize < 0 || portraitFontSize > 1000)
        ctx.Error(jsonPath + "/fields/portraitFontSize",
                  "expected a font size in 1..1000, or 0 for the same as fontSize");
    if (static_cast<int>(alignment) < 0 || static_cast<int>(alignment) > 2)
        ctx.Error(jsonPath + "/fields/alignment", "expected Left, Center or Right");
    // A key is checked where the content has a string table (a fixture may have none).
    if (!key.empty()) {
        StringTable& strings = StringTable::Get();
        if (strings.Loaded() && !strings.Has(key))
            ctx.Error(jsonPath + "/fields/key",
                      "no text for \"" + key + "\" in " +
                          (strings.Folder() / (std::string(StringTable::kBaseLanguage) + ".json"))
                              .string());
    }
}

// `key` is bound as a plain member, so loading it does not run SetKey; OnEnable reads its text.
void UIText::Reflect(TypeBuilder<UIText>& t) {
    t.Field("text", &UIText::text)
        .Field("color", &UIText::color)
        .Field("fontSize", &UIText::fontSize)
        .Field("portraitFontSize", &UIText::portraitFontSize)
        .Field("alignment", &UIText::alignment)
        .Field("raycastTarget", &UIText::raycastTarget)
        .Field("key", &UIText::key)
        .Field("scalesWithTextSize", &UIText::scalesWithTextSize)
        .Op("SetText", &UIText::SetText)
        .Op("SetKey", &UIText::SetKey);
}

VELMO_REGISTER_COMPONENT(UIText);
