#!/usr/bin/env bash
# Plays every level in the headless game built for Node and fails unless all
# are won; then prints its wall time beside the native build's (when given and
# built), each the median of three runs.
#   tests/web/autoplay-node.sh NODE_JS [NATIVE_BINARY]
set -euo pipefail
node_js=$1
native=${2:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

log=$work/node.log
if ! node "$node_js" --headless --autoplay --prefs "$work/prefs.json" >"$log" 2>&1; then
  tail -20 "$log"
  echo "web autoplay: FAIL: the Node build's autoplay exited with an error" >&2
  exit 1
fi
summary=$(grep -E '^[0-9]+ of [0-9]+ levels won$' "$log" || true)
read -r won _ total _ <<<"${summary:-0 of -1}"
if [ "$won" != "$total" ]; then
  grep -E '^level ' "$log" || tail -20 "$log"
  echo "web autoplay: FAIL: the Node build won ${won} of ${total} levels" >&2
  exit 1
fi
echo "web autoplay: the Node build: ${summary}"

# Median wall seconds of three runs of a command, each on a fresh preference file.
median() {
  local times=()
  for i in 1 2 3; do
    local start end
    start=$(date +%s.%N)
    "$@" --headless --autoplay --prefs "$work/bench$i.json" >/dev/null 2>&1
    end=$(date +%s.%N)
    times+=("$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f", b - a }')")
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n 2p
}
line="web autoplay: benchmark, wall time of the whole run (median of 3): node $(median node "$node_js") s"
if [ -n "$native" ] && [ -x "$native" ]; then
  line+=", native $(median "$native") s"
fi
echo "$line"
