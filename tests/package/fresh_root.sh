#!/usr/bin/env bash
# Proves the Debian package on a fresh system: builds it with tools/package, checks it with
# lintian, hardening-check, desktop-file-validate and appstreamcli, makes a minimal Debian 12
# root with mmdebstrap from the mirror the machine's apt uses, installs the package there
# with apt, runs the program as an ordinary user against the private sound server around
# this script, and purges the package again (in_root.sh does the part inside the root).
#
#   tools/with-pulse tests/package/fresh_root.sh
#
# Needs root, as a chroot does; where the machine cannot make one it skips, saying why.
# The downloaded Debian packages are kept in $MIRELDA_DEBIAN_CACHE (by default
# ~/.cache/mirelda/debian-archives), so a second run downloads only what changed.
set -euo pipefail
cd "$(dirname "$0")/../.."
here=$PWD/tests/package
start=$SECONDS

fail() {
    echo "fresh_root: FAILED: $*" >&2
    exit 1
}
skip() {
    echo "fresh_root: SKIPPED: $*"
    exit 0
}

# --- can this machine make a chroot? ------------------------------------------------------
[ "$(id -u)" -eq 0 ] || skip "a chroot needs root (run as root, as CI does)"
probe=$(mktemp -d "${TMPDIR:-/tmp}/mirelda-probe.XXXXXX")
if ! mount -t tmpfs none "$probe" 2>/dev/null; then
    rmdir "$probe"
    skip "this machine lets no one mount file systems (a container without CAP_SYS_ADMIN?)"
fi
umount "$probe"
rmdir "$probe"
chroot / true 2>/dev/null || skip "chroot is not allowed here"
command -v mmdebstrap >/dev/null || fail "mmdebstrap missing (tools/setup installs it)"
[ -n "${PULSE_SERVER:-}" ] || fail "no sound server: run under tools/with-pulse"

work=$(mktemp -d "${TMPDIR:-/tmp}/mirelda-fresh-root.XXXXXX")
tcp_module=""
parec_pid=""
cleanup() {
    [ -n "$parec_pid" ] && kill "$parec_pid" 2>/dev/null
    [ -n "$tcp_module" ] && pactl unload-module "$tcp_module" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# --- the package and its checks -------------------------------------------------------------
# MIRELDA_PACKAGE_DEB names a package built already, to check it without building again.
deb=${MIRELDA_PACKAGE_DEB:-$(tools/package | tail -n 1)}
[ -s "$deb" ] || fail "tools/package gave no package"
echo "fresh_root: package $deb, $(stat -c %s "$deb") bytes"

# lintian runs as root but says so; its findings are what counts.
lintian_rc=0
lintian --pedantic --display-info --fail-on error,warning "$deb" >"$work/lintian.txt" 2>&1 ||
    lintian_rc=$?
grep -v '^running with root privileges' "$work/lintian.txt" || true
[ $lintian_rc -eq 0 ] || fail "lintian reports errors or warnings"
echo "fresh_root: lintian --pedantic: $(grep -c -v '^running with root privileges' "$work/lintian.txt") findings"
dpkg-deb -x "$deb" "$work/contents"
# PIE, stack protector, fortify, relro and bindnow. Control-flow protection (IBT, SHSTK) is
# not asked for: Debian 12's C start files do not carry it, so no program linked there can.
hardening-check --nocfprotection "$work/contents/usr/bin/mirelda" ||
    fail "hardening-check finds a missing hardening flag"
desktop-file-validate "$work"/contents/usr/share/applications/*.desktop ||
    fail "desktop-file-validate rejects the desktop entry"
appstreamcli validate --no-net "$work"/contents/usr/share/metainfo/*.metainfo.xml ||
    fail "appstreamcli rejects the metainfo"

# The driver that acts as the user inside the root, built without sanitizers.
export CMAKE_CXX_COMPILER_LAUNCHER=""
command -v ccache >/dev/null && CMAKE_CXX_COMPILER_LAUNCHER=ccache
if ! { cmake -S . -B build/package-driver -G Ninja -DCMAKE_BUILD_TYPE=Release -DMIRELDA_BENCH=OFF \
    -DCMAKE_CXX_COMPILER_LAUNCHER="$CMAKE_CXX_COMPILER_LAUNCHER" &&
    cmake --build build/package-driver --target mirelda_driver; } >"$work/driver.log" 2>&1; then
    cat "$work/driver.log" >&2
    fail "the driver did not build"
fi
driver=$PWD/build/package-driver/tests/e2e/libmirelda_driver.so
[ -s "$driver" ] || fail "no driver at $driver"

# --- the sound server, reachable from inside the root ----------------------------------------
# The root shares the network but not the file system: the private server also listens on
# a local TCP port.
for port in $(shuf -i 20000-60000 -n 20); do
    if tcp_module=$(pactl load-module module-native-protocol-tcp port="$port" listen=127.0.0.1 \
        auth-anonymous=1 2>/dev/null); then
        break
    fi
    tcp_module=""
done
[ -n "$tcp_module" ] || fail "the sound server would not listen on a local TCP port"

# --- the mirror apt uses here ------------------------------------------------------------------
mirror=""
for f in /etc/apt/sources.list.d/*.sources; do
    [ -e "$f" ] || continue
    # deb822: the URIs of the stanza whose suites include bookworm itself.
    mirror=$(awk '/^URIs:/ {u=$2} /^Suites:/ {for (i = 2; i <= NF; i++) if ($i == "bookworm") s=1}
        /^$/ {if (s && u != "") {print u; exit} u=""; s=0}
        END {if (s && u != "") print u}' "$f" | head -n 1)
    [ -n "$mirror" ] && break
done
if [ -z "$mirror" ] && [ -e /etc/apt/sources.list ]; then
    mirror=$(awk '$1 == "deb" && $3 == "bookworm" {print $2; exit}' /etc/apt/sources.list)
fi
mirror=${mirror:-http://deb.debian.org/debian}
echo "fresh_root: Debian 12 from $mirror"

cache=${MIRELDA_DEBIAN_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/mirelda/debian-archives}
mkdir -p "$cache"

# The line-out, recorded at the null sink from before the program starts.
# Small fragments: with the default ones parec hands over only its first block here.
parec -d nullsink.monitor --raw --format=s16le --rate=44100 --channels=1 --latency-msec=25 \
    >"$work/line-out.raw" &
parec_pid=$!
for _ in $(seq 1 50); do
    [ -s "$work/line-out.raw" ] && break
    sleep 0.1
done
[ -s "$work/line-out.raw" ] || fail "the recorder delivered nothing within 5 s"

# --- the fresh root ------------------------------------------------------------------------
cp "$deb" "$driver" "$work/"
# shellcheck disable=SC2016 # "$1" is the root, expanded by mmdebstrap's hook shell
mmdebstrap --variant=apt --mode=root --skip=essential/unlink \
    --setup-hook='mkdir -p "$1"/var/cache/apt/archives/' \
    --setup-hook="sync-in $cache /var/cache/apt/archives/" \
    --customize-hook="copy-in $work/${deb##*/} $work/${driver##*/} /tmp/" \
    --customize-hook="bash $here/in_root.sh \"\$1\" /tmp/${deb##*/} /tmp/${driver##*/} tcp:127.0.0.1:$port $work; echo \$? >$work/in_root.rc" \
    --customize-hook="sync-out /var/cache/apt/archives $cache" \
    bookworm /dev/null "$mirror" >"$work/mmdebstrap.log" 2>&1 ||
    { grep -v '^I: ' "$work/mmdebstrap.log" >&2; fail "mmdebstrap failed (see above)"; }
# The downloads are kept even when the check inside fails, hence its own exit code.
if [ "$(cat "$work/in_root.rc" 2>/dev/null)" != 0 ]; then
    grep -v '^I: ' "$work/mmdebstrap.log" >&2
    fail "the check in the fresh root failed (see above)"
fi
grep '^fresh_root:' "$work/mmdebstrap.log"
kill "$parec_pid" 2>/dev/null
wait "$parec_pid" 2>/dev/null
parec_pid=""

# The "50" preset plays 40 Hz: the recording holds a stretch of it. Rising zero crossings
# within the loud stretch give its frequency.
od -An -v -td2 -w2 "$work/line-out.raw" | awk '
    { x = $1 + 0; n++ }
    x > 2000 || x < -2000 { if (!first) first = n; last = n; loud++ }
    prev < 0 && x >= 0 && first && n - last < 441 { if (!c0) c0 = n; c1 = n; rises++ }
    { prev = x }
    END {
        if (loud < 4410) { printf "only %d loud samples\n", loud; exit 1 }
        f = (rises - 1) * 44100 / (c1 - c0)
        printf "fresh_root: the null sink got %.0f ms of loud signal at %.2f Hz\n", loud * 1000 / 44100, f
        if (f < 39.5 || f > 40.5) exit 1
    }' || fail "no 40 Hz tone at the null sink"

echo "fresh_root: passed in $((SECONDS - start)) s"
