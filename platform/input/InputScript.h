#pragma once
// A timed sequence of player inputs for screenshots and smoke tests. The
// desktop back end delivers it as real SDL events into the window's event
// queue, so that they travel the same road as the player's own; the parser
// itself needs no window, so it is tested and fuzzed headless.
//
//   SCRIPT := STEP (';' STEP)*
//   STEP   := FRAME ACTION
//   ACTION := key NAME          tap a key (down at FRAME, up one frame later)
//           | keydown NAME | keyup NAME
//           | click X Y          left click at a point of the 1280 x 720 reference screen
//           | move X Y           the mouse to that point
//           | look DX DY         relative mouse movement in pixels (x right, y down)
//           | mousedown | mouseup
//           | tap X Y            a finger down and up at a reference point
//           | blur | focus       the window loses / gets the keyboard focus
//
// Example: "30 click 640 420; 90 keydown W; 240 keyup W". NAME is a key name
// as Input knows it (W, E, Escape, Space, UpArrow...).

#include <string>
#include <string_view>
#include <vector>

#include "platform/input/Input.h"

struct InputStep {
    enum class Kind { KeyDown, KeyUp, Click, Move, Look, MouseDown, MouseUp, Tap, Blur, Focus };
    long long frame = 0;
    Kind kind = Kind::KeyDown;
    KeyCode key = KeyCode::None;
    float x = 0, y = 0;
};

class InputScript {
public:
    // Frames go up to this (over two weeks at 60 frames a second), so that a step's
    // own later frame (the release of `key`) is always a frame too.
    static constexpr long long kMaxFrame = 100'000'000;

    // On a bad script returns false; `error` names the step and what was expected.
    static bool Parse(std::string_view text, std::vector<InputStep>& steps, std::string& error);
};
