#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The screenshots that the AppStream metadata lists (dist/com.velmo.babycare.metainfo.xml.in),
# made by the game itself at 1280 x 720 under a virtual display, each run on a fresh store:
#   menu.png   the main menu
#   level.png  the first level after the privacy notice, the age check and Play, a few
#              steps back so the kitchen and the highlighted way come into view
#   won.png    the autopilot's first level won
# Publish the folder where VELMO_SCREENSHOT_BASE_URL (CMake) points.
#
#   scripts/make-screenshots.sh VELMO OUTDIR
set -euo pipefail
velmo="$1"
out="$2"
mkdir -p "$out"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
shot() {  # shot NAME ARGS...
    local name="$1"
    shift
    if ! xvfb-run -a -s "-screen 0 1280x720x24" "$velmo" --quiet "$@" \
        --screenshot "$out/$name.png" >"$out/$name.log" 2>&1; then
        cat "$out/$name.log" >&2
        echo "make-screenshots: $name.png was not made" >&2
        exit 1
    fi
    rm -f "$out/$name.log"
}
shot menu --frames 60
shot level --inputs "30 click 640 540; 80 click 640 510; 130 click 640 405; 220 keydown S; 300 keyup S" \
    --frames 330
shot won --autoplay --level 1 --frames 560
