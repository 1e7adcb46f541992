#pragma once
// Presses on-screen buttons the way a player would: a pointer down and up at
// the middle of the button, through the same hit-testing as a mouse click, so a
// button hidden under a pop-up cannot be pressed.

#include <string_view>

class UIButton;

class MenuPilot {
public:
    // The active, interactable button whose click calls `operation` (as its
    // authored event list names it); null when none is on screen.
    static UIButton* FindButtonCalling(std::string_view operation);
    // Clicks it; returns false when no such button can be clicked now.
    static bool Press(std::string_view operation);
};
