#!/usr/bin/env bash
# The windowed GamePlay frame against a replay of its own GL stream: the game
# is recorded with apitrace, then the game and glretrace take turns, each
# pinned to the same cores (a two-core machine by default) with llvmpipe
# drawing on as many threads. The replay issues the same GL calls with no
# engine, scene or UI work behind them, so the ratio is what the game's own
# main-thread work costs on top of what it draws. Frame times after the first
# 10 frames, medians per run, medians of the runs. Not a test: it measures.
# Needs apitrace (Debian package `apitrace`) and Xvfb.
#
#   [VELMO=path/to/velmo] bench/frame-vs-replay.sh [WxH] [runs] [cores] [frames]
set -euo pipefail
cd "$(dirname "$0")/.."
size="${1:-1280x720}"
runs="${2:-5}"
cores="${3:-0,1}"
frames="${4:-400}"
velmo="${VELMO:-build/release/velmo}"
threads=$(awk -F, '{print NF}' <<<"$cores")
for tool in apitrace glretrace Xvfb taskset; do
    command -v "$tool" >/dev/null || { echo "frame-vs-replay: needs $tool" >&2; exit 2; }
done
tmp="$(mktemp -d)"
export HOME="$tmp/home" XDG_CACHE_HOME="$tmp/cache" MESA_SHADER_CACHE_DIR="$tmp/mesa"
export SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1 LP_NUM_THREADS="$threads"
mkdir -p "$HOME"
# A display of its own, whichever number is free, so runs beside others' do not meet.
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$tmp/display" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$tmp"' EXIT
for _ in $(seq 50); do [ -s "$tmp/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$tmp/display")"

pin() { taskset -c "$cores" "$@"; }
median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }
game() {  # -> the run's median frame ms (the game's own figure, after its first 10 frames)
    pin "$velmo" --prefs "$tmp/prefs.json" --scene GamePlay --size "$size" --frames "$frames" \
        --uncapped --stats 2>/dev/null | grep -o 'median [0-9.]*' | awk '{print $2}'
}
replay() {  # -> the run's median ms between frame ends, after the first 10 frames
    pin glretrace --pframe-times "$tmp/game.trace" 2>/dev/null |
        awk '/^rendering_finished/ {n++; if (n > 11) print ($2 - last) / 1e6; last = $2}' | median
}

game >/dev/null  # warm the shader cache
pin apitrace trace --output "$tmp/game.trace" "$velmo" --prefs "$tmp/prefs.json" --scene GamePlay \
    --size "$size" --frames "$frames" --uncapped >/dev/null 2>&1
replay >/dev/null
for _ in $(seq "$runs"); do
    game >>"$tmp/game"
    replay >>"$tmp/replay"
done
g=$(median <"$tmp/game")
r=$(median <"$tmp/replay")
echo "GamePlay at $size on cores $cores, llvmpipe with LP_NUM_THREADS=$threads, limiter off;"
echo "medians of $runs interleaved runs of $frames frames"
printf '  %-28s %7.2f ms  %5.1f fps  (runs: %s)\n' "the game" "$g" \
    "$(awk -v f="$g" 'BEGIN {print 1000 / f}')" "$(tr '\n' ' ' <"$tmp/game")"
printf '  %-28s %7.2f ms  %5.1f fps  (runs: %s)\n' "glretrace of its GL stream" "$r" \
    "$(awk -v f="$r" 'BEGIN {print 1000 / f}')" "$(tr '\n' ' ' <"$tmp/replay")"
printf '  game / replay: %.2f\n' "$(awk -v a="$g" -v b="$r" 'BEGIN {print a / b}')"
echo "  machine load: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
