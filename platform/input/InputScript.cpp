/*
 * Turns a text script into a list of input steps ordered by frame. Parse cuts the text at
 * semicolons, splits each part into words, has ReadFrame check the first word, and gives the part
 * to a StepReader, which validates the action with its values and appends the result. The first
 * mistake stops the parse with an error that names the step's position and text.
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
    if (s.empty()) return false;
    char* end = nullptr;
    const double d = std::strtod(s.c_str(), &end);
    // The whole word has to be consumed, so 12px fails. strtod accepts inf and nan and returns
    // infinity on overflow, and isfinite turns these away. The limit 1e6 itself passes with either
    // sign, and out is untouched on failure.
    if (end != s.c_str() + s.size() || !std::isfinite(d) || std::fabs(d) > 1e6) return false;
    out = static_cast<float>(d);
    return true;
}

// One step's words after its frame: the action and its values, read into `step` (and the
// release that `key` adds after it) at the end of `steps`. False with `error` set.
class StepReader {
public:
    // Holds references only, so the words, the location text and the error string must outlive the
    // reader; Parse uses it as a temporary within one expression.
    StepReader(const std::vector<std::string>& stepWords, const std::string& stepWhere,
               std::string& errorOut)
        : words(stepWords), where(stepWhere), error(errorOut) {}

    // The step arrives by value with its frame already set and is appended only after its values
    // check out, so a bad step adds nothing.
    bool Read(InputStep step, std::vector<InputStep>& steps) {
        if (words.size() < 2) return Fail("expected an action after the frame");
        const std::string& action = words[1];
        if (action == "key" || action == "keydown" || action == "keyup")
            return ReadKey(action, step, steps);
        if (action == "click" || action == "move" || action == "look" || action == "tap") {
            if (!Point(action, step)) return false;
            step.kind = action == "click"  ? InputStep::Kind::Click
                        : action == "move" ? InputStep::Kind::Move
                        : action == "look" ? InputStep::Kind::Look
                                           : InputStep::Kind::Tap;
        } else if (action == "mousedown" || action == "mouseup" || action == "blur" ||
                   action == "focus") {
            if (!Args(action, 0)) return false;
            step.kind = action == "mousedown" ? InputStep::Kind::MouseDown
                        : action == "mouseup" ? InputStep::Kind::MouseUp
                        : action == "blur"    ? InputStep::Kind::Blur
                                              : InputStep::Kind::Focus;
        } else {
            return Fail("unknown action '" + action +
                        "' (known: key, keydown, keyup, click, move, look, mousedown, mouseup, "
                        "tap, blur, focus)");
        }
        steps.push_back(step);
        return true;
    }

private:
    bool Fail(const std::string& what) {
        error = where + ": " + what;
        return false;
    }
    bool Args(const std::string& action, size_t n) {
        // The two extra words are the frame and the action: '12 click 30 40' has four words for n
        // = 2. Surplus words fail just as missing ones do.
        if (words.size() == n + 2) return true;
        return Fail("'" + action + "' takes " + std::to_string(n) + " value" + (n == 1 ? "" : "s"));
    }
    bool Point(const std::string& action, InputStep& step) {
        if (!Args(action, 2)) return false;
        if (ParseNumber(words[2], step.x) && ParseNumber(words[3], step.y)) return true;
        return Fail("expected two numbers");
    }
    bool ReadKey(const std::string& action, InputStep& step, std::vector<InputStep>& steps) {
        if (!Args(action, 1)) return false;
        step.key = KeyCodeFromName(words[2]);
        if (step.key == KeyCode::None) return Fail("unknown key '" + words[2] + "'");
        step.kind = action == "keyup" ? InputStep::Kind::KeyUp : InputStep::Kind::KeyDown;
        steps.push_back(step);
        // A key step is a press plus a release one frame later: '5 key W' gives KeyDown at 5 and
        // KeyUp at 6.
        if (action == "key") {
            InputStep up = step;
            up.kind = InputStep::Kind::KeyUp;
            ++up.frame;
            steps.push_back(up);
        }
        return true;
    }

    const std::vector<std::string>& words;
    const std::string& where;
    std::string& error;
};

bool ReadFrame(const std::string& word, long long& frame) {
    const char* b = word.data();
    const char* e = b + word.size();
    auto [p, ec] = std::from_chars(b, e, frame);
    // p == e rejects trailing characters, as in 12x, and ec catches a number too big for long
    // long.
    return ec == std::errc() && p == e && frame >= 1 && frame <= InputScript::kMaxFrame;
}

}  // namespace

bool InputScript::Parse(std::string_view text, std::vector<InputStep>& steps, std::string& error) {
    steps.clear();
    size_t index = 0;
    size_t start = 0;
    std::vector<std::string> words;
    // The test is <= so that empty text, or the end after a final semicolon, is read as one empty
    // part. After the last part start is size + 1, which stops the loop.
    while (start <= text.size()) {
        size_t end = text.find(';', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string part(text.substr(start, end - start));
        start = end + 1;
        // Empty parts count too, so in '1 key W;;5 jump' the error names step 3.
        ++index;
        std::istringstream in(part);
        words.clear();
        for (std::string w; in >> w;) words.push_back(w);
        if (words.empty()) {
            if (end == text.size()) break;
            continue;
        }
        const std::string where = "step " + std::to_string(index) + " ('" + part + "')";
        InputStep step;
        if (!ReadFrame(words[0], step.frame)) {
            error = where + ": expected a frame number from 1 to " + std::to_string(kMaxFrame) +
                    " first";
            return false;
        }
        // On failure, steps keeps what earlier parts added, still unsorted.
        if (!StepReader(words, where, error).Read(step, steps)) return false;
    }
    // Sorting is needed even for a script written in order: '5 key W; 5 click 10 20' appends
    // frames 5, 6, 5. Stability keeps script order within a frame, so in '5 key W; 6 key W' the
    // release at 6 stays ahead of the second press at 6.
    std::stable_sort(steps.begin(), steps.end(),
                     [](const InputStep& a, const InputStep& b) { return a.frame < b.frame; });
    return true;
}
