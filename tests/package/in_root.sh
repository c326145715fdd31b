#!/usr/bin/env bash
# shellcheck disable=SC2016 # dpkg-query's ${...} are its own
# The part of fresh_root.sh inside the fresh root, run as mmdebstrap's customize hook
# (with /proc, /sys and /dev mounted in the root):
#
#   in_root.sh ROOT DEB DRIVER PULSE_SERVER WORKDIR
#
# DEB and DRIVER are paths inside the root. Lines starting "fresh_root:" are the report.
set -euo pipefail
root=$1 deb=$2 driver=$3 pulse=$4 work=$5

held=""
trap '[ -n "$held" ] && kill "$held" 2>/dev/null' EXIT
fail() {
    echo "fresh_root: FAILED: $*" >&2
    exit 1
}
# apt inside the root as a user's would be: its own settings, not mmdebstrap's (which leave
# out the recommended packages).
in_root() { chroot "$root" env -u APT_CONFIG DEBIAN_FRONTEND=noninteractive "$@"; }
packages() { in_root dpkg-query -W -f='${Package}\n' | sort; }

# --- install with apt, as a user would ------------------------------------------------------
packages >"$work/before"
# mmdebstrap's root is set to leave recommended packages out; a user's apt brings them.
in_root apt-get install -y -q -o APT::Install-Recommends=true "$deb" >"$work/apt-install.log" 2>&1 ||
    { cat "$work/apt-install.log" >&2; fail "apt could not install the package"; }
packages >"$work/after"
comm -13 "$work/before" "$work/after" >"$work/pulled"
if grep -E -e '-dev$' -e '-dev-' "$work/pulled" >&2; then
    fail "development packages came in with the package"
fi
count=$(($(wc -l <"$work/pulled") - 1))
size=$(in_root dpkg-query -W -f='${Installed-Size}\n' mirelda)
total=0
while read -r p; do
    total=$((total + $(in_root dpkg-query -W -f='${Installed-Size}' "$p")))
done <"$work/pulled"
echo "fresh_root: installed mirelda: ${size} KiB; $count other packages came in," \
    "together $((total / 1024)) MiB: $(grep -vx mirelda "$work/pulled" | tr '\n' ' ')"
in_root dpkg-query -L mirelda >"$work/files"

# The driver needs Qt's test library: added after the count, it is no part of the package's.
in_root apt-get install -y -q libqt6test6 >>"$work/apt-install.log" 2>&1 ||
    { cat "$work/apt-install.log" >&2; fail "apt could not install libqt6test6"; }

# --- an ordinary user runs it -------------------------------------------------------------
echo 'tester:x:1000:1000:Tester:/home/tester:/bin/sh' >>"$root/etc/passwd"
echo 'tester:x:1000:' >>"$root/etc/group"
mkdir -p "$root/home/tester" "$root/run/user/1000"
chown 1000:1000 "$root/home/tester" "$root/run/user/1000"
chmod 700 "$root/run/user/1000"

run_program() { # driver mode, then extra environment
    local mode=$1
    shift
    chroot --userspec=1000:1000 "$root" env -i PATH=/usr/bin:/bin HOME=/home/tester USER=tester \
        LOGNAME=tester XDG_RUNTIME_DIR=/run/user/1000 LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen \
        PULSE_SERVER="$pulse" MIRELDA_DRIVER="$mode" LD_PRELOAD="$driver" "$@" \
        timeout -k 5 60 /usr/bin/mirelda
}
set +e
run_program quit >"$work/app.log" 2>&1
rc=$?
set -e
[ $rc -eq 0 ] || { cat "$work/app.log" >&2; fail "the program left with exit code $rc"; }
grep -q '^mirelda_driver: quit: [0-9]* checks, 0 failed' "$work/app.log" ||
    { cat "$work/app.log" >&2; fail "the driver did not finish"; }
# Nothing but the driver's own lines: no message from the program, Qt or the sound library.
# The offscreen platform's notice that it shows no window frames is the test's own doing.
if grep -v -e '^mirelda_driver: ' -e '^This plugin does not support propagateSizeHints()$' \
    "$work/app.log" >&2; then
    fail "the program printed messages (above)"
fi
tone="$root/home/tester/.cache/mirelda/Sound/40.wav"
[ "$(stat -c %s "$tone" 2>/dev/null)" = 11071 ] || fail "no 11071-byte tone at ~/.cache/mirelda/Sound/40.wav"
[ "$(stat -c %u "$tone")" = 1000 ] || fail "the tone file does not belong to the user"
[ "$(stat -c %a "$root/home/tester/.cache/mirelda/Sound")" = 700 ] ||
    fail "the tone cache is open to other users: $(stat -c %a "$root/home/tester/.cache/mirelda/Sound")"
[ ! -e "$root/usr/bin/Sound" ] || fail "the program wrote beside itself"
echo "fresh_root: the user's program started without a message, played 40 Hz from" \
    "the user's cache (.cache/mirelda/Sound/40.wav) and left cleanly"

# --- purge, while the program runs: every file of the package goes, the program lives on ----
rm -f "$root/tmp/ready" "$root/tmp/close"
run_program hold MIRELDA_DRIVER_READY=/tmp/ready MIRELDA_DRIVER_CLOSE=/tmp/close \
    >"$work/hold.log" 2>&1 &
held=$!
for _ in $(seq 1 300); do
    [ -e "$root/tmp/ready" ] && break
    kill -0 "$held" 2>/dev/null || break
    sleep 0.1
done
[ -e "$root/tmp/ready" ] || { cat "$work/hold.log" >&2; fail "the program did not come up for the purge"; }
in_root apt-get purge -y -q mirelda >"$work/apt-purge.log" 2>&1 ||
    { cat "$work/apt-purge.log" >&2; fail "apt could not purge the package"; }
touch "$root/tmp/close"
set +e
wait "$held"
rc=$?
held=""
set -e
if [ $rc -ne 0 ] || ! grep -q '^mirelda_driver: hold: [0-9]* checks, 0 failed' "$work/hold.log"; then
    cat "$work/hold.log" >&2
    fail "the program running during the purge left with exit code $rc"
fi
left=0
while read -r path; do
    [ "$path" = /. ] && continue
    [ -e "$root$path" ] || [ -L "$root$path" ] || continue
    # A directory may stay when another package owns it too.
    if [ -d "$root$path" ] && in_root dpkg-query -S "$path" >/dev/null 2>&1; then
        continue
    fi
    echo "left behind: $path" >&2
    left=$((left + 1))
done <"$work/files"
[ $left -eq 0 ] || fail "$left paths of the package stayed after apt purge"
echo "fresh_root: apt purge removed all $(wc -l <"$work/files") paths of the package;" \
    "the program running meanwhile closed cleanly"
