#!/usr/bin/env bash
# The browser the instructions' web link starts must not inherit the program's own handling
# of SIGXFSZ (caught, so that a write past the file-size limit fails instead of ending the
# program): it starts with that signal at its default, neither ignored nor caught. A copy of
# the program runs as a real window on a private X server (the offscreen platform opens no
# browser); the driver clicks the link, and a stand-in browser writes down the signals it was
# started with. The stand-in is the desktop's handler for https in private XDG folders, the
# way xdg-open asks first, and $BROWSER as well: a browser installed on the machine (its
# desktop entry in /usr/share/applications) is never asked.
#
#   link_child.sh PROGRAM DRIVER
set -u

if [ $# -ne 2 ]; then
    echo "usage: $0 PROGRAM DRIVER" >&2
    exit 2
fi
program=$1 driver=$2

# shellcheck source=common.sh
source "$(dirname "$0")/common.sh"
e2e_begin e2e_link_child

command -v Xvfb >/dev/null || fail "Xvfb is not installed (tools/setup installs it)"
cp "$program" "$dir/mirelda" || fail "cannot copy $program"
cat >"$dir/browser" <<BROWSER
#!/bin/sh
grep -E '^Sig(Ign|Cgt):' /proc/\$\$/status >"$dir/browser.part" && mv "$dir/browser.part" "$dir/browser.out"
BROWSER
chmod +x "$dir/browser"
# The handler for https and http: this entry alone, in folders of the test's own.
mkdir -p "$dir/config" "$dir/config-dirs" "$dir/data/applications" "$dir/data-dirs" ||
    fail "cannot make the XDG folders"
cat >"$dir/data/applications/mirelda-test-browser.desktop" <<ENTRY
[Desktop Entry]
Type=Application
Name=Stand-in browser
Exec=$dir/browser %u
MimeType=x-scheme-handler/https;x-scheme-handler/http;
ENTRY
cat >"$dir/config/mimeapps.list" <<LIST
[Default Applications]
x-scheme-handler/https=mirelda-test-browser.desktop
x-scheme-handler/http=mirelda-test-browser.desktop
LIST

start_xvfb

# No desktop: the stand-in is the browser, whether the toolkit finds xdg-open or not. The
# system's XDG folders are left out, so that nothing there comes before it.
env -u LC_ALL -u LC_NUMERIC -u LC_MESSAGES -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION \
    -u KDE_FULL_SESSION -u GNOME_DESKTOP_SESSION_ID -u DEFAULT_BROWSER \
    LANG=de_DE.UTF-8 DISPLAY="$display" QT_QPA_PLATFORM=xcb BROWSER="$dir/browser" \
    XDG_CONFIG_HOME="$dir/config" XDG_DATA_HOME="$dir/data" XDG_CACHE_HOME="$dir/cache" \
    XDG_CONFIG_DIRS="$dir/config-dirs" XDG_DATA_DIRS="$dir/data-dirs" \
    ASAN_OPTIONS="$asan_options" LSAN_OPTIONS="$lsan_options" \
    MIRELDA_DRIVER=link MIRELDA_DRIVER_CLOSE="$dir/close" \
    LD_PRELOAD="$driver" "$dir/mirelda" >"$dir/app.log" 2>&1 &
app_pid=$!
wait_for_file "$dir/browser.out" 30 "the browser was started"

mask() { # status-file KEY: the signal mask of that line, as a number
    local value
    value=$(awk -v key="$2:" '$1 == key { print $2 }' "$1")
    echo $((16#${value:-0}))
}
bit=$((1 << ($(kill -l XFSZ) - 1)))
grep '^SigCgt:' "/proc/$app_pid/status" >"$dir/program.out" || fail "cannot read the program's status"
echo "program: $(cat "$dir/program.out")"
echo "browser: $(tr '\n' ' ' <"$dir/browser.out")"
(($(mask "$dir/program.out" SigCgt) & bit)) || fail "the program does not catch SIGXFSZ"
(($(mask "$dir/browser.out" SigIgn) & bit)) && fail "the browser started with SIGXFSZ ignored"
(($(mask "$dir/browser.out" SigCgt) & bit)) && fail "the browser started with SIGXFSZ caught"

close_and_expect_clean_exit link
echo "link child test passed"
