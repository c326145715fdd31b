#!/usr/bin/env bash
# Installs the built program into a temporary prefix, validates its desktop entry and
# AppStream metadata, looks for its icons and manual pages, starts the installed program (through its bin/ link) as a real window under a
# private X server, switches the output on, and expects the tone file beside the
# installed executable.
#
#   install_test.sh BUILD_DIR DRIVER BINDIR LIBDIR DATADIR APP_ID ICON_SIDES
#
# BINDIR, LIBDIR and DATADIR are the build's install directories, relative to the prefix;
# APP_ID names the desktop entry, the metadata and the icons; ICON_SIDES are the sides of
# the rendered icons, as the build has them ("48 64 128 256").
set -u

if [ $# -ne 7 ]; then
    echo "usage: $0 BUILD_DIR DRIVER BINDIR LIBDIR DATADIR APP_ID ICON_SIDES" >&2
    exit 2
fi
build=$1 driver=$2 bindir=$3 libdir=$4 datadir=$5 app_id=$6
read -r -a icon_sides <<<"$7"
[ ${#icon_sides[@]} -gt 0 ] || { echo "$0: no icon sides" >&2; exit 2; }

# shellcheck source=common.sh
source "$(dirname "$0")/common.sh"
e2e_begin e2e_install
fail_logs=(install.log xvfb.log app.log)
prefix="$dir/prefix"

cmake --install "$build" --prefix "$prefix" >"$dir/install.log" 2>&1 || fail "install failed"

program="$prefix/$libdir/mirelda/mirelda"
link="$prefix/$bindir/mirelda"
desktop="$prefix/$datadir/applications/$app_id.desktop"
metainfo="$prefix/$datadir/metainfo/$app_id.metainfo.xml"
[ -x "$program" ] || fail "no program at $program"
[ "$(readlink -f "$link")" = "$(readlink -f "$program")" ] ||
    fail "$link does not lead to $program"
[ -s "$prefix/$datadir/icons/hicolor/scalable/apps/$app_id.svg" ] || fail "icon missing"
for side in "${icon_sides[@]}"; do
    png="$prefix/$datadir/icons/hicolor/${side}x$side/apps/$app_id.png"
    [ "$(head -c 4 "$png" 2>/dev/null | tail -c 3)" = PNG ] || fail "no PNG icon at $png"
done
for page in man/man1/mirelda.1 man/de/man1/mirelda.1; do
    [ -s "$prefix/$datadir/$page" ] || fail "manual page $page missing"
done
[ -s "$desktop" ] || fail "desktop entry missing"
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $desktop"
grep -qx "Exec=$link" "$desktop" || fail "desktop entry does not start $link"
grep -qx "Categories=Utility;" "$desktop" || fail "desktop entry is not in Utility"
grep -qx "Icon=$app_id" "$desktop" || fail "desktop entry does not name the icon $app_id"
appstreamcli validate --no-net "$metainfo" >"$dir/appstream.log" 2>&1 ||
    { cat "$dir/appstream.log" >&2; fail "appstreamcli rejects $metainfo"; }
echo "installed into $prefix; desktop entry and metadata valid"

start_xvfb
env -u LANGUAGE -u LC_ALL -u LC_NUMERIC -u LC_MESSAGES LANG=de_DE.UTF-8 DISPLAY="$display" \
    QT_QPA_PLATFORM=xcb ASAN_OPTIONS="$asan_options" LSAN_OPTIONS="$lsan_options" \
    MIRELDA_DRIVER=quit LD_PRELOAD="$driver" \
    timeout -k 5 60 "$link" >"$dir/app.log" 2>&1
rc=$?
[ $rc -eq 0 ] || fail "installed program left with exit code $rc"
grep -q "^mirelda_driver: quit: [0-9]* checks, 0 failed" "$dir/app.log" || fail "driver did not finish"

# The "50" preset plays 40 Hz; its tone file belongs beside the installed executable.
tone="$prefix/$libdir/mirelda/Sound/40.wav"
[ "$(stat -c %s "$tone" 2>/dev/null)" = 11071 ] || fail "no 11071-byte tone file at $tone"
echo "install test passed: $tone"
