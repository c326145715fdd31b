#!/usr/bin/env bash
# Runs a copy of the program, in a fresh directory of its own, with the driver
# preloaded on the offscreen platform under a German locale, RUNS times in a row.
# Each run must end with exit code 0 and the driver's all-passed summary.
#
#   run_driven.sh PROGRAM DRIVER MODE RUNS SECONDS_PER_RUN
set -u

if [ $# -ne 5 ]; then
    echo "usage: $0 PROGRAM DRIVER MODE RUNS SECONDS_PER_RUN" >&2
    exit 2
fi
program=$1 driver=$2 mode=$3 runs=$4 limit=$5

# shellcheck source=common.sh
source "$(dirname "$0")/common.sh"
e2e_begin "e2e_$mode"
cp "$program" "$dir/mirelda" || fail "cannot copy $program"

if [ -n "${PULSE_SERVER:-}" ]; then
    echo "sound server: $PULSE_SERVER"
else
    echo "no sound server: the program runs without audio"
fi

start=$SECONDS
for run in $(seq 1 "$runs"); do
    log="$dir/run.log"
    env -u LANGUAGE -u LC_ALL -u LC_NUMERIC -u LC_MESSAGES LANG=de_DE.UTF-8 \
        QT_QPA_PLATFORM=offscreen ASAN_OPTIONS="$asan_options:log_path=$dir/sanitizer" LSAN_OPTIONS="$lsan_options" \
        MIRELDA_DRIVER="$mode" LD_PRELOAD="$driver" \
        timeout -k 5 "$limit" "$dir/mirelda" >"$log" 2>&1
    rc=$?
    if [ $rc -ne 0 ] || ! grep -q "^mirelda_driver: $mode: [0-9]* checks, 0 failed" "$log"; then
        cat "$log"
        # The sanitizer's report goes to a file of its own: on the offscreen platform it
        # never reached the program's stderr.
        grep -h -v -e '^-*$' -e '^Suppressions used:' -e '^ *count *bytes template' \
            -e '^ *[0-9][0-9]* *[0-9][0-9]* ' "$dir"/sanitizer.* 2>/dev/null
        if [ $rc -eq 124 ]; then
            echo "run $run of $runs: no exit within $limit s" >&2
        elif [ $rc -gt 128 ]; then
            echo "run $run of $runs: killed by signal $((rc - 128))" >&2
        else
            echo "run $run of $runs: exit code $rc" >&2
        fi
        exit 1
    fi
    [ "$runs" -eq 1 ] && cat "$log"
    rm -f "$dir"/sanitizer.*
done
echo "$runs run(s) of mode $mode passed in $((SECONDS - start)) s"
