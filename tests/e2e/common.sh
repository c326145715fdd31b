# shellcheck shell=bash
# Shared by the end-to-end scripts: stopping a process by its pid, a private X server and
# the sanitizer settings. Sourced; expects `dir` (a scratch directory), and a `fail`
# function where the X server is started.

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

# The sanitizer build checks that its runtime is the first library loaded; the
# preloaded driver comes before it, which is harmless here. Leaks are reported, except
# what the libraries beneath us keep for the process lifetime (lsan.supp).
# shellcheck disable=SC2034 # read by the sourcing script
asan_options="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=1:verify_asan_link_order=0"
# shellcheck disable=SC2034
lsan_options="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/lsan.supp"
