#pragma once
// What the page's own tests and a developer's console can ask the running
// game: the active scene, the buttons that take a press now (with their
// labels and places in CSS pixels), and the stored preference file. Read only.

#include <nlohmann/json.hpp>
#include <string>

class Engine;

class WebProbe {
public:
    // A JSON object: {"scene", "buttons": [{"name", "text", "x", "y", "w", "h"}], "prefs",
    // "cursorLocked"},
    // with the fields of `extra` (what the game above this layer tells) added.
    static std::string Describe(Engine& engine, float pixelRatio,
                                nlohmann::json extra = nlohmann::json::object());
};
