#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks the install as a distribution would take it. Installs the release build into
# a temporary prefix, moves the prefix elsewhere (an installed game must find its content
# from its own place, never from the source tree), and runs it from another folder:
# - what is installed where: the game in bin/, velmo-headless off the PATH in
#   libexec/velmo/, the man page, the licences, the icons at every size;
# - stripped, under 12 MB in all, and no path of the source tree in a binary;
# - the content check, one level of the autopilot and the version, from the install;
#   with share/velmo gone, one clear error naming it (never the build's content);
# - velmo-headless loads nothing of SDL, GL or audio;
# - desktop-file-validate, appstreamcli validate without the network, and with it
#   against a local stand-in of the site that serves the screenshots the game makes here;
# - the window sets its icon (under Xvfb);
# - scripts/install-deps.sh on a system without apt-get.
#
#   scripts/check-install.sh [build folder]
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir="$PWD"
build="${1:-build/release}"
tmp="$(mktemp -d)"
server=
cleanup() {
    [ -n "$server" ] && kill "$server" 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT
export VELMO_PREFS="$tmp/prefs/prefs.json"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
unset VELMO_CONTENT

passed=0
fail() { echo "check-install: FAIL: $*" >&2; exit 1; }
ok() { passed=$((passed + 1)); echo "ok    $*"; }
need() {  # need TOOL PACKAGE: the validators are part of the check, not optional
    command -v "$1" >/dev/null || fail "$1 is not installed (Debian: $2; scripts/install-deps.sh ci)"
}
need desktop-file-validate desktop-file-utils
need appstreamcli appstream
need readelf binutils

cmake --install "$build" --prefix "$tmp/staged" >/dev/null
mv "$tmp/staged" "$tmp/game"
game="$tmp/game"
velmo="$game/bin/velmo"
headless="$game/libexec/velmo/velmo-headless"
metainfo="$game/share/metainfo/com.velmo.babycare.metainfo.xml"
for f in bin/velmo libexec/velmo/velmo-headless share/velmo/scenes/GamePlay.json \
         share/applications/com.velmo.babycare.desktop share/metainfo/com.velmo.babycare.metainfo.xml \
         share/icons/hicolor/scalable/apps/com.velmo.babycare.svg share/man/man6/velmo.6 \
         share/doc/velmo/LICENSE share/doc/velmo/LICENSE.content; do
    [ -e "$game/$f" ] || fail "not installed: $f"
done
for size in 16 24 32 48 64 128 256; do
    icon="$game/share/icons/hicolor/${size}x${size}/apps/com.velmo.babycare.png"
    [ -e "$icon" ] || fail "no ${size}x${size} icon"
    file "$icon" | grep -q "$size x $size" || fail "the ${size}x${size} icon is $(file -b "$icon")"
done
[ ! -e "$game/bin/velmo-headless" ] || fail "velmo-headless is on the user's PATH (bin/)"
ok "installed: the game in bin/, velmo-headless in libexec/velmo/, man page, licences, 7 icon sizes"

for binary in "$velmo" "$headless"; do
    if readelf -S "$binary" | grep -Eq '\.(symtab|debug_info)'; then
        fail "$(basename "$binary") is installed with its symbols or debugging information"
    fi
    if grep -qF "$source_dir" "$binary"; then
        fail "$(basename "$binary") holds a path of the source tree ($source_dir)"
    fi
done
bytes="$(du -sb "$game" | cut -f1)"
[ "$bytes" -lt 12000000 ] || fail "the install is $bytes bytes, above 12 MB"
ok "stripped, no source path in a binary, $((bytes / 1000)) kB in all"

cd /
out="$("$headless" --check-content)" || fail "the content check of the installed game failed: $out"
grep -q "^ok    $game/share/velmo/scenes/GamePlay.json" <<<"$out" ||
    fail "the installed game did not read its own share/velmo: $out"
"$headless" --headless --autoplay --level 1 --quiet | grep -q "1 of 1 levels won" ||
    fail "the installed game did not win level 1"
"$velmo" --version | grep -q "^velmo " || fail "velmo --version printed nothing"
ok "the installed game checks its own content, wins level 1, tells its version"

# Without its content the installed game says so, naming its own place, and plays
# nothing else.
mv "$game/share/velmo" "$tmp/moved-content"
for binary in "$velmo" "$headless"; do
    status=0
    out="$("$binary" --check-content 2>&1)" || status=$?
    [ "$status" -eq 1 ] || fail "$(basename "$binary") without share/velmo exited $status: $out"
    [ "$(wc -l <<<"$out")" -eq 1 ] || fail "more than one line without share/velmo: $out"
    grep -qF "$game/share/velmo/scenes is not there" <<<"$out" ||
        fail "the error does not name the installed content: $out"
    if grep -qF "$source_dir" <<<"$out"; then fail "the error names the source tree: $out"; fi
done
mv "$tmp/moved-content" "$game/share/velmo"
ok "without share/velmo: one line naming it, exit 1, nothing of the build's"
cd - >/dev/null

if libs="$(ldd "$headless")"; then
    if grep -Ei "sdl|libgl|epoxy|asound|pulse|png" <<<"$libs"; then
        fail "velmo-headless loads a windowing, GL or audio library"
    fi
fi
ok "velmo-headless loads no windowing, GL or audio library"

# Every option of --help is in the man page (roff writes - as \-).
man_text="$(sed 's/\\-/-/g' "$game/share/man/man6/velmo.6")"
for option in $("$velmo" --help | grep -oE '^  --[a-z-]+'); do
    grep -qF -- "$option" <<<"$man_text" || fail "the man page lacks $option"
done
if command -v groff >/dev/null; then
    warnings="$(groff -man -ww -z "$game/share/man/man6/velmo.6" 2>&1)"
    [ -z "$warnings" ] || fail "groff warns about the man page: $warnings"
fi
ok "velmo(6) names every option"

# A --screenshot into a folder that is not there is refused before the window opens.
status=0
out="$("$velmo" --screenshot /no/such/folder/shot.png 2>&1)" || status=$?
[ "$status" -eq 2 ] && grep -q "/no/such/folder is not a folder" <<<"$out" ||
    fail "--screenshot into a missing folder: status $status, $out"
ok "--screenshot into a missing folder: one line, exit 2"

desktop-file-validate "$game/share/applications/com.velmo.babycare.desktop" ||
    fail "desktop-file-validate"
appstreamcli validate --no-net --explain "$metainfo" >/dev/null ||
    fail "appstreamcli validate --no-net: $(appstreamcli validate --no-net --explain "$metainfo")"
ok "desktop-file-validate, appstreamcli validate --no-net"

if ! command -v xvfb-run >/dev/null || ! command -v xdotool >/dev/null ||
    ! command -v xprop >/dev/null; then
    fail "the window checks need xvfb-run, xdotool and xprop (scripts/install-deps.sh ci)"
fi

# The network-on validation reaches every URL of the metadata: the screenshots, made here
# by the installed game, served from this machine where the metadata would name their site.
scripts/make-screenshots.sh "$velmo" "$tmp/site/shots"
base="$(grep -oE '>[^<]*/level\.png<' "$metainfo" | sed 's/^>//; s|/level\.png<$||')"
[ -n "$base" ] || fail "the metadata names no level.png screenshot"
python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$tmp/site" >"$tmp/server.log" 2>&1 &
server=$!
port=
for _ in $(seq 200); do  # until the server says where it listens
    port="$(grep -oE 'port [0-9]+' "$tmp/server.log" | grep -oE '[0-9]+' || true)"
    [ -n "$port" ] && break
    kill -0 "$server" 2>/dev/null || fail "the local web server stopped: $(cat "$tmp/server.log")"
    sleep 0.05
done
[ -n "$port" ] || fail "the local web server did not start"
sed "s|$base/|http://127.0.0.1:$port/shots/|" "$metainfo" >"$tmp/com.velmo.babycare.metainfo.xml"
grep -q "127.0.0.1:$port/shots/menu.png" "$tmp/com.velmo.babycare.metainfo.xml" ||
    fail "the screenshot URLs were not pointed at the stand-in"
appstreamcli validate --explain "$tmp/com.velmo.babycare.metainfo.xml" >"$tmp/validate.txt" ||
    fail "appstreamcli validate with the network: $(cat "$tmp/validate.txt")"
grep -q "GET /shots/won.png" "$tmp/server.log" || fail "the validator did not fetch the screenshots"
kill "$server"
server=
ok "appstreamcli validate with the network: every URL reached, the screenshots the game made"

# The window sets its icon: the window manager's property holds the 64 x 64 picture.
cat >"$tmp/icon.sh" <<'EOF'
"$1" --frames 100000 >/dev/null 2>&1 &
game=$!
id="$(timeout 60 xdotool search --sync --name '^Velmo$' | head -1)"
xprop -id "$id" _NET_WM_ICON | head -c 200
kill "$game"
EOF
icon="$(xvfb-run -a -s "-screen 0 1280x720x24" bash "$tmp/icon.sh" "$velmo")"
grep -q "Icon (64 x 64)" <<<"$icon" || fail "the window has no icon: $icon"
ok "the window's icon is set"

# Set-up off Debian: without apt-get the script says what to install, by purpose, and
# playing asks for no test or CI tool.
mkdir -p "$tmp/no-apt"
for group in "play" "desktop ci"; do
    status=0
    # shellcheck disable=SC2086 # the groups are words
    out="$(PATH="$tmp/no-apt" "$BASH" scripts/install-deps.sh $group 2>&1)" || status=$?
    [ "$status" -eq 0 ] || fail "install-deps.sh $group without apt-get exited $status: $out"
    grep -q "has no apt-get" <<<"$out" && grep -q "libsdl2-dev *SDL2, the window" <<<"$out" ||
        fail "install-deps.sh $group without apt-get: $out"
    if grep -q "command not found" <<<"$out"; then fail "install-deps.sh $group: $out"; fi
    if [ "$group" = play ]; then
        if grep -Eq "xvfb|xdotool|appstream|desktop-file-utils|libgtest" <<<"$out"; then
            fail "playing asks for a test or CI tool: $out"
        fi
    else
        grep -q "xvfb" <<<"$out" || fail "install-deps.sh ci without apt-get lists no Xvfb: $out"
    fi
done
ok "install-deps.sh without apt-get: what to install and why; play needs no test tools"

echo "check-install: $passed passed, 0 failed"
