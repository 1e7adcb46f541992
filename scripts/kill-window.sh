#!/usr/bin/env bash
# Kill test of the preference store in the windowed game: the real window under a
# virtual X display plays from one store, round after round, and is killed with
# SIGKILL at a random moment of each round while it writes its preferences. After
# every kill the store must be whole (the old or the new file, valid JSON), still
# there once it was written, never set aside, and no key it held may be gone; the
# game must then open it without a word about it.
#
#   scripts/kill-window.sh [path/to/velmo] [ROUNDS]      (defaults: build/release/velmo, 40)
#
# Rounds take turns: clicks through the first screens and into a level by a
# scripted input (privacy, age check, level sessions), and the autopilot winning
# level 1 (coins, stars, times, unlocks). CI runs 12 rounds (about a minute); the
# default 40 take a few minutes. Not part of `make test`: it needs the windowed
# build. Nothing is written outside a temporary folder; audio goes to SDL's
# dummy driver.
set -uo pipefail
cd "$(dirname "$0")/.."
velmo="${1:-build/release/velmo}"
rounds="${2:-40}"
[ -x "$velmo" ] || { echo "kill-window: no game binary at $velmo" >&2; exit 2; }
command -v xvfb-run >/dev/null || { echo "kill-window: xvfb-run is missing (scripts/install-deps.sh ci)" >&2; exit 2; }

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
export HOME="$tmp/home" XDG_DATA_HOME="$tmp/data" XDG_CACHE_HOME="$tmp/cache" XDG_CONFIG_HOME="$tmp/config"
export MESA_SHADER_CACHE_DIR="$tmp/mesa" SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1 LC_ALL=C
mkdir -p "$HOME" "$tmp/store" "$tmp/timing"
export KILL_VELMO="$(realpath "$velmo")" KILL_ROUNDS="$rounds" KILL_TMP="$tmp"

# One virtual display for every round; the rounds run inside it so that each game's
# own process id is at hand for the kill.
xvfb-run -a -s "-screen 0 1280x720x24" bash -c '
set -uo pipefail
store="$KILL_TMP/store"
prefs="$store/prefs.json"
play="30 click 640 540; 80 click 640 510; 130 click 640 405; 220 keydown S; 300 keyup S"
failed=0
kills=0
existed=0
: >"$KILL_TMP/keys.prev"
fail() { echo "FAIL  round $round: $*"; failed=$((failed + 1)); }
# How long a whole autopilot round takes on this machine, so that its kills spread over
# all of it, the saves at the win included, however loaded the machine is.
started=$(date +%s%3N)
"$KILL_VELMO" --prefs "$KILL_TMP/timing/prefs.json" --autoplay --level 1 >"$KILL_TMP/out.txt" 2>&1 ||
    { echo "kill-window: the autopilot round without a kill failed:"; tail -5 "$KILL_TMP/out.txt"; exit 1; }
autoplay_ms=$(($(date +%s%3N) - started))
echo "kill-window: an autopilot round takes ${autoplay_ms} ms here"
for round in $(seq 1 "$KILL_ROUNDS"); do
    if [ $((round % 2)) -eq 1 ]; then
        "$KILL_VELMO" --prefs "$prefs" --inputs "$play" --frames 100000 >"$KILL_TMP/out.txt" 2>&1 &
        wait_ms=$((300 + RANDOM % 6000))
    else
        "$KILL_VELMO" --prefs "$prefs" --autoplay --level 1 >"$KILL_TMP/out.txt" 2>&1 &
        wait_ms=$((200 + (RANDOM * 32768 + RANDOM) % autoplay_ms))
    fi
    pid=$!
    sleep "$(printf "%d.%03d" $((wait_ms / 1000)) $((wait_ms % 1000)))"
    if kill -KILL "$pid" 2>/dev/null; then kills=$((kills + 1)); fi
    wait "$pid" 2>/dev/null
    # Only the store, from a write cut short its temp file (prefs.json.tmp-PID-N, removed
    # when the next game opens the store), and the log; nothing set aside.
    for entry in "$store"/* "$store"/.[!.]*; do
        [ -e "$entry" ] || continue
        case "${entry##*/}" in
            prefs.json | prefs.json.tmp-[0-9]*-[0-9]* | velmo.log | velmo.log.1) ;;
            *) fail "unexpected file ${entry##*/} beside the store (set aside?)" ;;
        esac
    done
    if [ -e "$prefs" ]; then
        existed=1
        if ! python3 -c "import json,sys; d=json.load(open(sys.argv[1])); assert isinstance(d, dict); print(\"\n\".join(sorted(d)))" \
                "$prefs" >"$KILL_TMP/keys.now" 2>"$KILL_TMP/err.txt"; then
            fail "the store is not whole JSON: $(tail -1 "$KILL_TMP/err.txt")"
            cp "$prefs" "$KILL_TMP/torn-$round.json"
            continue
        fi
        lost=$(comm -23 "$KILL_TMP/keys.prev" "$KILL_TMP/keys.now")
        [ -z "$lost" ] || fail "keys lost: $lost"
        cp "$KILL_TMP/keys.now" "$KILL_TMP/keys.prev"
    elif [ "$existed" -eq 1 ]; then
        fail "the store is gone"
    fi
    if grep -q "prefs:" "$KILL_TMP/out.txt"; then
        fail "the game spoke of its store: $(grep "prefs:" "$KILL_TMP/out.txt" | head -1)"
    fi
done
# The game opens what the last kill left without a word about it.
"$KILL_VELMO" --headless --prefs "$prefs" --scene Empty --frames 1 >"$KILL_TMP/out.txt" 2>&1 ||
    { round=end; fail "the headless run after the last kill failed: $(tail -1 "$KILL_TMP/out.txt")"; }
if grep -q "prefs:" "$KILL_TMP/out.txt"; then
    round=end
    fail "the game spoke of its store: $(grep "prefs:" "$KILL_TMP/out.txt" | head -1)"
fi
echo "kill-window: $kills kills in $KILL_ROUNDS rounds, $(wc -l <"$KILL_TMP/keys.prev") keys kept, $failed failures"
[ "$failed" -eq 0 ]
'
