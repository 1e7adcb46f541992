#include "platform/web/WebProbe.h"

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "platform/core/PreferenceStore.h"
#include "platform/input/Input.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/UIText.h"

std::string WebProbe::Describe(Engine& engine, float pixelRatio, nlohmann::json extra) {
    nlohmann::json out = std::move(extra);
    out["scene"] = engine.ActiveSceneName();
    out["frameCount"] = engine.Time().frameCount;  // the game is running while it grows
    // Every button that takes a press, and every text shown at the size it is drawn, in CSS
    // pixels: the page test taps the one and holds a phone's screens to readable sizes.
    nlohmann::json buttons = nlohmann::json::array();
    nlohmann::json texts = nlohmann::json::array();
    for (Canvas* canvas : Canvas::ActiveCanvases()) {
        const float s = canvas->ScaleFactor() / pixelRatio;
        for (UIRect* rect : canvas->DrawOrder()) {
            const UIRect::Box b = rect->CanvasRect();
            const nlohmann::json box = {
                {"x", b.x * s}, {"y", b.y * s}, {"w", b.width * s}, {"h", b.height * s}};
            const UIButton* button = rect->Owner().GetComponent<UIButton>();
            if (button && button->interactable && button->IsActiveAndEnabled()) {
                const UIText* label = rect->Owner().GetComponentInChildren<UIText>();
                nlohmann::json entry = {{"name", rect->Owner().name},
                                        {"text", label ? label->text : ""}};
                entry.update(box);
                buttons.push_back(std::move(entry));
            }
            const UIText* text = rect->Owner().GetComponent<UIText>();
            if (text && text->IsActiveAndEnabled() && !text->text.empty()) {
                nlohmann::json entry = {{"path", rect->Owner().Path()},
                                        {"text", text->text},
                                        {"px", text->DrawnFontSize(*canvas) * s}};
                entry.update(box);
                texts.push_back(std::move(entry));
            }
        }
    }
    out["buttons"] = std::move(buttons);
    out["texts"] = std::move(texts);
    // Touches drive the stick and the view only while the game holds the pointer.
    out["cursorLocked"] = engine.Service<Input>().Cursor().lockState == CursorLockMode::Locked;
    std::ifstream in(engine.Prefs().Path());
    out["prefs"] =
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return out.dump();
}
