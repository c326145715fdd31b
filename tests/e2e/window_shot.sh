#!/usr/bin/env bash
# Starts a private X server, runs a copy of the program on it as a real window,
# finds the window by its title, takes a screenshot of its client area and checks
# it. The screenshot is kept at SHOT. Program and X server are stopped by their
# pids, also when a step fails. LANG is the desktop's language (German by default).
#
#   window_shot.sh PROGRAM DRIVER SHOTCHECK SHOT [LANG]
set -u

if [ $# -lt 4 ] || [ $# -gt 5 ]; then
    echo "usage: $0 PROGRAM DRIVER SHOTCHECK SHOT [LANG]" >&2
    exit 2
fi
program=$1 driver=$2 shotcheck=$3 shot=$4 lang=${5:-de_DE.UTF-8}
title="Mirelda V1.3"

dir=$(mktemp -d "${TMPDIR:-/tmp}/mirelda-e2e.XXXXXX") || exit 1
xvfb_pid="" app_pid=""

# shellcheck source=common.sh
source "$(dirname "$0")/common.sh"

cleanup() {
    [ -n "$app_pid" ] && stop "$app_pid"
    [ -n "$xvfb_pid" ] && stop "$xvfb_pid"
    rm -rf "$dir"
}
trap cleanup EXIT
fail() {
    echo "e2e_window: $*" >&2
    for log in "$dir/xvfb.log" "$dir/app.log"; do
        [ -s "$log" ] && { echo "--- $log" >&2; cat "$log" >&2; }
    done
    exit 1
}

for tool in Xvfb xwininfo import; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (tools/setup installs it)"
done
cp "$program" "$dir/mirelda" || fail "cannot copy $program"

start_xvfb

# The driver only reports when the window is painted and closes it when asked.
env -u LANGUAGE -u LC_ALL -u LC_NUMERIC -u LC_MESSAGES LANG="$lang" DISPLAY="$display" \
    QT_QPA_PLATFORM=xcb ASAN_OPTIONS="$asan_options" LSAN_OPTIONS="$lsan_options" \
    MIRELDA_DRIVER=hold MIRELDA_DRIVER_READY="$dir/ready" MIRELDA_DRIVER_CLOSE="$dir/close" \
    LD_PRELOAD="$driver" "$dir/mirelda" >"$dir/app.log" 2>&1 &
app_pid=$!
wait_for_file "$dir/ready" 30 "its window was shown"

# A line of the tree: 0x400005 "Mirelda V1.3": ("mirelda" "mirelda")  809x490+235+267  +235+267
line=$(xwininfo -display "$display" -root -tree | grep -F "\"$title\":" | head -n 1)
[ -n "$line" ] || fail "no window titled \"$title\""
id=$(awk '{print $1}' <<<"$line")
size=$(grep -oE '[0-9]+x[0-9]+\+' <<<"$line" | head -n 1 | tr -d '+')
echo "window $id \"$title\", $size"
[ "$size" = "809x490" ] || fail "window is $size, expected 809x490"

import -display "$display" -window "$id" "$dir/shot.png" || fail "screenshot failed"
{ mkdir -p "$(dirname "$shot")" && cp "$dir/shot.png" "$shot"; } || fail "cannot keep $shot"
echo "screenshot: $shot"

# The client area at full size, drawn in many colours, and the black gauge panel at
# a spot that carries no drawing.
"$shotcheck" "$shot" 809 490 200 470,460 790,300 || fail "screenshot check failed"

close_and_expect_clean_exit hold
echo "window test passed"
