#!/usr/bin/env bash
# The whole autoplay of every level, headless: simulated game seconds per
# wall second and the peak memory, medians of several runs. Not a test: it
# measures, it does not judge.
#
#   bench/autoplay.sh [path/to/velmo-headless] [runs]
set -euo pipefail
cd "$(dirname "$0")/.."
velmo="${1:-build/release/velmo-headless}"
runs="${2:-5}"
rates=()
mems=()
for _ in $(seq "$runs"); do
    line="$("$velmo" --headless --autoplay --quiet --stats | grep '^velmo: ')"
    # velmo: 7064 frames, 117.733 s simulated, 0.471 s wall, peak memory 14.1 MB
    sim="$(sed -E 's/.* ([0-9.]+) s simulated.*/\1/' <<<"$line")"
    wall="$(sed -E 's/.* ([0-9.]+) s wall.*/\1/' <<<"$line")"
    mem="$(sed -E 's/.*peak memory ([0-9.]+) MB.*/\1/' <<<"$line")"
    rates+=("$(awk -v s="$sim" -v w="$wall" 'BEGIN { printf "%.0f", (w > 0 ? s / w : 0) }')")
    mems+=("$mem")
done
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }
echo "autoplay of every level, $runs runs: $(median "${rates[@]}") simulated s per wall s (median), peak memory $(median "${mems[@]}") MB (median)"
