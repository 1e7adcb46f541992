#!/usr/bin/env bash
# Runs every libFuzzer target of build/fuzz for SECONDS each (default 300) on a copy of
# its seed corpus in fuzz/corpus/<name>, so the committed seeds stay as they are.
# The parsers of one short string or a few bytes (the command line, the advert
# settings, the input scripts, the WAV reader) run a hundred thousand inputs a
# second and get a third of that (at least 5 s), which keeps CI's run of seven
# targets near two minutes.
# A crash, a leak, a hang or a sanitizer report fails the run; the input that caused
# it is saved in build/fuzz/crashes/<name>/ and named in the output.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-300}"
status=0
for target in build/fuzz/velmo_fuzz_*; do
  [ -x "$target" ] || continue
  name="${target##*/velmo_fuzz_}"
  time="$seconds"
  case "$name" in
    commandline | ads | inputs | wav) time=$((seconds / 3 > 5 ? seconds / 3 : 5)) ;;
  esac
  work="build/fuzz/corpus/$name"
  crashes="build/fuzz/crashes/$name"
  mkdir -p "$work" "$crashes"
  cp -n fuzz/corpus/"$name"/* "$work"/ 2>/dev/null || true
  dict=()
  [ -f "fuzz/$name.dict" ] && dict=(-dict="fuzz/$name.dict")
  echo "== fuzz $name for ${time}s"
  if ! "$target" "$work" "${dict[@]}" -max_total_time="$time" -timeout=10 \
      -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 \
      -artifact_prefix="$crashes/" >"build/fuzz/$name.log" 2>&1; then
    echo "fuzz $name FAILED; the input is in $crashes/:" >&2
    ls "$crashes" >&2
    tail -40 "build/fuzz/$name.log" >&2
    status=1
  else
    grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "build/fuzz/$name.log" || true
  fi
done
exit $status
