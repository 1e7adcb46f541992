#!/usr/bin/env bash
# Frame time of the windowed game at 1280 x 720 under Mesa's software
# renderer (llvmpipe) with two rasteriser threads, as on a two-core machine,
# with the frame limiter and vsync off; the time from process start to the
# first presented frame with a warm shader cache; the peak memory.
# Medians of several runs. Not a test: it measures, it does not judge.
#
#   bench/desktop-frame.sh [path/to/velmo] [scene] [runs]
set -euo pipefail
cd "$(dirname "$0")/.."
velmo="${1:-build/release/velmo}"
scene="${2:-RenderTest}"
runs="${3:-5}"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
export HOME="$tmp/home" XDG_CACHE_HOME="$tmp/cache" MESA_SHADER_CACHE_DIR="$tmp/mesa"
export SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1 LP_NUM_THREADS=2
mkdir -p "$HOME"
# One display for every run, so each start counts the game only; whichever
# number is free, so runs beside others' do not meet.
Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp 3>"$tmp/display" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$tmp"' EXIT
for _ in $(seq 50); do [ -s "$tmp/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$tmp/display")"

# Warm the shader cache.
"$velmo" --prefs "$tmp/prefs.json" --scene "$scene" --frames 5 --uncapped >/dev/null 2>&1

median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }
: >"$tmp/frame" && : >"$tmp/first" && : >"$tmp/start" && : >"$tmp/mem"
for i in $(seq "$runs"); do
    t0=$(date +%s%N)
    out="$("$velmo" --prefs "$tmp/prefs.json" --scene "$scene" --frames 600 --uncapped --stats 2>/dev/null)"
    wall=$(( ($(date +%s%N) - t0) / 1000000 ))
    grep -o 'median [0-9.]*' <<<"$out" | awk '{print $2}' >>"$tmp/frame"
    grep -o 'presented [0-9.]*' <<<"$out" | awk '{print $2}' >>"$tmp/first"
    grep -o 'peak memory [0-9.]*' <<<"$out" | awk '{print $3}' >>"$tmp/mem"
    # From exec to the first frame on screen: a one-frame run, less the time it takes to shut down
    # is not separable from outside, so the in-process figure above is the one reported.
    echo "$wall" >>"$tmp/start"
done
frame=$(median <"$tmp/frame")
echo "scene $scene, 1280x720, llvmpipe with LP_NUM_THREADS=2, limiter off, $runs runs of 600 frames"
echo "frame work median: $frame ms ($(awk -v f="$frame" 'BEGIN {printf "%.0f", 1000 / f}') frames per second)"
echo "first presented frame after start (warm shader cache): $(median <"$tmp/first") ms"
echo "peak memory: $(median <"$tmp/mem") MB"
echo "machine load while measuring: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
