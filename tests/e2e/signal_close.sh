#!/usr/bin/env bash
# A signal that asks the program to end (SIGTERM from a desktop's logout, SIGHUP from its
# terminal closed, SIGINT from Ctrl+C) takes the way out closing the window takes: the tone
# file being written is finished, the one asked for behind it dropped, and the program leaves
# with exit code 0 and no temporary behind. A copy of the program runs with its file syncs
# slowed (SlowSync), so that the driver can hold a write under way when the signal comes.
# With NOHUP the program starts with SIGHUP ignored, as under nohup: a SIGHUP then changes
# nothing, and SIGTERM ends it as above.
#
#   signal_close.sh PROGRAM DRIVER SLOWSYNC SIGNAL [NOHUP]
set -u

if [ $# -lt 4 ] || [ $# -gt 5 ]; then
    echo "usage: $0 PROGRAM DRIVER SLOWSYNC SIGNAL [NOHUP]" >&2
    exit 2
fi
program=$1 driver=$2 slowsync=$3 signal=$4 nohup=${5:-}

dir=$(mktemp -d "${TMPDIR:-/tmp}/mirelda-e2e.XXXXXX") || exit 1
app_pid=""

# shellcheck source=common.sh
source "$(dirname "$0")/common.sh"

cleanup() {
    [ -n "$app_pid" ] && stop "$app_pid"
    rm -rf "$dir"
}
trap cleanup EXIT
fail() {
    echo "e2e_signal_$signal: $*" >&2
    [ -s "$dir/app.log" ] && { echo "--- $dir/app.log" >&2; cat "$dir/app.log" >&2; }
    grep -h -v -e '^-*$' -e '^Suppressions used:' -e '^ *count *bytes template' \
        -e '^ *[0-9][0-9]* *[0-9][0-9]* ' "$dir"/sanitizer.* 2>/dev/null >&2
    exit 1
}

cp "$program" "$dir/mirelda" || fail "cannot copy $program"
# The signals at their default, as a program started from a terminal or a desktop has them (a
# background job of a script has SIGINT ignored); SIGHUP ignored when asked for.
defaults=--default-signal=TERM,HUP,INT
ignore=()
[ "$nohup" = NOHUP ] && ignore=(--ignore-signal=HUP)
# Each sync takes 6 s: the write under way cannot end before the signal has come.
env "$defaults" "${ignore[@]}" -u LANGUAGE -u LC_ALL -u LC_NUMERIC -u LC_MESSAGES \
    LANG=de_DE.UTF-8 QT_QPA_PLATFORM=offscreen MIRELDA_SLOW_SYNC_MS=6000 \
    ASAN_OPTIONS="$asan_options:log_path=$dir/sanitizer" LSAN_OPTIONS="$lsan_options" \
    MIRELDA_DRIVER=write MIRELDA_DRIVER_READY="$dir/ready" LD_PRELOAD="$driver:$slowsync" \
    "$dir/mirelda" >"$dir/app.log" 2>&1 &
app_pid=$!
wait_for_file "$dir/ready" 30 "a tone file was under way"
grep -q "^mirelda_driver: write: [0-9]* checks, 0 failed" "$dir/app.log" || fail "driver failed"

# What the program does with each signal, from its status: caught, or (SIGHUP under NOHUP)
# left ignored.
mask() { # KEY: that line of the program's status, as a number
    local value
    value=$(awk -v key="$1:" '$1 == key { print $2 }' "/proc/$app_pid/status")
    echo $((16#${value:-0}))
}
bit() { echo $((1 << ($(kill -l "$1") - 1))); }
caught=$(mask SigCgt) ignored=$(mask SigIgn)
for name in TERM HUP INT; do
    if [ "$name" = HUP ] && [ "$nohup" = NOHUP ]; then
        ((ignored & $(bit HUP))) || fail "SIGHUP, ignored at the start, is no longer ignored"
        ((caught & $(bit HUP))) && fail "SIGHUP, ignored at the start, is caught"
    else
        ((caught & $(bit $name))) || fail "the program does not catch SIG$name"
    fi
done
[ "$nohup" = NOHUP ] && kill -HUP "$app_pid"
kill "-$signal" "$app_pid"
for _ in $(seq 1 300); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$app_pid" 2>/dev/null && fail "mirelda did not leave within 30 s of SIG$signal"
wait "$app_pid"
rc=$?
app_pid=""
left=$(cd "$dir/Sound" && find . -mindepth 1 -printf '%P %s\n' | sort)
echo "exit code $rc; left in Sound: ${left//$'\n'/, }"
[ $rc -eq 0 ] || fail "mirelda left with exit code $rc on SIG$signal"
# The tone under way, whole (RIFF header, one second at 11025 Hz), and nothing else.
[ "$left" = "24.wav 11071" ] || fail "Sound holds \"$left\", expected only 24.wav of 11071 bytes"
echo "signal test for SIG$signal passed"
