#!/usr/bin/env bash
# A desktop frame side by side with its floor: the game's frame (and, when
# given, another build's) against the trivial GL program drawing the same
# triangles in the same draws, with new uniforms every draw and with none.
# Runs interleaved, so a busy host slows all alike; medians of the runs.
# llvmpipe with two rasteriser threads, limiter and vsync off. Not a test.
#
#   bench/frame-vs-floor.sh [WxH] [runs] [other-velmo]
set -euo pipefail
cd "$(dirname "$0")/.."
size="${1:-1280x720}"
runs="${2:-5}"
other="${3:-}"
velmo=build/release/velmo
floor=build/release/velmo_bench_gl_floor
# A GamePlay frame of the shipped content: 7,848 triangles in 136 mesh draws.
triangles=7848
draws=136
tmp="$(mktemp -d)"
export HOME="$tmp/home" XDG_CACHE_HOME="$tmp/cache" MESA_SHADER_CACHE_DIR="$tmp/mesa"
export SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1 LP_NUM_THREADS=2
mkdir -p "$HOME"
# A display of its own, whichever number is free, so runs beside others' do not meet.
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$tmp/display" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$tmp"' EXIT
for _ in $(seq 50); do [ -s "$tmp/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$tmp/display")"

game() {  # velmo binary -> median frame ms of one run
    "$1" --prefs "$tmp/prefs.json" --scene GamePlay --size "$size" --frames 400 --uncapped \
        --stats 2>/dev/null | grep -o 'median [0-9.]*' | awk '{print $2}'
}
floorRun() {  # uniforms|none -> median frame ms of one run
    "$floor" "$size" "$triangles" "$draws" "$1" 400 | grep -o 'median [0-9.]*' | awk '{print $2}'
}
median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }

game "$velmo" >/dev/null  # warm the shader cache
[ -n "$other" ] && game "$other" >/dev/null
for i in $(seq "$runs"); do
    game "$velmo" >>"$tmp/game"
    [ -n "$other" ] && game "$other" >>"$tmp/other"
    floorRun uniforms >>"$tmp/uniforms"
    floorRun none >>"$tmp/none"
done
g=$(median <"$tmp/game")
n=$(median <"$tmp/none")
echo "GamePlay at $size, llvmpipe with LP_NUM_THREADS=2, limiter off; medians of $runs interleaved runs"
printf '  %-52s %7.2f ms  %5.1f fps  %.2fx the floor\n' "this build ($velmo)" "$g" \
    "$(awk -v f="$g" 'BEGIN {print 1000 / f}')" "$(awk -v a="$g" -v b="$n" 'BEGIN {print a / b}')"
if [ -n "$other" ]; then
    o=$(median <"$tmp/other")
    printf '  %-52s %7.2f ms  %5.1f fps  %.2fx the floor\n' "$other" "$o" \
        "$(awk -v f="$o" 'BEGIN {print 1000 / f}')" "$(awk -v a="$o" -v b="$n" 'BEGIN {print a / b}')"
fi
u=$(median <"$tmp/uniforms")
printf '  %-52s %7.2f ms  %5.1f fps\n' "floor, $triangles triangles, $draws draws, new uniforms each" "$u" \
    "$(awk -v f="$u" 'BEGIN {print 1000 / f}')"
printf '  %-52s %7.2f ms  %5.1f fps\n' "floor, the same with no uniform changes" "$n" \
    "$(awk -v f="$n" 'BEGIN {print 1000 / f}')"
echo "  machine load: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
