#!/usr/bin/env bash
# Installs exactly the Debian packages the build needs that are missing, with
# apt-get (through sudo when not root). Nothing is downloaded any other way.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config python3
  nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev
)
# Extra package groups: "desktop" for the windowed front end, "ci" for the
# window smoke test under a virtual display, "web" for the browser build and its
# headless-Chromium test, "fuzz" for the libFuzzer targets.
for group in "$@"; do
  case "$group" in
    # SDL2 for the window, input and sound, stb_truetype for the text (as in the browser).
    desktop) packages+=(libsdl2-dev libstb-dev libepoxy-dev fonts-dejavu-core libpng-dev) ;;
    # The window smoke test: a virtual display, Mesa's software GL through GLX, and
    # Python 3 for the screenshot judge, xdotool to drive the window; the validators of the installed desktop
    # entry and AppStream metadata.
    ci) packages+=(xvfb xauth libgl1-mesa-dri libglx-mesa0 python3 xdotool desktop-file-utils appstream) ;;
    # The browser build: Debian's emscripten (offline, no ports), stb for fonts, fonttools
    # to cut the font to the characters the content uses, NumPy to draw the page's icons,
    # GoogleTest's sources for the suite in wasm, and Chromium for the page test.
    # Node and npm only when missing: a Node from another source brings its own npm.
    web)
      packages+=(emscripten libstb-dev python3-fonttools python3-numpy fonts-dejavu-core googletest chromium)
      command -v node >/dev/null || packages+=(nodejs)
      command -v npm >/dev/null || packages+=(npm)
      ;;
    # clang with libFuzzer and the sanitizer runtimes it links.
    fuzz) packages+=(clang-14 libclang-rt-14-dev) ;;
    *) echo "install-deps.sh: unknown package group '$group' (known: desktop, ci, web, fuzz)" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "install-deps.sh: installing ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
