#pragma once
// A line or block of text on a canvas, in one colour. With a `key` it shows
// that key's text from the string table, in the language in force, read when
// it is enabled and again whenever the language changes; `text` then holds
// what it shows. SetText puts a text of the code's own in its place and lets
// the key go; SetKey takes one up again.

#include <span>
#include <string>

#include "platform/core/Math.h"
#include "platform/scene/StringTable.h"
#include "platform/ui/UIPointerTarget.h"

struct EnumName;
template <typename T>
class TypeBuilder;

enum class TextAlignment : int { Left = 0, Center = 1, Right = 2 };
std::span<const EnumName> EnumNames(TextAlignment);

class UIText : public UIPointerTarget, private StringTable::Listener {
public:
    std::string text;
    std::string key;  // of the string table; empty: `text` is shown as it is
    Color color = Color::Black();
    int fontSize = 14;  // reference pixels
    TextAlignment alignment = TextAlignment::Center;
    bool raycastTarget = true;

    bool TakesPointerHits() const override { return raycastTarget; }

    void SetText(std::string value);
    void SetKey(std::string value);

    void OnEnable() override;
    void OnDisable() override;

    void Validate(LoadContext& ctx, const std::string& jsonPath) const override;

    static void Reflect(TypeBuilder<UIText>& t);

private:
    void OnLanguageChanged() override;
    void Resolve();
    bool listening = false;
};
