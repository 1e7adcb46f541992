#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs exactly the Debian packages the build needs that are missing, with
# apt-get (through sudo when not root). Nothing is downloaded any other way.
# On a system without apt-get it installs nothing and says what to install instead,
# each package with what it is for (docs/BUILDING.md has the same list).
#
#   scripts/install-deps.sh [GROUP...]
# With no group: what `cmake --preset release` needs to build the game and its tests.
#   play     only what building and playing the game needs (no test libraries)
#   desktop  the windowed front end
#   ci       the window tests under a virtual display and the install's validators
#   web      the browser build and its headless-Chromium test
#   fuzz     the libFuzzer targets
set -euo pipefail

# Each package with what it is for, as the message off Debian says it.
declare -A purpose=(
  [build-essential]="a C++20 compiler (GCC 12 or clang 14 and later), make, binutils"
  [cmake]="CMake 3.25 or later, the build"
  [ninja-build]="Ninja, the build tool the CMake presets use"
  [pkg-config]="pkg-config, to find SDL2, libepoxy, libpng and fontconfig"
  [python3]="Python 3, the layer check of the build and the screenshot judge"
  [nlohmann-json3-dev]="nlohmann/json 3.10 or later, the content files' parser"
  [libgtest-dev]="GoogleTest, the tests"
  [libgmock-dev]="GoogleMock, the tests"
  [libbenchmark-dev]="Google Benchmark, the benchmarks"
  [libsdl2-dev]="SDL2, the window, input and sound"
  [libstb-dev]="stb (stb_truetype.h), the text"
  [libepoxy-dev]="libepoxy, OpenGL function loading"
  [libpng-dev]="libpng, screenshots and images"
  [libfontconfig-dev]="fontconfig, the system's fonts for characters the game's own font lacks"
  [fonts-dejavu-core]="the DejaVu fonts that the font fallback test borrows a font from"
  [xvfb]="Xvfb (xvfb-run), a virtual display for the window tests"
  [xauth]="xauth, which xvfb-run uses"
  [libgl1-mesa-dri]="Mesa's software OpenGL, for the virtual display"
  [libglx-mesa0]="Mesa's GLX, for the virtual display"
  [xdotool]="xdotool, to drive and find the window in tests"
  [x11-utils]="xprop, to read the window's icon in the install check"
  [desktop-file-utils]="desktop-file-validate, for the installed desktop entry"
  [appstream]="appstreamcli, for the installed AppStream metadata"
  [groff-base]="groff, to check the man page"
  [file]="file, to check the icon sizes"
  [emscripten]="emscripten, the browser build"
  [python3-fonttools]="fontTools, to cut the font to the characters the content uses"
  [python3-numpy]="NumPy, to draw the page's icons"
  [googletest]="GoogleTest's sources, the test suite built as wasm"
  [chromium]="Chromium, the browser page test"
  [nodejs]="Node.js, the wasm tests and the page test"
  [npm]="npm, the page test's packages"
  [clang-14]="clang 14 with libFuzzer"
  [libclang-rt-14-dev]="clang's sanitizer and libFuzzer runtimes"
)

packages=(build-essential cmake ninja-build pkg-config python3 nlohmann-json3-dev)
tests=(libgtest-dev libgmock-dev libbenchmark-dev)
[ "$*" = "play" ] || packages+=("${tests[@]}")
desktop=(libsdl2-dev libstb-dev libepoxy-dev libfontconfig-dev fonts-dejavu-core libpng-dev)
for group in "$@"; do
  case "$group" in
    play|desktop) packages+=("${desktop[@]}") ;;
    # The window tests: a virtual display, Mesa's software GL through GLX, xdotool and
    # xprop to drive and read the window; the validators of the installed files.
    ci) packages+=(xvfb xauth libgl1-mesa-dri libglx-mesa0 python3 xdotool x11-utils
                   desktop-file-utils appstream groff-base file) ;;
    # NumPy draws the page's icons.
    # Node and npm only when missing: a Node from another source brings its own npm.
    web)
      packages+=(emscripten libstb-dev python3-fonttools python3-numpy googletest chromium)
      command -v node >/dev/null || packages+=(nodejs)
      command -v npm >/dev/null || packages+=(npm)
      ;;
    fuzz) packages+=(clang-14 libclang-rt-14-dev) ;;
    *) echo "install-deps.sh: unknown package group '$group' (known: play, desktop, ci, web, fuzz)" >&2
       exit 2 ;;
  esac
done

if ! command -v apt-get >/dev/null || ! command -v dpkg-query >/dev/null; then
  {
    echo "install-deps.sh: this system has no apt-get, so nothing was installed."
    echo "Install these with your system's package manager (their Debian names first;"
    echo "other systems name them much the same, often with -devel for -dev):"
    declare -A seen=()
    for p in "${packages[@]}"; do
      [ -n "${seen[$p]:-}" ] && continue
      seen[$p]=1
      printf '  %-20s %s\n' "$p" "${purpose[$p]:-}"
    done
    echo "CMake names anything still missing when it configures."
  } >&2
  exit 0
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    [[ " ${missing[*]} " == *" $p "* ]] || missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "install-deps.sh: installing ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
