// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// `velmo --check-content`: every scene file loaded and validated as the game would
// load it, and then what the game needs across files: the gameplay scene holds a level
// content object for each level the menu scene's Play button can start. It runs on a
// throw-away preference store; the player's own is never opened.

#include "app/CommandLine.h"

// Exit status: 0 when every scene passed, 1 otherwise (or when there are none).
int RunCheckContent(const LaunchOptions& options);
