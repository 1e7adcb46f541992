#pragma once
// The windowed run of `velmo`: the engine on the real clock (or, for a
// screenshot, on the virtual clock, so that frame N is always the same
// picture), the desktop back end's window and loop, the first scene.

#include "app/CommandLine.h"

// Exit statuses: 0 done, 1 the game could not start or the screenshot failed,
// 2 a bad --inputs script.
int RunDesktop(const LaunchOptions& options);
