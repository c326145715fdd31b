#!/usr/bin/env bash
# Installs the built program into a temporary prefix, validates its desktop entry,
# starts the installed program (through its bin/ link) as a real window under a
# private X server, switches the output on, and expects the tone file beside the
# installed executable.
#
#   install_test.sh BUILD_DIR DRIVER
set -u

if [ $# -ne 2 ]; then
    echo "usage: $0 BUILD_DIR DRIVER" >&2
    exit 2
fi
build=$1 driver=$2

dir=$(mktemp -d "${TMPDIR:-/tmp}/mirelda-install.XXXXXX") || exit 1
xvfb_pid=""
prefix="$dir/prefix"

source "$(dirname "$0")/common.sh"

trap '[ -n "$xvfb_pid" ] && stop "$xvfb_pid"; rm -rf "$dir"' EXIT
fail() {
    echo "e2e_install: $*" >&2
    for log in "$dir/install.log" "$dir/xvfb.log" "$dir/app.log"; do
        [ -s "$log" ] && { echo "--- $log" >&2; cat "$log" >&2; }
    done
    exit 1
}

cmake --install "$build" --prefix "$prefix" >"$dir/install.log" 2>&1 || fail "install failed"

program="$prefix/lib/mirelda/mirelda"
desktop="$prefix/share/applications/mirelda.desktop"
[ -x "$program" ] || fail "no program at $program"
[ "$(readlink -f "$prefix/bin/mirelda")" = "$(readlink -f "$program")" ] ||
    fail "bin/mirelda does not lead to $program"
[ -s "$prefix/share/icons/hicolor/scalable/apps/mirelda.svg" ] || fail "icon missing"
[ -s "$desktop" ] || fail "desktop entry missing"
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $desktop"
grep -qx "Exec=$prefix/bin/mirelda" "$desktop" || fail "desktop entry does not start $prefix/bin/mirelda"
grep -qx "Categories=Utility;" "$desktop" || fail "desktop entry is not in Utility"
echo "installed into $prefix; desktop entry valid"

start_xvfb
env -u LC_ALL -u LC_NUMERIC -u LC_MESSAGES LANG=de_DE.UTF-8 DISPLAY="$display" \
    QT_QPA_PLATFORM=xcb ASAN_OPTIONS="$asan_options" MIRELDA_DRIVER=quit LD_PRELOAD="$driver" \
    timeout -k 5 60 "$prefix/bin/mirelda" >"$dir/app.log" 2>&1
rc=$?
[ $rc -eq 0 ] || fail "installed program left with exit code $rc"
grep -q "^mirelda_driver: quit: [0-9]* checks, 0 failed" "$dir/app.log" || fail "driver did not finish"

# The "50" preset plays 40 Hz; its tone file belongs beside the installed executable.
tone="$prefix/lib/mirelda/Sound/40.wav"
[ "$(stat -c %s "$tone" 2>/dev/null)" = 11071 ] || fail "no 11071-byte tone file at $tone"
echo "install test passed: $tone"
