#pragma once
// The system's fonts as a fallback for characters the game's own font lacks,
// asked through fontconfig where the build has it (otherwise there is none).

#include <filesystem>

// A font file of the system that has `cp`, bold where there is a choice; empty
// for none.
std::filesystem::path SystemFontFor(char32_t cp);
