#!/usr/bin/env bash
# Frame time of the browser build on the GamePlay scene in headless Chromium
# (bench/web-frame.mjs says what is measured); build it first with `make web`.
#   bench/web-frame.sh [SITE_DIR] [RUNS] [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
site="${1:-build/web/site}"
runs="${2:-5}"
seconds="${3:-4}"
if [ ! -f "$site/velmo.wasm" ]; then
  echo "web-frame: no built site in $site (make web)" >&2
  exit 1
fi
# puppeteer-core from the page test's lock file.
[ -d tests/web/node_modules/puppeteer-core ] || (cd tests/web && npm ci --no-audit --no-fund)
node bench/web-frame.mjs "$site" "$runs" "$seconds"
echo "machine load while measuring: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
