# shellcheck shell=bash
# Shared by the end-to-end scripts: their scratch directory and way out, stopping a process
# by its pid, a private X server, a driven program's way out and the sanitizer settings.
# Sourced; a script then calls e2e_begin with its name first.

# Makes the scratch directory `dir`, removed on every way out together with what still runs
# of the program (`app_pid`) and the X server (`xvfb_pid`). `fail` then says NAME: WHAT on
# standard error, shows each log named in `fail_logs` (files in `dir`) that has something in
# it, and exits 1.
fail_logs=(xvfb.log app.log)
e2e_begin() { # NAME
    e2e_name=$1
    dir=$(mktemp -d "${TMPDIR:-/tmp}/mirelda-e2e.XXXXXX") || exit 1
    xvfb_pid="" app_pid=""
    trap e2e_end EXIT
}
e2e_end() {
    [ -n "$app_pid" ] && stop "$app_pid"
    [ -n "$xvfb_pid" ] && stop "$xvfb_pid"
    rm -rf "$dir"
}
fail() { # WHAT
    local log
    echo "$e2e_name: $*" >&2
    for log in "${fail_logs[@]}"; do
        [ -s "$dir/$log" ] && { echo "--- $dir/$log" >&2; cat "$dir/$log" >&2; }
    done
    exit 1
}

stop() { # pid: TERM, then KILL if it has not left within 5 s
    kill "$1" 2>/dev/null || return 0
    for _ in $(seq 1 50); do
        kill -0 "$1" 2>/dev/null || break
        sleep 0.1
    done
    kill -9 "$1" 2>/dev/null
    wait "$1" 2>/dev/null
}

# Starts Xvfb on a display number it picks itself, with the options in xvfb_options as well;
# sets xvfb_pid and display.
xvfb_options=()
# shellcheck disable=SC2154 # dir comes from the sourcing script
start_xvfb() {
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp "${xvfb_options[@]}" 3>"$dir/display" \
        >"$dir/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 1 100); do
        [ -s "$dir/display" ] && break
        kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start"
        sleep 0.1
    done
    [ -s "$dir/display" ] || fail "Xvfb gave no display number within 10 s"
    display=":$(tr -d '[:space:]' <"$dir/display")"
    echo "X server on $display"
}

# Waits up to SECONDS for FILE while the program `app_pid` runs; fails naming WHAT otherwise.
wait_for_file() { # FILE SECONDS WHAT
    for _ in $(seq 1 $(($2 * 10))); do
        [ -e "$1" ] && return 0
        kill -0 "$app_pid" 2>/dev/null || fail "mirelda left before $3"
        sleep 0.1
    done
    fail "waited $2 s in vain until $3"
}

# Asks the driver to close the main window ($dir/close) and checks that the program leaves
# within 20 s, with exit code 0 and the driver's all-passed line for MODE in $dir/app.log.
close_and_expect_clean_exit() { # MODE
    touch "$dir/close"
    for _ in $(seq 1 200); do
        kill -0 "$app_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$app_pid" 2>/dev/null && fail "mirelda did not leave within 20 s of closing its window"
    wait "$app_pid"
    local rc=$?
    app_pid=""
    [ $rc -eq 0 ] || fail "mirelda left with exit code $rc"
    grep -q "^mirelda_driver: $1: [0-9]* checks, 0 failed" "$dir/app.log" ||
        fail "driver did not finish"
}

# The sanitizer build checks that its runtime is the first library loaded; the
# preloaded driver comes before it, which is harmless here. Leaks are reported, except
# what the libraries beneath us keep for the process lifetime (lsan.supp).
# shellcheck disable=SC2034 # read by the sourcing script
asan_options="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=1:verify_asan_link_order=0"
# shellcheck disable=SC2034
lsan_options="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/lsan.supp"
