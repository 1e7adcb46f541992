/*
 * Turns the text of a timed input script into a list of steps ordered by frame. Parse cuts the
 * text at semicolons and each piece into words, reads the frame and the action, then checks that
 * the action has exactly its own arguments. The first bad piece ends the parse with a message
 * naming it, and no state is kept between calls.
 */
#include "platform/input/InputScript.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace {
// strtod, not from_chars: the browser build's C++ library reads no floating point with it.
bool ParseNumber(const std::string& s, float& out) {
    // strtod stops at the start of an empty string, which is also its end, so the test below would
    // take it for 0.
    if (s.empty()) return false;
    char* end = nullptr;
    const double d = std::strtod(s.c_str(), &end);
    // The whole word has to be a number: "12px" stops strtod at the p and is refused. strtod also
    // reads "inf" and "nan", which isfinite turns away.
    if (end != s.c_str() + s.size() || !std::isfinite(d) || std::fabs(d) > 1e6) return false;
    out = static_cast<float>(d);
    return true;
}
}  // namespace

// On failure steps holds what was read before the bad piece, still unsorted. An empty script
// succeeds with no steps.
bool InputScript::Parse(std::string_view text, std::vector<InputStep>& steps, std::string& error) {
    steps.clear();
    size_t index = 0;
    size_t start = 0;
    // start may equal the size: a trailing semicolon leaves one last empty piece, and the break
    // below ends the loop there.
    while (start <= text.size()) {
        size_t end = text.find(';', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string part(text.substr(start, end - start));
        start = end + 1;
        // Empty pieces are skipped but still counted, so in "5 blur;; 7 focus" the focus is step
        // 3.
        ++index;
        std::istringstream in(part);
        std::vector<std::string> words;
        for (std::string w; in >> w;) words.push_back(w);
        if (words.empty()) {
            if (end == text.size()) break;
            continue;
        }
        const std::string where = "step " + std::to_string(index) + " ('" + part + "')";
        InputStep step;
        {
            const char* b = words[0].data();
            const char* e = b + words[0].size();
            auto [p, ec] = std::from_chars(b, e, step.frame);
            if (ec != std::errc() || p != e || step.frame < 1 || step.frame > kMaxFrame) {
                error = where + ": expected a frame number from 1 to " + std::to_string(kMaxFrame) +
                        " first";
                return false;
            }
        }
        if (words.size() < 2) {
            error = where + ": expected an action after the frame";
            return false;
        }
        const std::string& action = words[1];
        // n leaves out the frame and the action: "5 click 640" has three words where a click needs
        // four.
        auto args = [&](size_t n) {
            if (words.size() == n + 2) return true;
            error = where + ": '" + action + "' takes " + std::to_string(n) + " value" +
                    (n == 1 ? "" : "s");
            return false;
        };
        auto point = [&]() {
            if (!args(2)) return false;
            if (ParseNumber(words[2], step.x) && ParseNumber(words[3], step.y)) return true;
            error = where + ": expected two numbers";
            return false;
        };
        if (action == "key" || action == "keydown" || action == "keyup") {
            if (!args(1)) return false;
            step.key = KeyCodeFromName(words[2]);
            if (step.key == KeyCode::None) {
                error = where + ": unknown key '" + words[2] + "'";
                return false;
            }
            step.kind = action == "keyup" ? InputStep::Kind::KeyUp : InputStep::Kind::KeyDown;
            steps.push_back(step);
            // "30 key W" becomes a down at 30 and an up at 31. Both are stored here, so the
            // continue below must skip the shared push at the end of the loop.
            if (action == "key") {
                InputStep up = step;
                up.kind = InputStep::Kind::KeyUp;
                ++up.frame;
                steps.push_back(up);
            }
            continue;
        }
        if (action == "click" || action == "move" || action == "look" || action == "tap") {
            if (!point()) return false;
            step.kind = action == "click"  ? InputStep::Kind::Click
                        : action == "move" ? InputStep::Kind::Move
                        : action == "look" ? InputStep::Kind::Look
                                           : InputStep::Kind::Tap;
        } else if (action == "mousedown" || action == "mouseup" || action == "blur" ||
                   action == "focus") {
            if (!args(0)) return false;
            step.kind = action == "mousedown" ? InputStep::Kind::MouseDown
                        : action == "mouseup" ? InputStep::Kind::MouseUp
                        : action == "blur"    ? InputStep::Kind::Blur
                                              : InputStep::Kind::Focus;
        } else {
            error = where + ": unknown action '" + action +
                    "' (known: key, keydown, keyup, click, move, look, mousedown, mouseup, tap, "
                    "blur, focus)";
            return false;
        }
        steps.push_back(step);
    }
    // Stable, so steps of one frame keep their script order. In "5 key W; 6 keydown W" the release
    // at 6 has to stay ahead of the new press, or W would end up released.
    std::stable_sort(steps.begin(), steps.end(),
                     [](const InputStep& a, const InputStep& b) { return a.frame < b.frame; });
    return true;
}
