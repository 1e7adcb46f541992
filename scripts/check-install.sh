#!/usr/bin/env bash
# Installs the release build into a temporary prefix, moves the prefix
# elsewhere (an installed game must find its content from its own place, not
# from the source tree), and runs it from another folder: the content check,
# one level of the autopilot, the version. Also checks that velmo-headless
# loads nothing of SDL, GL or audio, and validates the desktop entry and the
# AppStream metadata where the validators are installed.
#
#   scripts/check-install.sh [build folder]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/release}"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
export VELMO_PREFS="$tmp/prefs/prefs.json"
unset VELMO_CONTENT

fail() { echo "check-install: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$tmp/staged" >/dev/null
mv "$tmp/staged" "$tmp/game"
bin="$tmp/game/bin"
for f in bin/velmo bin/velmo-headless share/velmo/scenes/GamePlay.json \
         share/applications/com.velmo.babycare.desktop \
         share/metainfo/com.velmo.babycare.metainfo.xml \
         share/icons/hicolor/scalable/apps/com.velmo.babycare.svg \
         share/icons/hicolor/256x256/apps/com.velmo.babycare.png; do
    [ -e "$tmp/game/$f" ] || fail "not installed: $f"
done

cd /
out="$("$bin/velmo-headless" --check-content)" || fail "the content check of the installed game failed"
grep -q "^ok    $tmp/game/share/velmo/scenes/GamePlay.json" <<<"$out" ||
    fail "the installed game did not read its own share/velmo: $out"
"$bin/velmo-headless" --headless --autoplay --level 1 --quiet | grep -q "1 of 1 levels won" ||
    fail "the installed game did not win level 1"
"$bin/velmo" --version | grep -q "^velmo " || fail "velmo --version printed nothing"

if libs="$(ldd "$bin/velmo-headless")"; then
    if grep -Ei "sdl|libgl|epoxy|asound|pulse|png" <<<"$libs"; then
        fail "velmo-headless loads a windowing, GL or audio library"
    fi
fi

cd - >/dev/null
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$tmp/game/share/applications/com.velmo.babycare.desktop"
fi
if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$tmp/game/share/metainfo/com.velmo.babycare.metainfo.xml" >/dev/null
fi
echo "check-install: the installed game runs from $tmp/game"
