// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The game's icon for the window (task bar, window switcher): dist/icons/velmo-64.png,
// built into the binary (cmake/EmbedFile.cmake) so an installed game needs no path to it.

#include <SDL.h>

#include <cstddef>

extern const unsigned char kWindowIconPng[];
extern const std::size_t kWindowIconPngSize;

// Sets the icon on `window`; false (and the window keeps the system's) if it cannot.
bool SetWindowIcon(SDL_Window* window);
