#!/usr/bin/env bash
# Smoke test of the real game window under a virtual X display with Mesa's
# software renderer: the window opens, scripted input events reach the game
# through SDL's event queue, frames are drawn and a screenshot is written and
# judged (not blank, HUD there, highlighted item visible).
#
#   scripts/smoke-window.sh [path/to/velmo]
#
# Nothing is written to the home directory and no sound server is probed:
# preferences, logs, Mesa's shader cache and the X authority live in a
# temporary folder that is removed afterwards; audio goes to SDL's dummy driver.
set -uo pipefail
cd "$(dirname "$0")/.."
velmo="${1:-build/release/velmo}"
[ -x "$velmo" ] || { echo "smoke-window: no game binary at $velmo" >&2; exit 2; }
command -v xvfb-run >/dev/null || { echo "smoke-window: xvfb-run is missing (scripts/install-deps.sh ci)" >&2; exit 2; }

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
export HOME="$tmp/home" XDG_DATA_HOME="$tmp/data" XDG_CACHE_HOME="$tmp/cache" XDG_CONFIG_HOME="$tmp/config"
export MESA_SHADER_CACHE_DIR="$tmp/mesa" SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1
export VELMO_PREFS="$tmp/prefs.json"
mkdir -p "$HOME"

passed=0
failed=0
check() {  # check NAME COMMAND...
    local name="$1"
    shift
    if "$@" >"$tmp/out.txt" 2>&1; then
        passed=$((passed + 1))
        echo "ok    $name"
    else
        failed=$((failed + 1))
        echo "FAIL  $name"
        sed 's/^/      /' "$tmp/out.txt" | tail -20
    fi
}
window() {  # window ARGS...: the game in a fresh virtual display of 1280 x 720
    xvfb-run -a -s "-screen 0 1280x720x24" "$velmo" --prefs "$VELMO_PREFS" "$@"
}
expect_status() {  # expect_status CODE TEXT ARGS...: exit status and a word of the message
    local code="$1" text="$2"
    shift 2
    local out status
    out="$(window "$@" 2>&1)"
    status=$?
    echo "$out"
    [ "$status" -eq "$code" ] && grep -q -- "$text" <<<"$out"
}

# The render test scene, played: the pause button of its HUD clicked through a
# mouse event, then a few seconds of walking forward, and the frame saved.
walk="30 click 1220 44; 45 keydown W; 200 keyup W; 210 look 40 0"
check "render test scene: click, walk, screenshot" \
    window --scene RenderTest --inputs "$walk" --frames 240 --screenshot "$tmp/walk.png" --stats
check "screenshot shows the room, the HUD and the highlighted item" \
    python3 scripts/check-screenshot.py "$tmp/walk.png" --hud --highlight
# The judge must be able to say no: an empty scene is blank.
check "an empty scene is judged blank" window --scene Empty --frames 5 --screenshot "$tmp/empty.png"
check "blank screenshot fails the check" bash -c "! python3 scripts/check-screenshot.py '$tmp/empty.png'"
# ... and the highlight check too: the same room without the highlight material fails it.
mkdir -p "$tmp/plain/scenes"
# The window needs the game's font and texts whatever the scene.
for folder in fonts strings; do ln -s "$PWD/content/$folder" "$tmp/plain/$folder"; done
python3 - "$tmp/plain/scenes/RenderTest.json" <<'PY'
import json, sys
scene = json.load(open("content/scenes/RenderTest.json"))
def strip(o):
    for c in o.get("components", []):
        if c["type"] == "MeshRenderer":
            c["fields"]["materials"] = [m for m in c["fields"]["materials"] if m.get("name") != "Highlight"]
    for child in o.get("children", []):
        strip(child)
for o in scene["objects"]:
    strip(o)
json.dump(scene, open(sys.argv[1], "w"))
PY
check "the room without its highlight" \
    window --content "$tmp/plain" --scene RenderTest --inputs "$walk" --frames 240 --screenshot "$tmp/plain.png"
check "no highlight fails the check" bash -c "! python3 scripts/check-screenshot.py '$tmp/plain.png' --highlight"

if [ -f content/scenes/MainMenu.json ]; then
    check "menu scene screenshot" window --frames 60 --screenshot "$tmp/menu.png"
    check "menu screenshot is not blank" python3 scripts/check-screenshot.py "$tmp/menu.png"
    # The game itself from a fresh store, by mouse clicks as a player makes
    # them: accept the privacy notice, confirm the age check, press Play, then
    # walk back a few steps in the first level so the kitchen comes into view.
    play="30 click 640 540; 80 click 640 510; 130 click 640 405; 220 keydown S; 300 keyup S"
    check "menu to the first level by clicks, a walk, screenshot" \
        env VELMO_PREFS="$tmp/fresh/prefs.json" xvfb-run -a -s "-screen 0 1280x720x24" "$velmo" \
        --prefs "$tmp/fresh/prefs.json" --inputs "$play" --frames 330 --screenshot "$tmp/play.png"
    check "the level shows its HUD and the highlighted way to the item" \
        python3 scripts/check-screenshot.py "$tmp/play.png" --hud --highlight
    # The autopilot in the window wins the first level, and its level-won screen is drawn.
    check "the autopilot wins level 1 in the window" bash -c \
        "xvfb-run -a -s '-screen 0 1280x720x24' '$velmo' --prefs '$tmp/auto1/prefs.json' --autoplay --level 1 | grep -q '1 of 1 levels won'"
    check "the level-won screen after the autopilot's win" \
        xvfb-run -a -s "-screen 0 1280x720x24" "$velmo" --prefs "$tmp/auto2/prefs.json" \
        --autoplay --level 1 --frames 560 --screenshot "$tmp/won.png"
    check "level-won screenshot is not blank" python3 scripts/check-screenshot.py "$tmp/won.png"
else
    check "no menu scene: one clear line, exit 1" expect_status 1 "no scene 'MainMenu'" --frames 5
fi
check "bad --inputs: one line, exit 2" expect_status 2 "unknown action" --scene RenderTest --inputs "5 jump"
check "bad --screenshot name: exit 2" expect_status 2 "ending in .png" --screenshot "$tmp/shot.jpg"

# Nothing of the run may have landed in the home folder.
check "nothing written to the home folder" bash -c "[ -z \"\$(ls -A '$HOME')\" ]"

echo "smoke-window: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
