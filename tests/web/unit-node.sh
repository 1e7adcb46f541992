#!/usr/bin/env bash
# Runs the GoogleTest suite built as wasm under Node (on the host's files), split
# into SHARDS processes at once with GoogleTest's own sharding, as ctest runs the
# native suite in parallel; fails if any shard fails. Each shard's report is
# printed once all have ended, failures and skips with their reasons.
#   tests/web/unit-node.sh TESTS_JS [SHARDS]
set -uo pipefail
tests_js=$(realpath "$1")
shards=${2:-2}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

pids=()
for ((i = 0; i < shards; ++i)); do
  GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$i node "$tests_js" --gtest_brief=1 --gtest_color=no \
    >"$work/shard$i.log" 2>&1 &
  pids+=($!)
done
failed=0
for ((i = 0; i < shards; ++i)); do
  if ! wait "${pids[$i]}"; then failed=1; fi
done
passed=0 skipped=0
for ((i = 0; i < shards; ++i)); do
  echo "== shard $((i + 1)) of $shards"
  grep -v '^Running main() from' "$work/shard$i.log"
  n=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\?\.$/\1/p' "$work/shard$i.log")
  s=$(sed -n 's/^\[  SKIPPED \] \([0-9]*\) tests\?, listed below:$/\1/p; s/^\[  SKIPPED \] \([0-9]*\) tests\?\.$/\1/p' "$work/shard$i.log" | head -1)
  passed=$((passed + ${n:-0}))
  skipped=$((skipped + ${s:-0}))
done
if [ "$failed" -ne 0 ]; then
  echo "web unit: FAIL: the suite in wasm under Node failed (see above)" >&2
  exit 1
fi
echo "web unit: the suite in wasm under Node: $passed passed, $skipped skipped (not in wasm)"
