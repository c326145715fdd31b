#!/usr/bin/env bash
# Starts a private X server, runs a copy of the program on it as a real window,
# finds the window by its title, takes a screenshot of its client area and checks
# it. The screenshot is kept at SHOT. Program and X server are stopped by their
# pids, also when a step fails. VERSION is the build's, which the title shows; LANG is the
# desktop's language (German by default).
#
#   window_shot.sh PROGRAM DRIVER SHOTCHECK SHOT VERSION [LANG]
set -u

if [ $# -lt 5 ] || [ $# -gt 6 ]; then
    echo "usage: $0 PROGRAM DRIVER SHOTCHECK SHOT VERSION [LANG]" >&2
    exit 2
fi
program=$1 driver=$2 shotcheck=$3 shot=$4 version=$5 lang=${6:-de_DE.UTF-8}
title="Mirelda V$version"

# shellcheck source=common.sh
source "$(dirname "$0")/common.sh"
e2e_begin e2e_window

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
