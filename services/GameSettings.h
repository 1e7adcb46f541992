#pragma once
// The game's own choices among the player's settings, kept and read like the
// engine's (PlayerSettings: each with its range, clamped and logged when the
// file holds something else).

#include <string>
#include <string_view>

#include "platform/scene/PlayerSettings.h"

namespace GameSetting {
// How the item to use next is marked: 0 a pulsing yellow glow; 1 a high-contrast
// mark that tells by pattern and brightness, not by colour (white bands over the
// item, blinking bright and dim).
inline constexpr SettingRange HighlightStyle{"HIGHLIGHT_STYLE", 0, 1, 0, 1};
inline constexpr int kHighlightGlow = 0;
inline constexpr int kHighlightHighContrast = 1;
// 1: short captions at the bottom of the screen say what the sounds that matter mean.
inline constexpr SettingRange Captions{"CAPTIONS", 0, 1, 0, 1};

// Any of the player's settings, the engine's and the game's, by its key
// ("TEXT_SIZE"), as scene data names them; null for an unknown key.
const SettingRange* Find(std::string_view key);
// A setting's value as the screens show it: 1, 1.25, 60.
std::string NumberText(float value);
}  // namespace GameSetting
