#!/usr/bin/env bash
# The windowed game with no network at all: in a network namespace of its own
# (a loopback that is down, no route anywhere) the autopilot plays level 1 in
# the real window from a fresh store and wins it. The connectivity screen never
# comes up, the adverts are asked for and none fills.
#
#   scripts/offline-window.sh [path/to/velmo]
#
# Where this machine does not let a process make a network namespace (no
# unshare, user namespaces switched off, a container without the right) it
# says so and skips with status 0: nothing can be shown there.
set -uo pipefail
cd "$(dirname "$0")/.."
velmo="${1:-build/release/velmo}"
[ -x "$velmo" ] || { echo "offline-window: no game binary at $velmo" >&2; exit 2; }
command -v xvfb-run >/dev/null || { echo "offline-window: xvfb-run is missing (scripts/install-deps.sh ci)" >&2; exit 2; }

isolate=()
for try in "unshare -rn" "unshare -n"; do
    if $try true 2>/dev/null; then
        read -ra isolate <<<"$try"
        break
    fi
done
if [ ${#isolate[@]} -eq 0 ]; then
    echo "offline-window: skipped: this machine does not allow a network namespace here" \
        "($(unshare -rn true 2>&1 | head -1))"
    exit 0
fi

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
export HOME="$tmp/home" XDG_DATA_HOME="$tmp/data" XDG_CACHE_HOME="$tmp/cache" XDG_CONFIG_HOME="$tmp/config"
export MESA_SHADER_CACHE_DIR="$tmp/mesa" SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1
mkdir -p "$HOME"

failed=0
fail() {
    echo "FAIL  $1"
    sed 's/^/      /' "$tmp/out.txt" | tail -30
    failed=1
}

# The namespace really has no way out: no default route in either table.
"${isolate[@]}" sh -c 'cat /proc/net/route /proc/net/ipv6_route' >"$tmp/routes.txt" 2>&1
if awk '$2 == "00000000" && $8 == "00000000" { found = 1 } $2 == "00" && $1 ~ /^0+$/ && $10 != "lo" { found = 1 } END { exit !found }' "$tmp/routes.txt"; then
    cp "$tmp/routes.txt" "$tmp/out.txt"
    fail "the namespace still has a default route"
fi

"${isolate[@]}" xvfb-run -a -s "-screen 0 1280x720x24" "$velmo" --prefs "$tmp/fresh/prefs.json" \
    --autoplay --level 1 >"$tmp/out.txt" 2>&1
status=$?
if [ "$status" -ne 0 ] || ! grep -q "1 of 1 levels won" "$tmp/out.txt"; then
    fail "level 1 is won in the window with no network (status $status)"
elif grep -q "Check internet connection" "$tmp/out.txt"; then
    fail "the connectivity screen came up with no network"
elif ! grep -q "Banner Requested" "$tmp/out.txt" || ! grep -q "Banner Failed Loading" "$tmp/out.txt"; then
    fail "the banner was asked for and did not fill"
elif grep -Eq "Banner Loaded|OnInterstitialLoaded|OnRewardedVideoLoaded|Rectangle Loaded" "$tmp/out.txt"; then
    fail "an advert filled with no network"
else
    echo "ok    level 1 won in the window with no network ($(grep -m1 'level  1' "$tmp/out.txt")), no connectivity screen, no advert filled"
fi
exit "$failed"
