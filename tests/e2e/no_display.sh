#!/usr/bin/env bash
# Starting without a reachable display ends with status 1 and, last on standard error, one
# line that names each display Qt tried (German, or English for an English-speaking user):
# no abort, no core dump. What Qt (or the X
# library) said on the way stays above it. The offscreen platform, which needs no display,
# still starts.
#
#   no_display.sh PROGRAM
set -u

if [ $# -ne 1 ]; then
    echo "usage: $0 PROGRAM" >&2
    exit 2
fi
program=$1

# shellcheck source=common.sh
source "$(dirname "$0")/common.sh"
e2e_begin e2e_no_display
fail_logs=() # its cases say what they saw themselves
failures=0
mistake() {
    echo "e2e_no_display: $*" >&2
    failures=$((failures + 1))
}

mkdir -p "$dir/app" "$dir/run" && chmod 700 "$dir/run"
cp "$program" "$dir/app/mirelda" || fail "cannot copy the program"
cd "$dir/app" || fail "no scratch directory"
ulimit -c unlimited 2>/dev/null

# The line, German unless a case says otherwise; it quotes each display German-style.
ours="^Mirelda braucht einen grafischen Desktop; nicht erreichbar: "
lq='„' rq='“'

# A display number with no server behind it.
free=90
while [ -e "/tmp/.X11-unix/X$free" ] || [ -e "/tmp/.X$free-lock" ]; do
    free=$((free + 1))
done

# Runs the program in a clean environment plus the given settings; it must end at once with
# status 1, the line last on standard error and nowhere else, naming `expected`.
refuses() { # case expected [VAR=value...]
    local case=$1 expected=$2
    shift 2
    # No descriptor 9 in the program: the WAYLAND_SOCKET case names one that is not open.
    env -i PATH="$PATH" HOME="$dir" XDG_RUNTIME_DIR="$dir/run" LANG=C.UTF-8 \
        ASAN_OPTIONS="$asan_options" LSAN_OPTIONS="$lsan_options" "$@" \
        timeout 30 ./mirelda >"$dir/out" 2>"$dir/err" 9>&-
    local status=$?
    if [ "$status" != 1 ]; then
        mistake "$case: status $status, not 1"
    elif ! tail -n 1 "$dir/err" | grep -q "$ours"; then
        mistake "$case: the line is not the last one"
    elif [ "$(grep -c "$ours" "$dir/err")" != 1 ]; then
        mistake "$case: the line more than once"
    elif ! tail -n 1 "$dir/err" | grep -qF -- "$expected"; then
        mistake "$case: the line does not name $expected"
    elif grep -q "failed to start because" "$dir/err"; then
        mistake "$case: Qt's abort message"
    elif [ -s "$dir/out" ]; then
        mistake "$case: wrote to standard output"
    elif compgen -G "$dir/app/core*" >/dev/null; then
        mistake "$case: left a core dump"
    else
        echo "$case: $(tail -n 1 "$dir/err")"
        return
    fi
    sed 's/^/    | /' "$dir/err" >&2
}

refuses "DISPLAY not set" "X-Anzeige (DISPLAY ist nicht gesetzt)"
refuses "no server on :$free" "X-Anzeige ${lq}:$free${rq}" DISPLAY=":$free"
refuses "xcb named, no server" "X-Anzeige ${lq}:$free${rq}" DISPLAY=":$free" QT_QPA_PLATFORM=xcb
refuses "Wayland named, no compositor" "Wayland-Anzeige ${lq}mirelda-none${rq}" \
    QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=mirelda-none
# WAYLAND_DISPLAY outside a Wayland session: Qt tries Wayland first, then X; both named.
refuses "WAYLAND_DISPLAY, then X" \
    "Wayland-Anzeige ${lq}mirelda-none${rq}, X-Anzeige ${lq}:$free${rq}" \
    WAYLAND_DISPLAY=mirelda-none DISPLAY=":$free"
# A client handed a connected socket uses it, not WAYLAND_DISPLAY.
refuses "WAYLAND_SOCKET" "Wayland-Anzeige über WAYLAND_SOCKET ${lq}9${rq}" \
    XDG_SESSION_TYPE=wayland WAYLAND_SOCKET=9 WAYLAND_DISPLAY=mirelda-none
refuses "platform Qt cannot start" "Anzeige über ${lq}mirelda-none${rq}" QT_QPA_PLATFORM=mirelda-none

# A server that refuses the connection: it wants a cookie the program does not have.
xauth -f "$dir/auth" add :0 . "$(mcookie)" 2>/dev/null || fail "xauth failed"
: >"$dir/no-cookie"
xvfb_options=(-auth "$dir/auth")
start_xvfb
refuses "server refuses" "X-Anzeige ${lq}$display${rq}" DISPLAY="$display" XAUTHORITY="$dir/no-cookie"

# In English, quoted English-style, where the windows would be English.
ours="^Mirelda needs a graphical desktop; could not reach: " lq='“' rq='”'
refuses "English" "X display ${lq}:$free${rq}" DISPLAY=":$free" LANG=en_GB.UTF-8
refuses "English, DISPLAY not set" "X display (DISPLAY is not set)" LANG=en_US.UTF-8

# Offscreen needs no display: the program starts and keeps running until stopped.
env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen ASAN_OPTIONS="$asan_options" \
    LSAN_OPTIONS="$lsan_options" ./mirelda >"$dir/out" 2>"$dir/err" &
app_pid=$!
sleep 3
if ! kill -0 "$app_pid" 2>/dev/null; then
    wait "$app_pid"
    mistake "offscreen: the program ended with status $? instead of running"
    sed 's/^/    | /' "$dir/err" >&2
elif grep -q "grafischen Desktop" "$dir/err"; then
    mistake "offscreen: refused"
else
    echo "offscreen: runs"
fi

[ "$failures" = 0 ] || fail "$failures case(s) failed"
echo "e2e_no_display: passed"
