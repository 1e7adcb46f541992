#pragma once
// Captions for the sounds that carry meaning (the baby's voice, the low-time
// alarm, a task done, the doors): short lines in a panel at the bottom of the
// HUD, above the instruction, while the player has captions on
// (GameSetting::Captions). What plays a sound says its caption here; the
// captions themselves are authored with the sounds (a sound entry's, a voice's
// or the alarm's `caption`, a string table key), so an uncaptioned sound stays
// silent here.
//
// The component stays active with its canvas, so what is said before its
// screen shows (the baby's first voice) is not lost. A caption said once
// shows for `seconds` of real time; a held one (a voice
// that loops, the alarm) shows until its source lets it go. The two newest
// show, one a line, the oldest above; an empty caption says nothing.

#include <string>
#include <vector>

#include "platform/scene/Component.h"

class SceneObject;
class UIText;
template <typename T>
class TypeBuilder;

class Velmo_Captions : public Component {
public:
    static Ref<Velmo_Captions> Instance;
    static constexpr size_t kShownLines = 2;

    Ref<SceneObject> panel;  // shown while a caption is up (authored)
    Ref<UIText> text;        // the caption lines (authored)
    // The screen the captions go with (the HUD): shown only while it is; empty: always.
    Ref<SceneObject> shownWith;
    float seconds = 3.0f;

    // A sound that means something was heard.
    static void Say(const std::string& caption);
    // A sound that goes on: its caption stays until Release with the same `source`
    // (a second Hold from it replaces the first).
    static void Hold(const std::string& source, const std::string& caption);
    static void Release(const std::string& source);

    // For the Validate of what authors a caption: a key the string table lacks is an
    // error at `jsonPath` (checked where the content has a string table).
    static void ValidateCaption(LoadContext& ctx, const std::string& caption,
                                const std::string& jsonPath);

    // The lines shown now (empty while none is, or captions are off).
    std::string Shown() const;

    void Awake() override;
    void Update() override;
    void Validate(LoadContext& ctx, const std::string& jsonPath) const override;

    static void Reflect(TypeBuilder<Velmo_Captions>& t);

private:
    struct Line {
        std::string source;  // empty: said once
        std::string caption;
        double until = -1;  // real time it goes, -1 while held
    };
    void Add(Line line);
    void Refresh();

    std::vector<Line> lines;  // oldest first
    std::string shown;
    bool dirty = true;
};
